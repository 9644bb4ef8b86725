/*
 * Photo attachments live as rows of one table beside objects in a bucket, and standalone sheets
 * live in a second table. Adding a photo stores its objects before the row, while deleting takes
 * the row before the objects, so the order of the steps decides what a failure halfway leaves
 * behind. addPhoto, removePhoto and changeCaption wrap the plain writes and then ask for the owner
 * document to be archived again; saveSheet archives its own sheet. Writes to the sheet table bump
 * the shared revision once they have succeeded, but photo and caption writes on their own do not.
 * Rows may share one object after copyItems, which deleteItem has to respect.
 */
#include "services/photosheet/photo_sheet_service.h"

#include "services/kit/document_save.h"

#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/image/scaled_image.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/stored_archive.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_pdf.h"

#include <QDebug>
#include <QJsonArray>
#include <QMimeDatabase>

namespace veltaro {

namespace {
// These columns appear both in filters and in inserted rows; one spelling keeps what is written
// findable by list.
const QString kOwnerType = QStringLiteral("owner_type");
const QString kOwnerId = QStringLiteral("owner_id");
const QString kSortOrder = QStringLiteral("sort_order");
const QString kStoragePath = QStringLiteral("storage_path");

// Keeps the order of the answer, so the sort order asked for in a query survives into the list.
QList<PhotoSheetItem> itemsOf(const QJsonArray& rows)
{
    QList<PhotoSheetItem> items;
    items.reserve(rows.size());
    for (const QJsonValue& row : rows)
        items.append(PhotoSheetItem::fromMap(row.toObject()));
    return items;
}

// The storage derives a photo's type from its key, as the hosted service does.
QString contentTypeFor(const QString& key)
{
    // Matched by extension alone: the key names an object in the bucket, not a local file whose
    // content could be read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(key, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}
} // namespace

QList<PhotoSheetItem> PhotoSheetService::list(const QString& ownerType, const QString& ownerId)
{
    // Ascending order matters beyond display: copyItems numbers its copies by their position in
    // this list.
    return itemsOf(Backend::client()
                       .from(itemsTable)
                       .select()
                       .eq(kOwnerType, ownerType)
                       .eq(kOwnerId, ownerId)
                       .order(kSortOrder, true)
                       .execute());
}

PhotoSheetItem PhotoSheetService::upload(const QString& ownerType, const QString& ownerId, const QString& fileName,
                                         const QByteArray& bytes, int sortOrder)
{
    auto& db = Backend::client();
    // The key is made once, before the uploads, because the object, its print copy, the public URL
    // and the row must all agree on it.
    const qint64 epochMs = Clock::instance().now().toMSecsSinceEpoch();
    const QString key = photoObjectKey(ownerType, ownerId, epochMs, sortOrder, fileName);
    const StorageBucket photos = db.storage().from(bucket);
    // The photo and its print copy go up together: the copy costs no round trip of its own.
    const QByteArray copy = printCopy(bytes);
    // Set only after the copy's upload has returned, so the cleanup below knows whether there is a
    // copy to take back. Both tasks hold references to these locals, so neither may outlive this
    // call.
    bool copied = false;
    try {
        runTogether({[&] { photos.upload(key, bytes, contentTypeFor(key), QStringLiteral("3600"), true); },
                     [&] {
                         // No print copy was made for these bytes; the photo still goes up alone.
                         if (copy.isEmpty())
                             return;
                         // Caught inside the task so that a failed copy does not count as a failed
                         // upload: only the photo's own failure should reach the outer handler.
                         try {
                             // printCopy may answer the bytes it was given. A PNG that comes back
                             // unchanged then keeps image/png; a copy with different bytes is
                             // declared as JPEG.
                             const QString type = copy == bytes ? contentTypeFor(key) : QStringLiteral("image/jpeg");
                             photos.upload(photoPrintCopyKey(key), copy, type, QStringLiteral("3600"), true);
                             copied = true;
                         } catch (...) {
                             // without its copy the photo prints from the original, only slower
                             qDebug().noquote() << QStringLiteral("PhotoSheetService.upload(print copy) 실패: ")
                                                       + errorText(std::current_exception());
                         }
                     }});
    } catch (...) {
        if (copied) {
            // A failed removal is swallowed here so that it cannot replace the error of the
            // photo's upload.
            try {
                photos.remove({photoPrintCopyKey(key)}); // no copy left without its photo
            } catch (...) {
            }
        }
        // The inner handler has ended by now, so this rethrows the upload's exception, not one
        // from the removal.
        throw;
    }
    // Written only once the photo is stored, so a reader who finds the row finds a URL with a
    // picture behind it.
    const QJsonObject row{
        {kOwnerType, ownerType},
        {kOwnerId, ownerId},
        {QStringLiteral("file_url"), photos.getPublicUrl(key)},
        {kStoragePath, key},
        {QStringLiteral("caption"), QString()},
        {kSortOrder, sortOrder},
    };
    // The inserted row is read back, so the item carries the id that later caption changes and
    // deletion need.
    return PhotoSheetItem::fromMap(db.from(itemsTable).insert(row).select().single());
}

std::optional<QString> PhotoSheetService::printCopyUrl(const PhotoSheetItem& item)
{
    if (!item.fileUrl || !item.storagePath || item.storagePath->isEmpty())
        return std::nullopt;
    // Only an object of this bucket has a copy: other stores' photos come through here too.
    const StorageBucket photos = Backend::client().storage().from(bucket);
    // The URL is rebuilt from the key and compared with the stored one. A photo from another store
    // has a key too, but its URL differs, and no copy is looked for.
    if (photos.getPublicUrl(*item.storagePath) != *item.fileUrl)
        return std::nullopt;
    // Built without asking whether the object exists, so the caller must be ready to fall back to
    // the original.
    return photos.getPublicUrl(photoPrintCopyKey(*item.storagePath));
}

// The item must have a storage path: it is dereferenced without a check, and deleteItem tests it
// first.
bool PhotoSheetService::objectSharedByOtherRows(const PhotoSheetItem& item)
{
    // One hit is enough to keep the object, hence the limit. The item's own row is excluded, so
    // the answer does not depend on whether it has been deleted yet.
    const QJsonArray others = Backend::client()
                                  .from(itemsTable)
                                  .select(QStringLiteral("id"))
                                  .eq(kStoragePath, *item.storagePath)
                                  .neq(QStringLiteral("id"), item.id)
                                  .limit(1)
                                  .execute();
    return !others.isEmpty();
}

void PhotoSheetService::deleteItem(const PhotoSheetItem& item)
{
    // The row goes first, and must go: a refused delete then leaves the photo whole, never a
    // row whose picture is gone; a file left behind by a failed removal is only an unused object.
    RowWrites::remove(itemsTable, item.id);
    if (item.storagePath && !item.storagePath->isEmpty()) {
        // Covers the lookup as well as the removal: when it is not known whether other rows use
        // the object, the object stays. With two rows on one key, deleting the first finds the
        // second and keeps the files; deleting the second finds none and removes photo and print
        // copy.
        try {
            // A copied work plan's rows point at the same object; it goes with the last row.
            if (!objectSharedByOtherRows(item))
                Backend::client().storage().from(bucket).remove(
                    {*item.storagePath, photoPrintCopyKey(*item.storagePath)});
        } catch (...) {
            qDebug().noquote() << QStringLiteral("PhotoSheetService.delete(storage) 실패: ")
                                      + errorText(std::current_exception());
        }
    }
}

void PhotoSheetService::updateCaption(const QString& itemId, const QString& caption)
{
    Backend::client()
        .from(itemsTable)
        .update({{QStringLiteral("caption"), caption}})
        .eq(QStringLiteral("id"), itemId)
        .execute();
}

PhotoSheetItem PhotoSheetService::addPhoto(const QString& ownerType, const QString& ownerId, const QString& fileName,
                                           const QByteArray& bytes, int sortOrder)
{
    const PhotoSheetItem item = upload(ownerType, ownerId, fileName, bytes, sortOrder);
    // Comes after the upload because the archive is rebuilt from what is stored; an upload that
    // throws skips it.
    StoredArchive::refreshSoon(StoredArchive::docTypeOfPhotoOwner(ownerType), ownerId);
    return item;
}

void PhotoSheetService::removePhoto(const QString& ownerType, const QString& ownerId, const PhotoSheetItem& item)
{
    deleteItem(item);
    StoredArchive::refreshSoon(StoredArchive::docTypeOfPhotoOwner(ownerType), ownerId);
}

void PhotoSheetService::changeCaption(const QString& ownerType, const QString& ownerId, const QString& itemId,
                                      const QString& caption)
{
    // The caption has to be stored before the refresh is asked for, or the archive could be
    // printed with the old one.
    updateCaption(itemId, caption);
    StoredArchive::refreshSoon(StoredArchive::docTypeOfPhotoOwner(ownerType), ownerId);
}

void PhotoSheetService::addCaptions(DocumentSave& save, const QList<PhotoCaptionWrite>& captions)
{
    // Only adds to the save; the caller's run() sends the captions along with the document.
    for (const PhotoCaptionWrite& write : captions)
        save.update(itemsTable, write.itemId, {{QStringLiteral("caption"), write.caption}});
}

QList<PhotoSheetItem> PhotoSheetService::copyItems(const QString& sourceOwnerId, const QString& targetOwnerId)
{
    const QList<PhotoSheetItem> source = list(PhotoOwnerType::workPlan, sourceOwnerId);
    // Nothing to copy, so no insert with an empty array is sent.
    if (source.isEmpty())
        return {};
    QJsonArray rows;
    // Position replaces the stored number: source photos at 0, 3 and 7 become 0, 1 and 2. A
    // missing URL or key is written as null, a missing caption as empty text.
    for (int i = 0; i < source.size(); ++i) {
        const PhotoSheetItem& item = source[i];
        rows.append(QJsonObject{
            {kOwnerType, PhotoOwnerType::workPlan},
            {kOwnerId, targetOwnerId},
            {QStringLiteral("file_url"), item.fileUrl ? QJsonValue(*item.fileUrl) : QJsonValue()},
            {kStoragePath, item.storagePath ? QJsonValue(*item.storagePath) : QJsonValue()},
            {QStringLiteral("caption"), item.caption.value_or(QString())},
            {kSortOrder, i},
        });
    }
    QList<PhotoSheetItem> copies;
    for (const QJsonValue& row : Backend::client().from(itemsTable).insert(rows).select().execute())
        copies.append(PhotoSheetItem::fromMap(row.toObject()));
    return copies;
}

QList<PhotoSheet> PhotoSheetService::listSheets(const std::optional<QString>& siteId)
{
    // The filters are applied to this object in place, which lets the site filter be added only
    // when a site is given.
    PostgrestQuery query = Backend::client().from(sheetsTable).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("sheet_date"), false);
    return recordsOf<PhotoSheet>(query.execute());
}

PhotoSheet PhotoSheetService::createSheet(const PhotoSheet& sheet, const QString& id)
{
    // Without an id the database answers the one it gave; with one, the row is created under the
    // caller's id.
    PhotoSheet created = PhotoSheet::fromMap(
        id.isEmpty() ? Backend::client().from(sheetsTable).insert(sheet.toInsert()).select().single()
                     : RowWrites::createUnder(sheetsTable, id, sheet.toInsert()));
    revision().bump();
    return created;
}

void PhotoSheetService::updateSheet(const QString& sheetId, const QJsonObject& values)
{
    // Throws when no row changed, so the revision moves only for a sheet that was really written.
    RowWrites::update(sheetsTable, sheetId, values);
    revision().bump();
}

void PhotoSheetService::softDeleteSheet(const QString& sheetId)
{
    RowWrites::softDelete(sheetsTable, sheetId);
    revision().bump();
}

void PhotoSheetService::saveSheet(const PhotoSheet& sheet, const QList<PhotoCaptionWrite>& captions,
                                  const std::function<QByteArray(const PhotoSheet&)>& build)
{
    // A missing site name or title is written as empty text and replaces the stored one.
    QJsonObject values{{QStringLiteral("site_name"), sheet.siteName.value_or(QString())},
                       {QStringLiteral("title"), sheet.title.value_or(QString())}};
    // Unlike the name and title, a missing date is left out of the update, so the stored date
    // stays.
    if (sheet.sheetDate)
        values.insert(QStringLiteral("sheet_date"), sheet.sheetDate->toString(QStringLiteral("yyyy-MM-dd")));
    // The sheet and its captions in one request: a caption that cannot be written fails the save.
    DocumentSave save;
    save.update(sheetsTable, sheet.id, values);
    addCaptions(save, captions);
    save.run();
    // Reached only when the whole request succeeded, and once however many captions went with it.
    // The background task below captures copies of the sheet and of `build`, since it may run
    // after this call has returned.
    revision().bump();
    // Archived once the save has answered: the editor need not wait for the photos' downloads.
    archiveInBackground([sheet, build] { return build ? build(sheet) : PhotoSheetPdf::buildBytes(sheet); },
                        archiveEntry(sheet));
}

ArchiveEntry PhotoSheetService::archiveEntry(const PhotoSheet& sheet)
{
    // A sheet without a date is filed under today's date, so a later rebuild of such a sheet can
    // carry another day.
    return {.docType = docType,
            .siteId = sheet.siteId.value_or(QString()),
            .siteName = sheet.siteName.value_or(QString()),
            .sourceDocId = sheet.id,
            .title = sheet.printedTitle(),
            .workDate = sheet.sheetDate.value_or(Clock::instance().today())};
}

RevisionCounter& PhotoSheetService::revision() { return RevisionCounter::shared<PhotoSheetService>(); }

} // namespace veltaro
