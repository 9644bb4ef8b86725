#include "services/workplan/work_plan_service.h"

#include "platform/backend/backend_client.h"

namespace veltaro {

QList<WorkPlanLog> WorkPlanService::list(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(QStringLiteral("work_plan_logs")).select(QStringLiteral("*"));
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("write_date"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    QList<WorkPlanLog> plans;
    for (const QJsonValue& row : query.execute())
        plans.append(WorkPlanLog::fromMap(row.toObject()));
    return plans;
}

} // namespace veltaro
