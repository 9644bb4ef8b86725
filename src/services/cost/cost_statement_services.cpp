#include "services/cost/cost_statement_services.h"

#include "platform/backend/backend_client.h"

namespace veltaro {

namespace {
template <typename Record>
QList<Record> listStatements(const QString& table, const std::optional<QStringList>& siteIds)
{
    if (siteIds && siteIds->isEmpty())
        return {};
    PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("*"));
    query.isNull(QStringLiteral("deleted_at"));
    if (siteIds)
        query.in_(QStringLiteral("site_id"), FilterValue::listOf(*siteIds));
    query.order(QStringLiteral("year_month"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    QList<Record> out;
    for (const QJsonValue& row : query.execute())
        out.append(Record::fromJson(row.toObject()));
    return out;
}
} // namespace

QList<SafetyHealthCost> SafetyHealthCostService::list(const std::optional<QStringList>& siteIds)
{
    return listStatements<SafetyHealthCost>(QStringLiteral("safety_health_costs"), siteIds);
}

QList<EnvironmentalCost> EnvironmentalCostService::list(const std::optional<QStringList>& siteIds)
{
    return listStatements<EnvironmentalCost>(QStringLiteral("environmental_costs"), siteIds);
}

} // namespace veltaro
