#include "services/workplan/work_permit_service.h"

#include "platform/backend/backend_client.h"

namespace veltaro {

QList<WorkPermitLog> WorkPermitService::listLogs(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(QStringLiteral("work_permit_logs")).select(QStringLiteral("*"));
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("permit_date"), false, NullsOrder::Last);
    QList<WorkPermitLog> permits;
    for (const QJsonValue& row : query.execute())
        permits.append(WorkPermitLog::fromMap(row.toObject()));
    return permits;
}

} // namespace veltaro
