/*
 * Reads and writes safety council minutes with their extra rows and attendees, and hands each
 * editor save to the background archive. The save and the copy gather the minutes and both lists
 * into one DocumentSave request, while the smaller writes go out on their own. The shared revision
 * is bumped only after the backend call has returned, so a call that throws leaves open lists
 * alone. The archived form is printed from the rows the save answered, not from the lists the
 * editor passed in.
 */
#include "services/tbm/safety_council_service.h"

#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/safety_council_pdf.h"

#include <QJsonArray>

namespace veltaro {

namespace {
// Gives both replace methods one path; the record type alone tells which children are replaced.
// The bump comes last, so lists reload only once the new rows are stored.
template <typename Record>
void replaceCouncilChildren(const QString& logId, const QList<Record>& records)
{
    replaceChildRecords(logId, records);
    SafetyCouncilService::revision().bump();
}
} // namespace

QList<SafetyCouncilLog> SafetyCouncilService::listLogs(const std::optional<QString>& siteId)
{
    return recordsOf<SafetyCouncilLog>(liveSiteRows(SafetyCouncilLog::table, siteId, QStringLiteral("meet_date")));
}

QList<SafetyCouncilExtraRow> SafetyCouncilService::listExtraRows(const QString& logId)
{
    return childRecords<SafetyCouncilExtraRow>(logId);
}

QList<SafetyCouncilAttendee> SafetyCouncilService::listAttendees(const QString& logId)
{
    return childRecords<SafetyCouncilAttendee>(logId);
}

QString SafetyCouncilService::save(const EnsureId& ensureId, const SafetyCouncilLog& log,
                                   const QList<SafetyCouncilExtraRow>& extras,
                                   const QList<SafetyCouncilAttendee>& attendees,
                                   const QList<PhotoCaptionWrite>& captions)
{
    // The id is settled before the request is built, because the minutes, both lists and the
    // archive entry all refer to it.
    const QString logId = ensureId(newRowId);
    DocumentSave save;
    // Both column sets are handed over, since the editor may be saving new minutes or ones already
    // stored.
    save.put(SafetyCouncilLog::table, logId, log.toUpdate(), log.toInsert());
    // The number returned is where this list's rows will sit in the answer. It must be read back
    // below with the same record type.
    const int extrasAt = save.replaceRecords(logId, extras);
    const int attendeesAt = save.replaceRecords(logId, attendees);
    PhotoSheetService::addCaptions(save, captions);
    const QJsonArray answer = save.run();
    const QList<SafetyCouncilExtraRow> storedExtras = DocumentSave::records<SafetyCouncilExtraRow>(answer, extrasAt);
    const QList<SafetyCouncilAttendee> storedAttendees =
        DocumentSave::records<SafetyCouncilAttendee>(answer, attendeesAt);
    revision().bump();
    // The editor's record may not carry the id of newly created minutes, so a copy gets it before
    // printing and archiving.
    SafetyCouncilLog stored = log;
    stored.id = logId;
    // Captured by value: the task may run after this method has returned and its locals are gone.
    archiveInBackground(
        [stored, storedExtras, storedAttendees] {
            return SafetyCouncilPdf::buildBytes(stored, storedAttendees, storedExtras);
        },
        SafetyCouncilPdf::archiveEntry(stored));
    return logId;
}

SafetyCouncilLog SafetyCouncilService::createLog(const SafetyCouncilLog& log, const QString& id)
{
    // Without an id the inserted row is read back through select and single, so the id comes from
    // the answer. With one, the row is stored under the id the caller made.
    const SafetyCouncilLog created = SafetyCouncilLog::fromMap(
        id.isEmpty() ? Backend::client().from(SafetyCouncilLog::table).insert(log.toInsert()).select().single()
                     : RowWrites::createUnder(SafetyCouncilLog::table, id, log.toInsert()));
    revision().bump();
    return created;
}

void SafetyCouncilService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(SafetyCouncilLog::table, id, values);
    revision().bump();
}

void SafetyCouncilService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(SafetyCouncilLog::table, id);
    revision().bump();
}

SafetyCouncilLog SafetyCouncilService::copyLog(const SafetyCouncilLog& source)
{
    SafetyCouncilLog draft = source;
    // The draft must not carry the source's id, as it is stored under a new one below.
    draft.id.clear();
    draft.meetDate = Clock::instance().today();
    draft.statutory = SafetyCouncilLog::pad(source.statutory);
    QList<SafetyCouncilExtraRow> extras;
    QList<SafetyCouncilAttendee> attendees;
    // Each task fills its own list, and both lists are used only after runTogether has returned.
    runTogether({[&] { extras = listExtraRows(source.id); }, [&] { attendees = listAttendees(source.id); }});
    // The copy and its rows in one request: never a copy without its rows.
    const QString id = newRowId();
    DocumentSave save;
    save.put(SafetyCouncilLog::table, id, draft.toInsert());
    save.replaceRecords(id, extras);
    // A signature was given for the source's meeting; kept, it would show people as having signed
    // today's.
    save.replaceRecords(id, withCleared(attendees, &SafetyCouncilAttendee::signature));
    // The minutes were put first, so their stored row is entry 0 of the answer. Putting anything
    // ahead of them would break this.
    const SafetyCouncilLog copy = SafetyCouncilLog::fromMap(save.run().at(0).toObject());
    revision().bump();
    return copy;
}

void SafetyCouncilService::replaceExtraRows(const QString& logId, const QList<SafetyCouncilExtraRow>& rows)
{
    replaceCouncilChildren(logId, rows);
}

void SafetyCouncilService::replaceAttendees(const QString& logId, const QList<SafetyCouncilAttendee>& rows)
{
    replaceCouncilChildren(logId, rows);
}

// The type argument keeps this counter apart from the one TbmService uses.
RevisionCounter& SafetyCouncilService::revision() { return RevisionCounter::shared<SafetyCouncilService>(); }

} // namespace veltaro
