/*
 * Reads and writes education logs and keeps two PDF copies in step with them: the record PDF
 * linked from the log's row, and the entry in the document archive. save and savePhotos store
 * their rows first and then hand over to publishAndArchiveSoon, which passes a log with a site to
 * the background. publishAndArchive does the same work in the caller's turn and answers a warning.
 * Writes to the log's row bump a shared revision after they succeed, so a failed write signals no
 * change.
 */
#include "services/edu/education_log_service.h"

#include "models/workplan/work_plan.h"
#include "platform/async/user_errors.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/document_archive_service.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_photo_service.h"
#include "services/kit/document_save.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/sites/site_names.h"
#include "services/sites/worker_profile_service.h"

#include <QDebug>

namespace veltaro {

QList<EducationLog> EducationLogService::list(const std::optional<QStringList>& siteIds,
                                              const std::optional<QDate>& month)
{
    // No list means no filter by site, while an empty list means no site at all and answers at
    // once without a request.
    if (siteIds && siteIds->isEmpty())
        return {};
    PostgrestQuery query = Backend::client().from(EducationLog::table).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteIds)
        query.in_(QStringLiteral("site_id"), FilterValue::listOf(*siteIds));
    if (month) {
        // The range runs from the first of the month up to but not including the first of the
        // next: 15 March 2025 gives 2025-03-01 to before 2025-04-01, whatever the length of the
        // month. Logs without a date drop out when a month is given.
        const QDate first(month->year(), month->month(), 1);
        query.gte(QStringLiteral("log_date"), first).lt(QStringLiteral("log_date"), first.addMonths(1));
    }
    // Newest first; undated logs come last, and created_at orders logs of the same day.
    query.order(QStringLiteral("log_date"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    return recordsOf<EducationLog>(query.execute());
}

EducationLog EducationLogService::getById(const QString& id)
{
    return EducationLog::fromMap(
        Backend::client().from(EducationLog::table).select().eq(QStringLiteral("id"), id).single());
}

std::pair<EducationLog, std::optional<QList<WorkerProfile>>> EducationLogService::getWithCandidates(const QString& id)
{
    // One call answers both the log's row and the candidates. The optional list is passed on as it
    // came, so callers can still tell an absent list from an empty one.
    auto [row, candidates] = WorkerProfileService::educationLogWithCandidates(id);
    return {EducationLog::fromMap(row), std::move(candidates)};
}

QString EducationLogService::create(const EducationLog& log, const QString& id)
{
    // With an empty id the database assigns one and it is read back; otherwise the row is created
    // under the caller's id. Either way the id returned is the one in the stored row.
    const QJsonObject row =
        id.isEmpty()
            ? Backend::client().from(EducationLog::table).insert(log.toMap()).select(QStringLiteral("id")).single()
            : RowWrites::createUnder(EducationLog::table, id, log.toMap());
    revision().bump();
    return row.value(QStringLiteral("id")).toString();
}

void EducationLogService::update(const QString& id, const EducationLog& log)
{
    RowWrites::update(EducationLog::table, id, log.toMap());
    revision().bump();
}

void EducationLogService::softDelete(const QString& id)
{
    RowWrites::softDelete(EducationLog::table, id);
    revision().bump();
}

void EducationLogService::setPdf(const QString& id, const QString& url, const QDateTime& at)
{
    // The link and its time are written together, so pdf_uploaded_at belongs to the PDF that
    // pdf_url names. Publishing therefore bumps the revision as well.
    RowWrites::update(EducationLog::table, id,
                      {{QStringLiteral("pdf_url"), url}, {QStringLiteral("pdf_uploaded_at"), localIsoDateTime(at)}});
    revision().bump();
}

QString EducationLogService::recordPdfKey(const std::optional<QString>& siteId, const QString& id, const QDateTime& at)
{
    // An absent site and an empty one are treated alike, which keeps an empty folder name out of
    // the key.
    const QString site = siteId.value_or(QString()).isEmpty() ? QStringLiteral("nosite") : *siteId;
    // Log "a1" without a site at 2025-03-04 09:05:07 gives
    // "education/nosite/a1_20250304090507.pdf". The time in the key gives a later publish its own
    // object.
    return QStringLiteral("education/%1/%2_%3.pdf").arg(site, id, at.toString(QStringLiteral("yyyyMMddHHmmss")));
}

QString EducationLogService::publishPdf(const QString& id, const std::optional<QString>& siteId, const QByteArray& pdf,
                                        const QDateTime& at)
{
    const StorageBucket bucket = Backend::client().storage().from(pdfBucket);
    // The upload comes before the row is changed, so a failed one leaves the log linked to its
    // previous PDF. The key used from here on is the one the upload answers.
    const QString key = bucket.upload(recordPdfKey(siteId, id, at), pdf, QStringLiteral("application/pdf"),
                                      QStringLiteral("3600"), true);
    setPdf(id, bucket.getPublicUrl(key), at);
    return key;
}

void EducationLogService::save(const QString& id, const EducationLog& log, const AttendeeFiling& attendees,
                               const QString& siteName)
{
    // The log and its attendees filed or let go in one request: an attendee that cannot be
    // filed fails the whole save, never leaving half the ticks stored.
    DocumentSave save;
    save.update(EducationLog::table, id, log.toMap());
    // Built from the log being saved, not the stored one, so attendees ticked now are filed under
    // its new site, date and kind.
    const QJsonObject filing = WorkerProfileService::logFiling(id, attendeeKey(log));
    for (const QString& profileId : attendees.assign)
        save.update(WorkerProfileService::table, profileId, filing);
    for (const QString& profileId : attendees.unassign)
        save.update(WorkerProfileService::table, profileId, WorkerProfileService::waiting());
    // Throws when the request fails, so neither the revision nor the PDFs move unless the rows
    // were stored.
    save.run();
    revision().bump();
    // The log passed in need not carry its id, and the PDF, its key and the archive entry depend
    // on it, so a copy is given the id first.
    EducationLog stored = log;
    stored.id = id;
    publishAndArchiveSoon(stored, siteName);
}

void EducationLogService::publishAndArchiveSoon(const EducationLog& log, const QString& siteName)
{
    const QString siteId = log.siteId.value_or(QString());
    // A log without a site is published right here, before the call returns. Its warning has no
    // caller to go to and is logged.
    if (siteId.isEmpty()) {
        // Nothing to archive: only the record PDF is published.
        if (const QString warning = publishAndArchive(log, siteName); !warning.isEmpty())
            qDebug().noquote() << warning;
        return;
    }
    // The record PDF's upload and the archive's go together, and so do the two rows after them.
    archiveInBackground([log] { return EduLogPdf::buildBytes(log, log.id, {0}); },
                        {.docType = docType,
                         .siteId = siteId,
                         .siteName = siteName,
                         .sourceDocId = log.id,
                         .title = docType,
                         .workDate = log.logDate.value_or(Clock::instance().today())},
                        [log](const QByteArray& pdf) { publishPdf(log.id, log.siteId, pdf, Clock::instance().now()); });
}

void EducationLogService::savePhotos(const QString& id, const QList<PhotoCaptionWrite>& captions)
{
    // Every caption in one request; one that fails fails the save.
    DocumentSave save;
    for (const PhotoCaptionWrite& caption : captions)
        save.update(EducationLogPhoto::table, caption.itemId, {{QStringLiteral("caption"), caption.caption}});
    save.run();
    // Read again after the captions are stored, since only the id was passed in and the PDF and
    // the archive entry need the whole log.
    const EducationLog log = getById(id);
    QString siteName;
    if (const QString siteId = log.siteId.value_or(QString()); !siteId.isEmpty()) {
        // The name is only a label on the archive entry, so failing to read it must not fail
        // captions that are already saved.
        try {
            siteName = siteNameById(siteId);
        } catch (...) {
            // The entry is archived without the name.
        }
    }
    publishAndArchiveSoon(log, siteName);
}

QString EducationLogService::publishAndArchive(const EducationLog& log, const QString& siteName)
{
    QString warning;
    // Takes its turn under the document type and log id, so that runs for the same log do not
    // overlap. The lambda writes to a local by reference and so has to finish before runInTurn
    // returns.
    ArchiveQueue::runInTurn(docType, log.id, [&] { warning = publishAndArchiveNow(log, siteName); });
    return warning;
}

// Does the work without queueing; publishAndArchive is the way in that waits for its turn.
QString EducationLogService::publishAndArchiveNow(const EducationLog& log, const QString& siteName)
{
    // One moment serves the object key, the upload time and the fallback work date, so they agree
    // even around midnight.
    const QDateTime now = Clock::instance().now();
    QByteArray pdf;
    QString warning;
    try {
        // Assigned before the upload, so when only publishing fails the bytes are still there to
        // be archived. When building itself fails pdf stays empty and the archive is left alone.
        pdf = EduLogPdf::buildBytes(log, log.id, {0});
        publishPdf(log.id, log.siteId, pdf, now);
    } catch (...) {
        warning = QStringLiteral("PDF 업로드 경고: ") + userErrorText(std::current_exception());
        qDebug().noquote() << warning;
    }
    const QString siteId = log.siteId.value_or(QString());
    // Outside the try block: an error from the archive reaches the caller, whereas a publishing
    // error becomes the returned warning.
    if (!pdf.isEmpty() && !siteId.isEmpty())
        DocumentArchiveService::upsert({.docType = docType,
                                        .siteId = siteId,
                                        .siteName = siteName,
                                        .sourceDocId = log.id,
                                        .title = docType,
                                        .workDate = log.logDate.value_or(now.date())},
                                       pdf);
    return warning;
}

WorkerSetKey EducationLogService::attendeeKey(const EducationLog& log)
{
    // Filled by position, so the order has to match the fields of WorkerSetKey. save files the
    // ticked attendees under this key.
    return {log.siteId, log.logDate, log.eduCategory, log.specialWorkNo, log.docNo, log.companyName};
}

// One counter shared by the users of this service, so a bump from any of its writes is seen
// through the same object.
RevisionCounter& EducationLogService::revision() { return RevisionCounter::shared<EducationLogService>(); }

} // namespace veltaro
