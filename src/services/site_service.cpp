/*
 * Builds the row a site save writes, makes registration tokens and holds the change counter for
 * sites. saveRow takes one of two paths depending on whether an id is given, and the helpers above
 * it turn optional arguments into JSON.
 */
#include "services/site_service.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QUuid>

namespace veltaro {

namespace {
QJsonValue dateValue(const std::optional<QDate>& date)
{
    return date ? QJsonValue(date->toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue();
}

// Keeps the three states apart for an update: left out adds no key, so the column stays as it is;
// passed as null writes null; a value is converted and written.
template <typename T, typename Convert>
void putIfPassed(QJsonObject& row, const char* key, const Passed<T>& arg, Convert convert)
{
    if (arg)
        row.insert(QLatin1String(key), *arg ? convert(**arg) : QJsonValue());
}

// For an insert, left out and passed as null both become null, so the key is present either way.
template <typename T, typename Convert>
QJsonValue valueOrNull(const Passed<T>& arg, Convert convert)
{
    return arg && *arg ? convert(**arg) : QJsonValue();
}

const auto asText = [](const QString& v) { return QJsonValue(v); };
const auto asFlag = [](bool v) { return QJsonValue(v); };
const auto asNumber = [](double v) { return QJsonValue(v); };
const auto asDate = [](const QDate& v) { return dateValue(v); };
} // namespace

RevisionCounter& SiteService::revision()
{
    // Built once, on first use, and never deleted, so it outlives other statics at exit. The first
    // caller may be on a worker thread, hence the move to the application's thread.
    static RevisionCounter* counter = [] {
        auto* created = new RevisionCounter;
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *counter;
}

QJsonObject SiteService::saveRow(const SiteSaveArgs& args)
{
    QJsonObject row{{QStringLiteral("name"), args.name},
                    {QStringLiteral("accident_free_target_hours"), QJsonValue()}};
    if (args.id) {
        putIfPassed(row, "address", args.address, asText);
        putIfPassed(row, "is_active", args.isActive, asFlag);
        putIfPassed(row, "construction_start", args.constructionStart, asDate);
        putIfPassed(row, "construction_end", args.constructionEnd, asDate);
        putIfPassed(row, "daily_work_hours", args.dailyWorkHours, asNumber);
        return row;
    }
    row.insert(QStringLiteral("address"), valueOrNull(args.address, asText));
    // A new site is active unless false is passed; both a missing and a null flag give true.
    row.insert(QStringLiteral("is_active"), args.isActive && *args.isActive ? **args.isActive : true);
    row.insert(QStringLiteral("construction_start"), valueOrNull(args.constructionStart, asDate));
    row.insert(QStringLiteral("construction_end"), valueOrNull(args.constructionEnd, asDate));
    row.insert(QStringLiteral("daily_work_hours"), valueOrNull(args.dailyWorkHours, asNumber));
    return row;
}

QString SiteService::newQrToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
}

} // namespace veltaro
