/*
 * Fetches the administrator's three counts side by side. Each query catches its own error, so one
 * failure leaves the other two figures intact, and a missing count stays distinct from a real 0.
 */
#include "services/home/home_stats_service.h"

#include "platform/async/together.h"
#include "platform/backend/backend_client.h"

#include <QDebug>

namespace veltaro {

namespace {
std::optional<int> countOf(const QString& table, bool liveOnly)
{
    try {
        PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("id"));
        if (liveOnly)
            query.isNull(QStringLiteral("deleted_at"));
        return query.count();
    } catch (const std::exception& error) {
        qDebug().noquote()
            << QStringLiteral("HomeStatsService.load 실패 (%1): %2").arg(table, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}
} // namespace

HomeStats HomeStatsService::load()
{
    HomeStats stats;
    // Each task writes a different member of `stats`, so no lock is needed. They hold references
    // to this local, so runTogether() must not return before all have ended.
    runTogether({[&] { stats.sites = countOf(QStringLiteral("sites"), true); },
                 [&] { stats.users = countOf(QStringLiteral("profiles"), true); },
                 [&] { stats.workLogs = countOf(QStringLiteral("safety_work_logs"), false); }});
    return stats;
}

} // namespace veltaro
