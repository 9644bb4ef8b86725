/*
 * Keeps a log's photos in two places, the image in a storage bucket and a row that points to it.
 * list, upload, remove and updateCaption touch only those two. addPhoto, removePhoto and
 * changeCaption wrap them and then ask for the log's archived document to be refreshed. The
 * refresh comes after the write, so it works from what is already stored, and a write that throws
 * skips it.
 */
#include "services/edu/education_log_photo_service.h"

#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "services/archive/stored_archive.h"
#include "services/edu/education_log_service.h"
#include "services/kit/row_writes.h"

#include <QDebug>

namespace veltaro {

QList<EducationLogPhoto> EducationLogPhotoService::list(const QString& logId)
{
    // created_at settles the order of photos that share a sort_order, so the list does not shuffle
    // between reads.
    return recordsOf<EducationLogPhoto>(Backend::client()
                                            .from(EducationLogPhoto::table)
                                            .select()
                                            .eq(QStringLiteral("log_id"), logId)
                                            .order(QStringLiteral("sort_order"), true)
                                            .order(QStringLiteral("created_at"), true)
                                            .execute());
}

EducationLogPhoto EducationLogPhotoService::upload(const QString& logId, const QString& fileName,
                                                   const QByteArray& bytes, int sortOrder)
{
    auto& db = Backend::client();
    // The current time in milliseconds goes into the key, so the same file name added again to the
    // log at another moment gets its own object.
    const QString key = eduPhotoObjectKey(logId, Clock::instance().now().toMSecsSinceEpoch(), fileName);
    const StorageBucket photos = db.storage().from(EducationLogPhoto::bucket);
    // The object is stored before the row is inserted: a failed upload throws here and no row ever
    // points to a file that is not there.
    photos.upload(key, bytes, QString(), QStringLiteral("3600"), true);
    const QJsonObject row{
        {QStringLiteral("log_id"), logId},
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("file_url"), photos.getPublicUrl(key)},
        {QStringLiteral("storage_path"), key},
        {QStringLiteral("sort_order"), sortOrder},
    };
    // Asks for the inserted row back, so the photo returned carries the values the database holds,
    // not just the ones sent.
    return EducationLogPhoto::fromMap(db.from(EducationLogPhoto::table).insert(row).select().single());
}

void EducationLogPhotoService::remove(const EducationLogPhoto& photo)
{
    // The row goes first, and must go: a refused delete leaves the photo whole, never a row
    // without its file.
    RowWrites::remove(EducationLogPhoto::table, photo.id);
    // By now the row is gone and the photo no longer appears in list, so a failure to remove the
    // object is logged and not thrown; the caller sees a finished delete.
    try {
        Backend::client().storage().from(EducationLogPhoto::bucket).remove({photo.storagePath});
    } catch (...) {
        qDebug().noquote() << QStringLiteral("EducationLogPhotoService.delete(storage) 실패: ")
                                  + errorText(std::current_exception());
    }
}

// Changes the row alone and leaves the archived document as it is; changeCaption is the call that
// also refreshes it.
void EducationLogPhotoService::updateCaption(const QString& photoId, const QString& caption)
{
    Backend::client()
        .from(EducationLogPhoto::table)
        .update({{QStringLiteral("caption"), caption}})
        .eq(QStringLiteral("id"), photoId)
        .execute();
}

EducationLogPhoto EducationLogPhotoService::addPhoto(const QString& logId, const QString& fileName,
                                                     const QByteArray& bytes, int sortOrder)
{
    const EducationLogPhoto photo = upload(logId, fileName, bytes, sortOrder);
    // Reached only once both the object and the row are stored.
    StoredArchive::refreshSoon(EducationLogService::docType, logId);
    return photo;
}

void EducationLogPhotoService::removePhoto(const QString& logId, const EducationLogPhoto& photo)
{
    // A refused row delete throws here, so no refresh is asked for when the photo is still in
    // place.
    remove(photo);
    StoredArchive::refreshSoon(EducationLogService::docType, logId);
}

void EducationLogPhotoService::changeCaption(const QString& logId, const QString& photoId, const QString& caption)
{
    // The photo id picks the row to change, while the log id is needed only to name the document
    // to refresh.
    updateCaption(photoId, caption);
    StoredArchive::refreshSoon(EducationLogService::docType, logId);
}

} // namespace veltaro
