/*
 * Widens a parent read to bring its child rows along; for child table "pairs" the columns become
 * "*,pairs(*)".
 */
#include "services/kit/child_embed.h"

#include "platform/backend/backend_client.h"

namespace veltaro {

void selectWithChildren(PostgrestQuery& query, const QString& childTable)
{
    query.select(QStringLiteral("*,%1(*)").arg(childTable))
        .order(QStringLiteral("sort_order"), true, NullsOrder::Last, childTable);
}

} // namespace veltaro
