/*
 * Stores daily checks with their items and the site's item template, and looks up the TBM hazards
 * of a day. Writes to checks and items bump a shared revision counter once the write has returned,
 * so a write that throws leaves the counter unchanged. save is the full path: it sends everything
 * in one request, then archives a PDF made from the stored items. Deletion sets a mark on the row,
 * and createLog can insert a row already marked, which reveal later clears.
 */
#include "services/daily/daily_check_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/daily/daily_check_pdf.h"
#include "services/kit/child_embed.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/tbm/tbm_service.h"

#include <QJsonArray>

namespace veltaro {

QList<DailyCheckLog> DailyCheckService::listLogs(const std::optional<QString>& siteId)
{
    return recordsOf<DailyCheckLog>(liveSiteRows(DailyCheckLog::table, siteId, QStringLiteral("check_date")));
}

// With hidden set, the row is inserted with deleted_at already filled, so it counts as deleted
// from the start and there is no moment at which it is visible.
DailyCheckLog DailyCheckService::createLog(const DailyCheckLog& log, bool hidden)
{
    QJsonObject row = log.toInsert();
    if (hidden)
        row.insert(QStringLiteral("deleted_at"), Clock::instance().now().toUTC().toString(Qt::ISODateWithMs));
    // The returned log is read back from the inserted row, so it holds what the database stored,
    // not just what was sent.
    const DailyCheckLog created =
        DailyCheckLog::fromMap(Backend::client().from(DailyCheckLog::table).insert(row).select().single());
    revision().bump();
    return created;
}

void DailyCheckService::reveal(const QString& id)
{
    // A default QJsonValue is JSON null, which clears the mark; leaving the key out would not
    // change the column.
    RowWrites::update(DailyCheckLog::table, id, {{QStringLiteral("deleted_at"), QJsonValue()}});
    revision().bump();
}

void DailyCheckService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(DailyCheckLog::table, id, values);
    revision().bump();
}

// Queues three writes, sends them together, then archives the result and returns the id of the
// check.
QString DailyCheckService::save(const EnsureId& ensureId, const DailyCheckLog& log, const QJsonObject& updateValues,
                                const QList<DailyCheckItem>& items, const QList<DailyCheckTemplate>& templates)
{
    // The check, its items and the site's template in one request.
    const QString checkId = ensureId(newRowId);
    DocumentSave save;
    save.put(DailyCheckLog::table, checkId, updateValues, log.toInsert());
    // Keeps the position of this write in the batch, needed below to find the stored items in the
    // answer.
    const int itemsAt = save.replaceRecords(checkId, items);
    QJsonArray templateRows;
    for (const DailyCheckTemplate& t : templates)
        templateRows.append(t.toInsert());
    // The given list replaces the site's template, so callers must pass the full list and not only
    // the changed entries.
    save.replace(
        {.table = DailyCheckTemplate::table, .parent = {{QStringLiteral("site_id"), log.siteId.value_or(QString())}}},
        templateRows);
    // Nothing is sent until run(), so every write has to be queued above this point.
    const QList<DailyCheckItem> storedItems = DocumentSave::records<DailyCheckItem>(save.run(), itemsAt);
    revision().bump();
    // The caller's log may not have its id yet. The copy gets checkId, which archiveEntry uses as
    // the source document.
    DailyCheckLog stored = log;
    stored.id = checkId;
    // The lambda refers to locals of this call, so it is valid only until save returns.
    archiveNow([&stored, &storedItems] { return DailyCheckPdf::buildBytes(stored, storedItems); },
               DailyCheckPdf::archiveEntry(stored));
    return checkId;
}

void DailyCheckService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(DailyCheckLog::table, id);
    revision().bump();
}

QList<DailyCheckItem> DailyCheckService::listItems(const QString& logId) { return childRecords<DailyCheckItem>(logId); }

// Takes the complete set of items for the log; the log row itself is not touched.
void DailyCheckService::replaceItems(const QString& logId, const QList<DailyCheckItem>& items)
{
    replaceChildRecords(logId, items);
    revision().bump();
}

QList<DailyCheckTemplate> DailyCheckService::listTemplate(const QString& siteId)
{
    return recordsOf<DailyCheckTemplate>(
        listChildren({.table = DailyCheckTemplate::table, .parent = {{QStringLiteral("site_id"), siteId}}}));
}

void DailyCheckService::saveTemplate(const QString& siteId, const QList<DailyCheckTemplate>& templates)
{
    QJsonArray rows;
    for (const DailyCheckTemplate& t : templates)
        rows.append(t.toInsert());
    replaceChildren({.table = DailyCheckTemplate::table, .parent = {{QStringLiteral("site_id"), siteId}}}, rows);
}

// Finds a TBM log that is not deleted for the site and day, and returns it with its pairs.
TbmHazards DailyCheckService::tbmHazardsOfDay(const QString& siteId, const QDate& day)
{
    // The log with its pairs embedded: one round trip.
    PostgrestQuery query = Backend::client().from(TbmLog::table);
    selectWithChildren(query, TbmPair::rows().table());
    // Several logs can share a day; the created_at order decides which one limit(1) keeps, and
    // maybeSingle allows for there being none.
    const std::optional<QJsonObject> row = query.eq(QStringLiteral("site_id"), siteId)
                                               .eq(QStringLiteral("tbm_date"), json::wireDate(day))
                                               .isNull(QStringLiteral("deleted_at"))
                                               .order(QStringLiteral("created_at"), false)
                                               .limit(1)
                                               .maybeSingle();
    // A day without a log is a normal case and gives an empty result, not an error.
    if (!row)
        return {};
    return {TbmLog::fromMap(*row), childRecordsIn<TbmPair>(*row)};
}

// One counter is shared under this class as its key, so every caller sees the same bumps.
RevisionCounter& DailyCheckService::revision() { return RevisionCounter::shared<DailyCheckService>(); }

} // namespace veltaro
