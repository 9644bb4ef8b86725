/*
 * Stores and reads TBM logs with their pairs, potentials and attendees, and builds a pool of
 * hazard lines from the site's assessments. The editor's save sends the log, its lists and waiting
 * captions in one request, bumps the revision and, unless it is a draft save, queues the printed
 * form. The create, update, delete and replace methods are separate writes that archive nothing.
 * They too bump the revision only after the backend call has returned.
 */
#include "services/tbm/tbm_service.h"

#include "models/photosheet/photo_sheet_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/ra_tbm_pdf.h"

#include <QDebug>

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace veltaro {

namespace {
// One path for the three replace methods; the record type tells which children are replaced, and a
// failed replace throws before the bump.
template <typename Record>
void replaceTbmChildren(const QString& logId, const QList<Record>& records)
{
    replaceChildRecords(logId, records);
    TbmService::revision().bump();
}
} // namespace

QList<TbmLog> TbmService::listLogs(const std::optional<QString>& siteId)
{
    return recordsOf<TbmLog>(liveSiteRows(TbmLog::table, siteId, QStringLiteral("tbm_date")));
}

QList<TbmPair> TbmService::listPairs(const QString& logId) { return childRecords<TbmPair>(logId); }

QList<TbmPotential> TbmService::listPotentials(const QString& logId) { return childRecords<TbmPotential>(logId); }

QList<TbmAttendee> TbmService::listAttendees(const QString& logId) { return childRecords<TbmAttendee>(logId); }

TbmChildren TbmService::children(const QString& logId)
{
    TbmChildren children;
    // Each task writes a different member, so the tasks never touch the same list.
    runTogether({[&] { children.pairs = listPairs(logId); }, [&] { children.potentials = listPotentials(logId); },
                 [&] { children.attendees = listAttendees(logId); }});
    return children;
}

RevisionCounter& TbmService::revision() { return RevisionCounter::shared<TbmService>(); }

TbmLog TbmService::createLog(const TbmLog& log, const QString& id)
{
    // An empty id means a plain insert whose stored row is read back; otherwise the row is created
    // under the given id. Either way the result is built from the stored row, not from the
    // argument.
    const TbmLog created =
        TbmLog::fromMap(id.isEmpty() ? Backend::client().from(TbmLog::table).insert(log.toInsert()).select().single()
                                     : RowWrites::createUnder(TbmLog::table, id, log.toInsert()));
    revision().bump();
    return created;
}

void TbmService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(TbmLog::table, id, values);
    revision().bump();
}

void TbmService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(TbmLog::table, id);
    revision().bump();
}

QString TbmService::save(const EnsureId& ensureId, const TbmForm& form, bool archive)
{
    // The id has to be known first: the lists are stored under it, and the archive entry names it.
    const QString logId = ensureId(newRowId);
    // The log and its three lists in one request and one transaction. The archive prints the
    // rows the save answered and reads the photo rows when it runs, in turn with the log's
    // other archive runs: a caption written on the photo page just before "저장" is then printed
    // whichever write ends first.
    DocumentSave save;
    save.put(TbmLog::table, logId, form.log.toInsert());
    // These numbers are positions in the answer. Each must be read back below with the record type
    // it was given for, or rows would be parsed as the wrong kind.
    const int pairs = save.replaceRecords(logId, form.pairs);
    const int potentials = save.replaceRecords(logId, form.potentials);
    const int attendees = save.replaceRecords(logId, form.attendees);
    // Captions travel in the same request, so they are stored together with the log or not at all.
    PhotoSheetService::addCaptions(save, form.captions);
    const QJsonArray answer = save.run();
    TbmChildren stored;
    stored.pairs = DocumentSave::records<TbmPair>(answer, pairs);
    stored.potentials = DocumentSave::records<TbmPotential>(answer, potentials);
    stored.attendees = DocumentSave::records<TbmAttendee>(answer, attendees);
    revision().bump();
    // A draft save ends here: stored and announced to open lists, but not printed.
    if (!archive)
        return logId;
    // The form's log may lack the id of a log created just now, so the printed copy gets it.
    TbmLog log = form.log;
    log.id = logId;
    // nullopt leaves the photo rows to be read when the task runs. The log and lists are captured
    // by value, since the task may outlive this call.
    archiveInBackground([log, stored] { return RaTbmPdf::buildSaved(log, stored, std::nullopt); },
                        RaTbmPdf::archiveEntry(log));
    return logId;
}

void TbmService::replacePairs(const QString& logId, const QList<TbmPair>& rows) { replaceTbmChildren(logId, rows); }

void TbmService::replacePotentials(const QString& logId, const QList<TbmPotential>& rows)
{
    replaceTbmChildren(logId, rows);
}

void TbmService::replaceAttendees(const QString& logId, const QList<TbmAttendee>& rows)
{
    replaceTbmChildren(logId, rows);
}

QList<RaSusiItem> TbmService::getSusiPool(const QString& siteId)
{
    // Makes a missing text and a blank one equal, both for finding duplicates and for sorting.
    const auto trimmed = [](const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); };
    QList<RaSusiItem> pool;
    QSet<QString> seen;
    // The order of this walk matters: of several equal lines the first one met is kept.
    for (const RaSusi& assessment : RiskAssessmentService::listSusi(siteId)) {
        for (const RaSusiItem& line : RiskAssessmentService::listSusiItems(assessment.id)) {
            const QString hazard = line.hazard.trimmed();
            if (hazard.isEmpty())
                continue;
            // Work "Digging ", no sub-work, hazard "Collapse" and measure "Shoring" give
            // "Digging||Collapse|Shoring", the same key as without the trailing blank. The
            // separators keep neighbouring fields from running together.
            const QString key = trimmed(line.repWork) + QLatin1Char('|') + trimmed(line.subWork) + QLatin1Char('|')
                                + hazard + QLatin1Char('|') + trimmed(line.measure);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // The line goes in untrimmed; trimming serves only the key and the sort.
            pool.append(line);
        }
    }
    // QString::compare without a locale compares UTF-16 code units.
    std::stable_sort(pool.begin(), pool.end(), [&](const RaSusiItem& a, const RaSusiItem& b) {
        // Lines equal in both fields compare as neither before the other, so the stable sort keeps
        // them in the order they were met.
        const int byWork = QString::compare(trimmed(a.repWork), trimmed(b.repWork));
        return byWork != 0 ? byWork < 0 : QString::compare(trimmed(a.subWork), trimmed(b.subWork)) < 0;
    });
    return pool;
}

} // namespace veltaro
