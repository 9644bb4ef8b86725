#pragma once

#include "models/photosheet/photo_sheet.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace veltaro {

struct ArchiveEntry;
class DocumentSave;
struct PhotoCaptionWrite;
struct PhotoSheetItem;
class RevisionCounter;

// Photo attachments of any owner record (table photo_sheet_items, bucket photo-sheets)
// and the standalone photo sheets (table photo_sheets). Blocking and thread-safe:
// screens run these through runAsync. Backend failures are thrown.
class PhotoSheetService {
public:
    static inline const QString bucket = QStringLiteral("photo-sheets");
    static inline const QString itemsTable = QStringLiteral("photo_sheet_items");
    static inline const QString sheetsTable = QStringLiteral("photo_sheets");
    static inline const QString docType = QStringLiteral("사진대지");

    // The owner's attachments by ascending sort_order.
    static QList<PhotoSheetItem> list(const QString& ownerType, const QString& ownerId);
    // Stores the photo under a fresh key and its print copy (printCopy) beside it, then
    // inserts its row with an empty caption.
    // A failed insert leaves the stored objects behind; a failed copy only goes to the log.
    static PhotoSheetItem upload(const QString& ownerType, const QString& ownerId, const QString& fileName,
                                 const QByteArray& bytes, int sortOrder);
    // Where the print copy of the row's photo would be: only for a photo of this bucket.
    static std::optional<QString> printCopyUrl(const PhotoSheetItem& item);
    // Removes the row, and its object (with its print copy) unless another row (a copy)
    // still uses that object.
    // Only a failed row deletion is thrown.
    static void deleteItem(const PhotoSheetItem& item);
    static void updateCaption(const QString& itemId, const QString& caption);
    // What the photo panel does on an owner document's photos, one call per action: the write
    // above, then the owner archived again from what is stored when it is a saved document
    // (StoredArchive::refreshSoon; its failure is owed and retried, never the write's).
    static PhotoSheetItem addPhoto(const QString& ownerType, const QString& ownerId, const QString& fileName,
                                   const QByteArray& bytes, int sortOrder);
    static void removePhoto(const QString& ownerType, const QString& ownerId, const PhotoSheetItem& item);
    static void changeCaption(const QString& ownerType, const QString& ownerId, const QString& itemId,
                              const QString& caption);
    // Adds the caption writes to a document's save, so they go with it in its one request.
    static void addCaptions(DocumentSave& save, const QList<PhotoCaptionWrite>& captions);
    // Copies a work plan's attachment rows to another plan in one insert; the copies share
    // the stored objects and are numbered from 0 in list order. Answers the rows made.
    static QList<PhotoSheetItem> copyItems(const QString& sourceOwnerId, const QString& targetOwnerId);

    // Sheets whose deleted_at is null (of one site when given), newest sheet_date first.
    static QList<PhotoSheet> listSheets(const std::optional<QString>& siteId = std::nullopt);
    // `id`, when given, is made before sending (RowWrites::createUnder).
    static PhotoSheet createSheet(const PhotoSheet& sheet, const QString& id = {});
    // Both throw noRowChangedMessage when the sheet is gone or hidden.
    static void updateSheet(const QString& sheetId, const QJsonObject& values);
    static void softDeleteSheet(const QString& sheetId);
    // The sheet editor's "저장": the sheet's site name, title and (when set) date written, the
    // captions written, then the sheet archived in the background as `build` prints it
    // (PhotoSheetPdf::buildBytes without one; it must outlive the call). Archiving never fails
    // the save.
    static void saveSheet(const PhotoSheet& sheet, const QList<PhotoCaptionWrite>& captions,
                          const std::function<QByteArray(const PhotoSheet&)>& build = {});
    // A sheet's archive entry, as its save and the archive's rebuild file it.
    static ArchiveEntry archiveEntry(const PhotoSheet& sheet);
    // Raised after every sheet written or deleted.
    static RevisionCounter& revision();

private:
    static bool objectSharedByOtherRows(const PhotoSheetItem& item);
};

} // namespace veltaro
