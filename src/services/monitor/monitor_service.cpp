/*
 * Writes error reports to one table in the background and reads them back, and counts users, sites
 * and attachment bytes for a summary. A report goes from logError into a detached task, where
 * writeErrorLog adds the user's name and shortens the message before inserting. loadSummary runs
 * three queries together, each wrapped by countQuietly and filling different fields of one
 * summary, so they need no lock.
 */
#include "services/monitor/monitor_service.h"

#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"

#include <QDebug>
#include <QJsonArray>

namespace veltaro {

namespace {
const QString errorLogs = QStringLiteral("error_logs");
constexpr qint64 sevenDaysSeconds = 604800;

// A step that throws leaves its fields as they were, so each step writes to the summary only after
// its query has succeeded.
template <typename Step>
void countQuietly(const char* what, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("MonitorService.loadSummary(%1) 실패").arg(QLatin1String(what))
                           << e.what();
    }
}

void countProfiles(MonitorSummary& summary)
{
    const QJsonArray rows = Backend::client()
                                .from(QStringLiteral("profiles"))
                                .select(QStringLiteral("role, is_active"))
                                .isNull(QStringLiteral("deleted_at"))
                                .execute();
    MonitorSummary counted; // copied over only when the whole list was read
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        ++counted.totalUsers;
        const QJsonValue active = row.value(QStringLiteral("is_active"));
        // A missing or null is_active counts as active; false, or a value that is not a boolean,
        // counts as inactive.
        if (active.isNull() || active.isUndefined() || active == QJsonValue(true))
            ++counted.activeUsers;
        else
            ++counted.inactiveUsers;
        // Other roles add to no role counter, so adminCount plus siteManagerCount can be lower
        // than totalUsers.
        const QString role = json::text(row, "role");
        if (role == QStringLiteral("admin"))
            ++counted.adminCount;
        else if (role == QStringLiteral("site_manager"))
            ++counted.siteManagerCount;
    }
    summary.totalUsers = counted.totalUsers;
    summary.activeUsers = counted.activeUsers;
    summary.inactiveUsers = counted.inactiveUsers;
    summary.adminCount = counted.adminCount;
    summary.siteManagerCount = counted.siteManagerCount;
}

void countSites(MonitorSummary& summary)
{
    summary.siteCount = Backend::client()
                            .from(QStringLiteral("sites"))
                            .select(QStringLiteral("id"))
                            .isNull(QStringLiteral("deleted_at"))
                            .count();
}

void sumAttachments(MonitorSummary& summary)
{
    const QJsonArray rows =
        Backend::client().from(QStringLiteral("site_file_attachments")).select(QStringLiteral("file_size")).execute();
    // Summed in a local and stored at the end, so a failed read leaves attachmentBytes untouched.
    // A 32-bit sum would overflow at 2 GB.
    qint64 total = 0;
    for (const QJsonValue& row : rows)
        total += static_cast<qint64>(json::number(row.toObject(), "file_size"));
    summary.attachmentBytes = total;
}
} // namespace

QString MonitorService::cutMessage(const QString& message)
{
    if (message.size() <= maxMessageLength)
        return message;
    int length = maxMessageLength;
    // When unit 499 is the first half of a pair, its second half at 500 would be cut off, so the
    // text ends after 499 units instead.
    if (message.at(length - 1).isHighSurrogate())
        --length;
    return message.left(length);
}

void MonitorService::writeErrorLog(const QString& context, const QString& message)
{
    // Called through logError this runs in the detached task, so the name is that of the profile
    // current when the task runs. Without a profile user_name is sent as JSON null.
    const std::optional<Profile> profile = AuthService::currentProfile();
    const QJsonObject row{{QStringLiteral("user_name"), profile ? QJsonValue(profile->displayName) : QJsonValue()},
                          {QStringLiteral("context"), context},
                          {QStringLiteral("message"), cutMessage(message)},
                          {QStringLiteral("severity"), QStringLiteral("error")}};
    Backend::client().from(errorLogs).insert(row).execute();
}

void MonitorService::logError(const QString& context, const QString& message)
{
    try {
        // Both strings are captured by value because the task can outlive the caller's. The task
        // needs its own catches: the outer try covers only the starting of it.
        runDetached([context, message] {
            try {
                writeErrorLog(context, message);
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("MonitorService.logError 실패") << e.what();
            } catch (...) {
            }
        });
    } catch (...) {
        // Reporting must never fail the action that is being reported.
    }
}

QList<ErrorLog> MonitorService::recentErrors()
{
    const QJsonArray rows = Backend::client()
                                .from(errorLogs)
                                .select(QStringLiteral("*"))
                                .order(QStringLiteral("created_at"), false)
                                .limit(20)
                                .execute();
    QList<ErrorLog> logs;
    for (const QJsonValue& row : rows)
        logs.append(ErrorLog::fromMap(row.toObject()));
    return logs;
}

int MonitorService::errorCount7d()
{
    try {
        // 7 x 24 x 3600 = 604800 seconds back from now. The conversion to UTC makes the text end
        // in "Z", so the comparison with created_at does not depend on the local time zone.
        const QDateTime since = Clock::instance().now().toUTC().addSecs(-sevenDaysSeconds);
        return Backend::client()
            .from(errorLogs)
            .select(QStringLiteral("id"))
            .gte(QStringLiteral("created_at"), since.toString(Qt::ISODateWithMs))
            .count();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("MonitorService.errorCount7d 실패") << e.what();
        return 0;
    }
}

MonitorSummary MonitorService::loadSummary()
{
    // Each count fills fields of its own: they are read at the same time.
    MonitorSummary summary;
    // The steps write to this local by reference, so it may be returned only once all of them have
    // finished.
    runTogether({[&] { countQuietly("profiles", [&] { countProfiles(summary); }); },
                 [&] { countQuietly("sites", [&] { countSites(summary); }); },
                 [&] { countQuietly("site_file_attachments", [&] { sumAttachments(summary); }); }});
    return summary;
}

void MonitorService::clearAll()
{
    // id is a uuid: comparing it with "" would be refused, so match every row by "is not null".
    Backend::client().from(errorLogs).remove().notIsNull(QStringLiteral("id")).execute();
}

} // namespace veltaro
