/*
 * Stores meetings together with their rows and attendees, and keeps the revision counter and the
 * archive in step with them. The editor's save and the copy queue their writes in a DocumentSave
 * and send them with one run(), while the smaller methods write directly to their table. Methods
 * that change the log bump the shared revision only after the write has returned, so a thrown
 * failure leaves the counter untouched.
 */
#include "services/risk/ra_meeting_service.h"

#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_pdf.h"

#include <QJsonArray>

namespace veltaro {

QList<RaMeetingLog> RaMeetingService::listLogs(const std::optional<QString>& siteId)
{
    return recordsOf<RaMeetingLog>(liveSiteRows(logsTable, siteId, QStringLiteral("meet_date")));
}

QList<RaMeetingRow> RaMeetingService::listRows(const QString& meetingId)
{
    return childRecords<RaMeetingRow>(meetingId);
}

QList<RaMeetingAttendee> RaMeetingService::listAttendees(const QString& meetingId)
{
    return childRecords<RaMeetingAttendee>(meetingId);
}

RaMeetingLog RaMeetingService::createLog(const RaMeetingLog& log, const QString& id)
{
    // An empty id sends a plain insert and leaves the id to the backend; otherwise the row is
    // created under the given one. Both ways the result is parsed from the answered row, not from
    // `log`.
    RaMeetingLog stored =
        RaMeetingLog::fromMap(id.isEmpty() ? Backend::client().from(logsTable).insert(log.toInsert()).select().single()
                                           : RowWrites::createUnder(logsTable, id, log.toInsert()));
    revision().bump();
    return stored;
}

void RaMeetingService::updateLog(const QString& meetingId, const QJsonObject& columns)
{
    RowWrites::update(logsTable, meetingId, columns);
    revision().bump();
}

void RaMeetingService::replaceRows(const QString& meetingId, const QList<RaMeetingRow>& rows)
{
    replaceChildRecords(meetingId, rows);
}

void RaMeetingService::replaceAttendees(const QString& meetingId, const QList<RaMeetingAttendee>& attendees)
{
    replaceChildRecords(meetingId, attendees);
}

QString RaMeetingService::save(const EnsureId& ensureId, const RaMeetingLog& log, const QJsonObject& columns,
                               const QList<RaMeetingRow>& rows, const QList<RaMeetingAttendee>& attendees,
                               const QList<PhotoCaptionWrite>& captions)
{
    // The id has to be known before anything is queued, because the log, both child lists and the
    // archive entry are keyed by it.
    const QString meetingId = ensureId(newRowId);
    DocumentSave save;
    save.put(logsTable, meetingId, columns, log.toInsert());
    // Each replaceRecords call returns where its records will stand in run()'s answer. The two
    // positions must stay paired with their own record type when they are read back below.
    const int rowsAt = save.replaceRecords(meetingId, rows);
    const int attendeesAt = save.replaceRecords(meetingId, attendees);
    PhotoSheetService::addCaptions(save, captions);
    const QJsonArray answer = save.run();
    revision().bump();
    const QList<RaMeetingRow> storedRows = DocumentSave::records<RaMeetingRow>(answer, rowsAt);
    const QList<RaMeetingAttendee> storedAttendees = DocumentSave::records<RaMeetingAttendee>(answer, attendeesAt);
    // The log's fields come from the caller and only the id is filled in. Without it a first save
    // would be archived without photo pages, since those are built only for a non-empty id.
    RaMeetingLog stored = log;
    stored.id = meetingId;
    // Captured by value: the job may still run after this method has returned and its locals are
    // gone.
    archiveInBackground(
        [stored, storedRows, storedAttendees] { return RaMeetingPdf::buildBytes(stored, storedAttendees, storedRows); },
        RaMeetingPdf::archiveEntry(stored));
    return meetingId;
}

RaMeetingLog RaMeetingService::copyLog(const RaMeetingLog& source)
{
    RaMeetingLog draft = source;
    draft.id.clear();
    draft.pdfUrl.reset();
    draft.meetDate = Clock::instance().today();
    QList<RaMeetingRow> rows;
    QList<RaMeetingAttendee> attendees;
    // Each task fills its own list, so they share nothing that needs a lock. Both must be finished
    // before the lists are queued below.
    runTogether({[&] { rows = listRows(source.id); }, [&] { attendees = listAttendees(source.id); }});
    // The copy and its rows in one request: never a copy without its rows.
    const QString id = newRowId();
    DocumentSave save;
    save.put(logsTable, id, draft.toInsert());
    save.replaceRecords(id, rows);
    // Attendees are carried over with their signatures cleared, so the copy starts unsigned.
    save.replaceRecords(id, withCleared(attendees, &RaMeetingAttendee::signature));
    // The log was queued first, so its stored row is element 0 of the answer.
    const RaMeetingLog copy = RaMeetingLog::fromMap(save.run().at(0).toObject());
    revision().bump();
    return copy;
}

bool RaMeetingService::softDeleteLog(const QString& meetingId)
{
    // Selecting the id makes the update answer the rows it touched; an empty array means nothing
    // matched, and then the revision is not bumped.
    const QJsonArray changed = Backend::client()
                                   .from(logsTable)
                                   .update({{QStringLiteral("deleted_at"), isoWithOffset(Clock::instance().now())}})
                                   .eq(QStringLiteral("id"), meetingId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        return false;
    revision().bump();
    return true;
}

void RaMeetingService::deleteWithArchive(const QString& meetingId)
{
    if (!softDeleteLog(meetingId))
        throw NoRowChangedError();
    // Reached only once the meeting is hidden. If this throws, the soft delete stays in place.
    DocumentArchiveService::remove(docType, meetingId);
}

RevisionCounter& RaMeetingService::revision() { return RevisionCounter::shared<RaMeetingService>(); }

} // namespace veltaro
