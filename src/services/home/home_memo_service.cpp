/*
 * Reads and writes the rows of the home memo table. The page's list reads go through readSafely(),
 * which starts from the live memos of the profile's site and lets each caller add its own filters
 * and order. Changes to an existing memo go through updateRow(), and the read for the work-log
 * generator builds its own query, so in both of these a backend error reaches the caller.
 */
#include "services/home/home_memo_service.h"

#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "services/accounts/auth_service.h"

#include <QDebug>

#include <functional>

namespace veltaro {

namespace {
const QString table = QStringLiteral("home_memos");

QString profileSiteId()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    return profile ? profile->siteId.value_or(QString()) : QString();
}

// Live memos of the profile's site. A profile without a site is bound to no site and so
// sees no memo at all, rather than the memos of every site.
std::optional<PostgrestQuery> base()
{
    const QString siteId = profileSiteId();
    if (siteId.isEmpty())
        return std::nullopt;
    PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("*"));
    query.eq(QStringLiteral("is_deleted"), false).eq(QStringLiteral("site_id"), siteId);
    return query;
}

// Builds the query, runs it and converts the rows, all inside one try block, so a row that fails
// to convert also empties the whole list instead of leaving a partial one. `refine` is called only
// when there is a site to read for; `operation` serves the log line alone.
QList<HomeMemo> readSafely(const char* operation, const std::function<void(PostgrestQuery&)>& refine)
{
    try {
        std::optional<PostgrestQuery> query = base();
        if (!query)
            return {};
        refine(*query);
        QList<HomeMemo> memos;
        for (const QJsonValue& row : query->execute())
            memos.append(HomeMemo::fromMap(row.toObject()));
        return memos;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("HomeMemoService.%1 실패: %2")
                                  .arg(QLatin1String(operation), QString::fromUtf8(error.what()));
        return {};
    }
}

// Writes only the given columns of the row with this id; the others keep their values.
void updateRow(const QString& id, const QJsonObject& values)
{
    Backend::client().from(table).update(values).eq(QStringLiteral("id"), id).execute();
}
} // namespace

QList<HomeMemo> HomeMemoService::listAllDaily()
{
    return readSafely("listAllDaily", [](PostgrestQuery& q) {
        q.eq(QStringLiteral("category"), dailyCategory).order(QStringLiteral("memo_date"), false, NullsOrder::Last);
    });
}

QList<HomeMemo> HomeMemoService::listDailyByDate(const QDate& date)
{
    return readSafely("listDailyByDate", [&](PostgrestQuery& q) {
        q.eq(QStringLiteral("category"), dailyCategory)
            .eq(QStringLiteral("memo_date"), json::wireDate(date))
            .order(QStringLiteral("created_at"));
    });
}

QList<HomeMemo> HomeMemoService::listImportant()
{
    return readSafely("listImportant", [](PostgrestQuery& q) {
        // The or-group is joined by AND with the live and site filters already in the query. A
        // starred important memo matches the first branch and, this being a single query, is
        // listed once.
        q.or_({Filter::eq(QStringLiteral("category"), importantCategory),
               Filter::and_({Filter::eq(QStringLiteral("category"), dailyCategory),
                             Filter::eq(QStringLiteral("is_favorite"), true)})})
            .order(QStringLiteral("created_at"));
    });
}

HomeMemo HomeMemoService::add(const QString& category, const QString& content, const std::optional<QDate>& memoDate)
{
    QJsonObject row{
        {QStringLiteral("category"), category},
        {QStringLiteral("content"), content},
    };
    // Without a date the key is left out altogether; such a memo matches no listDailyByDate() call
    // and comes last in listAllDaily().
    if (memoDate)
        row.insert(QStringLiteral("memo_date"), json::wireDate(*memoDate));
    row.insert(QStringLiteral("is_favorite"), false);
    row.insert(QStringLiteral("is_deleted"), false);
    const std::optional<QString> userId = AuthService::currentUserId();
    // Stored as JSON null when nobody is signed in. The site below is treated differently: without
    // one its key is left out of the row.
    row.insert(QStringLiteral("created_by"), userId ? QJsonValue(*userId) : QJsonValue());
    const QString siteId = profileSiteId();
    if (!siteId.isEmpty())
        row.insert(QStringLiteral("site_id"), siteId);
    // The insert asks for the stored row back, so the returned memo also carries what the backend
    // filled in, such as its id.
    return HomeMemo::fromMap(Backend::client().from(table).insert(row).select(QStringLiteral("*")).single());
}

void HomeMemoService::updateContent(const QString& id, const QString& content)
{
    // Only a change of the text stamps updated_at, with the application's clock and its offset;
    // starring and deleting leave it as it was.
    updateRow(id, {{QStringLiteral("content"), content},
                   {QStringLiteral("updated_at"), isoWithOffset(Clock::instance().now())}});
}

// The row stays in the table; the reads here leave it out through their is_deleted filter.
void HomeMemoService::softDelete(const QString& id) { updateRow(id, {{QStringLiteral("is_deleted"), true}}); }

void HomeMemoService::setFavorite(const QString& id, bool favorite)
{
    updateRow(id, {{QStringLiteral("is_favorite"), favorite}});
}

QStringList HomeMemoService::listDailyContentsForDate(const QString& siteId, const QDate& date)
{
    // Does not use base(), because the site comes from the caller and need not be the one in the
    // signed-in profile.
    const QJsonArray rows = Backend::client()
                                .from(table)
                                .select(QStringLiteral("content"))
                                .eq(QStringLiteral("is_deleted"), false)
                                .eq(QStringLiteral("category"), dailyCategory)
                                .eq(QStringLiteral("site_id"), siteId)
                                .eq(QStringLiteral("memo_date"), json::wireDate(date))
                                .order(QStringLiteral("created_at"))
                                .execute();
    QStringList contents;
    for (const QJsonValue& row : rows) {
        // A null or missing content reads as an empty string here and is dropped by the blank
        // check below.
        const QString content = row.toObject().value(QStringLiteral("content")).toString();
        if (!content.trimmed().isEmpty())
            contents.append(content);
    }
    return contents;
}

} // namespace veltaro
