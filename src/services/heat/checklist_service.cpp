/*
 * Reads and edits the heat-illness checklist rows of a site in the ChecklistRecord table. Reads
 * share one base query that fixes the site and the template, then narrow it to a day or a month;
 * the two edits go through RowWrites and address a row by its id alone. No state is kept between
 * calls, and errors pass through to the caller.
 */
#include "services/heat/checklist_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "services/kit/row_writes.h"

#include <QJsonArray>

namespace veltaro {

namespace {
PostgrestQuery heatChecks(const QString& columns, const QString& siteId)
{
    PostgrestQuery query = Backend::client().from(ChecklistRecord::table).select(columns);
    query.eq(QStringLiteral("site_id"), siteId).eq(QStringLiteral("template_key"), ChecklistRecord::heatIllness);
    return query;
}

QList<ChecklistRecord> ofDay(const QString& siteId, const QDate& date, bool capturesOnly)
{
    PostgrestQuery query = heatChecks(QStringLiteral("*"), siteId);
    query.eq(QStringLiteral("check_date"), json::wireDate(date));
    // This test is made by the query and lets empty strings through, so a caller that needs a real
    // address must still check for one.
    if (capturesOnly)
        query.notIsNull(QStringLiteral("capture_url"));
    query.order(QStringLiteral("created_at"), true);
    return recordsOf<ChecklistRecord>(query.execute());
}
} // namespace

QList<ChecklistRecord> ChecklistService::listSelfChecksForDate(const QString& siteId, const QDate& date)
{
    return ofDay(siteId, date, false);
}

QList<ChecklistRecord> ChecklistService::listSelfCapturesForDate(const QString& siteId, const QDate& date)
{
    return ofDay(siteId, date, true);
}

QMap<QString, int> ChecklistService::countSelfByDateInMonth(const QString& siteId, int year, int month)
{
    const QDate first(year, month, 1);
    PostgrestQuery query = heatChecks(QStringLiteral("check_date"), siteId);
    // A half-open range needs no month length and rolls over the year: for December 2024 it runs
    // from 2024-12-01 up to, but without, 2025-01-01.
    query.gte(QStringLiteral("check_date"), json::wireDate(first))
        .lt(QStringLiteral("check_date"), json::wireDate(first.addMonths(1)))
        .isNull(QStringLiteral("deleted_at"));
    QMap<QString, int> counts;
    for (const QJsonValue& row : query.execute()) {
        const QString date = row.toObject().value(QStringLiteral("check_date")).toString();
        // A row without a date is skipped. Ten characters keep just the day, so a value with a
        // time after it would still count under that day's key.
        if (!date.isEmpty())
            ++counts[date.left(10)];
    }
    return counts;
}

void ChecklistService::remove(const QString& id) { RowWrites::remove(ChecklistRecord::table, id); }

void ChecklistService::clearCapture(const QString& id)
{
    // A default QJsonValue is JSON null, which takes the row out of listSelfCapturesForDate while
    // listSelfChecksForDate still returns it.
    RowWrites::update(ChecklistRecord::table, id, {{QStringLiteral("capture_url"), QJsonValue()}});
}

} // namespace veltaro
