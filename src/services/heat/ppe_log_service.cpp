/*
 * Stores PPE issue records and their handover photos, and archives a PDF of each record the editor
 * saves. A save inserts or overwrites the row first and only then queues the PDF, built from the
 * values just written. Photos go to the storage bucket on their own, under names retried until one
 * is free, and come back as a URL. Row writes bump the shared revision once they have gone
 * through.
 */
#include "services/heat/ppe_log_service.h"

#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/heat/ppe_pdf.h"
#include "services/kit/ensure_id.h"
#include "services/kit/object_key.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"

#include <QDebug>

#include <QRegularExpression>

namespace veltaro {

namespace {
// A busy moment may find several names taken in a row; past this the failure is real.
constexpr int kNameAttempts = 1000;

bool nameTaken(const StorageError& error)
{
    // A taken name may be reported by the HTTP status or by the error code in either form, so one
    // match is enough.
    return error.httpStatus() == 409 || error.errorCode() == QStringLiteral("Duplicate")
           || error.errorCode() == QStringLiteral("409");
}
} // namespace

QList<PpeLog> PpeLogService::listLogs(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(PpeLog::table).select();
    // Filters change `query` in place and their results are ignored, which lets the site filter be
    // skipped when no site is given.
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    return recordsOf<PpeLog>(query.order(QStringLiteral("created_at"), true).execute());
}

QString PpeLogService::create(const PpeLog& log)
{
    const QJsonObject row =
        Backend::client().from(PpeLog::table).insert(log.toMap()).select(QStringLiteral("id")).single();
    revision().bump();
    return row.value(QStringLiteral("id")).toString();
}

PpeLog PpeLogService::getById(const QString& id)
{
    return PpeLog::fromMap(Backend::client().from(PpeLog::table).select().eq(QStringLiteral("id"), id).single());
}

void PpeLogService::update(const QString& id, const PpeLog& log)
{
    RowWrites::update(PpeLog::table, id, log.toMap());
    revision().bump();
}

void PpeLogService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(PpeLog::table, id);
    revision().bump();
}

QString PpeLogService::photoKey(const QString& siteId, qint64 epochMs, const QString& randomPart,
                                const QString& extension)
{
    static const QRegularExpression notAlnum(QStringLiteral("[^A-Za-z0-9]"));
    // Dropping the other characters also removes a leading dot: ".jpg" becomes "jpg", so site
    // "S1", time 1700000000000 and random part "ab12" give "S1/1700000000000_ab12.jpg".
    const QString clean = QString(extension).remove(notAlnum);
    const QString stem = siteId + QLatin1Char('/') + QString::number(epochMs) + QLatin1Char('_') + randomPart;
    return clean.isEmpty() ? stem : stem + QLatin1Char('.') + clean;
}

QString PpeLogService::uploadPhoto(const QString& siteId, const QByteArray& bytes, const QString& extension)
{
    const StorageBucket photos = Backend::client().storage().from(bucket);
    const qint64 start = Clock::instance().now().toMSecsSinceEpoch();
    for (int attempt = 0;; ++attempt) {
        // Each attempt moves the time on by one millisecond and draws a new random part, so a
        // refused name is not tried again.
        const QString key = photoKey(siteId, start + attempt, randomObjectKeyPart(), extension);
        try {
            photos.upload(key, bytes, QString(), QStringLiteral("3600"), false);
            return photos.getPublicUrl(key);
        } catch (const StorageError& error) {
            // Only a taken name is retried; other failures are thrown at once. The attempt
            // numbered 999 is the last, and its error reaches the caller.
            if (!nameTaken(error) || attempt + 1 >= kNameAttempts)
                throw;
        }
    }
}

QString PpeLogService::save(const EnsureId& ensureId, const PpeLog& log, const QString& siteId, const QString& siteName)
{
    bool created = false;
    const QString id = ensureId([&] {
        created = true;
        return create(log);
    });
    // An id that already existed means the callback did not run, so the row is overwritten. create
    // and update each bump the revision, so save does not.
    if (!created)
        update(id, log);
    // Archived from the record as written once the save has answered: reading it back would
    // only cost a round trip. A failed run is owed and retried (ArchiveRetry).
    PpeLog stored = log;
    stored.id = id;
    // The callback holds copies because it can run after save has returned.
    archiveInBackground([stored, siteName] { return PpePdf::buildBytes(stored, siteName); },
                        {.docType = docType,
                         .siteId = siteId,
                         .siteName = siteName,
                         .sourceDocId = id,
                         .title = PpePdf::archiveTitle(stored),
                         .workDate = stored.issueDate.value_or(Clock::instance().today())});
    return id;
}

RevisionCounter& PpeLogService::revision() { return RevisionCounter::shared<PpeLogService>(); }

} // namespace veltaro
