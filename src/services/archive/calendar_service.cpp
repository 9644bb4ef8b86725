/*
 * Reads one month of rows from document_calendar with a half-open date range and turns each into a
 * CalendarDoc.
 */
#include "services/archive/calendar_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"

namespace veltaro {

QList<CalendarDoc> CalendarService::listMonth(int year, int month, const std::optional<QString>& siteId)
{
    const QDate from(year, month, 1);
    // The upper bound is exclusive and comes from addMonths(), so December 2024 covers 2024-12-01
    // up to but not including 2025-01-01, with no month length to work out.
    auto query = Backend::client()
                     .from(QStringLiteral("document_calendar"))
                     .select()
                     .gte(QStringLiteral("doc_date"), json::wireDate(from))
                     .lt(QStringLiteral("doc_date"), json::wireDate(from.addMonths(1)));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    const QJsonArray rows = query.order(QStringLiteral("doc_date"), true, NullsOrder::Last).execute();
    QList<CalendarDoc> docs;
    docs.reserve(rows.size());
    for (const QJsonValue& row : rows)
        docs.append(CalendarDoc::fromMap(row.toObject()));
    return docs;
}

} // namespace veltaro
