#pragma once

#include "models/qr/qr_grid_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class RevisionCounter;

// The cards of the QR boards (`qr_grid_items`) and their files (public bucket "qr-files").
// Blocking; errors of the backend reach the caller unchanged.
class QrGridService {
public:
    static inline const QString bucket = QStringLiteral("qr-files");

    // The board's live cards, larger sort_order first, then newest first.
    static QList<QrGridItem> list(const QString& siteId, const QString& boardKey);
    // One above the board's largest sort_order; 0 on an empty board.
    static int _nextSort(const QString& siteId, const QString& boardKey);
    // Inserts the card (a sort order of 0 places it first) and answers its id.
    static QString add(const QrGridItem& item);
    // A new card on the board with the card's single file_url, never its file_urls.
    static QString copyTo(const QrGridItem& item, const QString& boardKey);
    // These three throw noRowChangedMessage when no row changed.
    static void moveTo(const QString& id, const QString& boardKey);
    static void setSort(const QString& id, int sortOrder);
    static void softDelete(const QString& id);
    // Exchanges the two cards' sort orders as they were read.
    static void swapSort(const QrGridItem& a, const QrGridItem& b);
    // A title that reached no row is only logged.
    static void updateTitle(const QString& id, const QString& title);
    static void addFileToItem(const QString& id, const QString& url);
    // Also clears file_url when it is the URL; the stored object stays.
    static void removeFileFromItem(const QString& id, const QString& url);
    // Stores the file under "doc/<ms>__<base64url of the name>.<ext>" and answers its public URL.
    // A file named as a picture must pass the image intake (requireDecodableImage).
    static QString uploadFile(const QByteArray& bytes, const QString& fileName);
    static QString objectKey(const QString& fileName, qint64 epochMs);
    // The name a file was uploaded under, from its URL; nothing when it cannot be read.
    static std::optional<QString> fileNameFromUrl(const QString& url);

    static RevisionCounter& revision();
};

} // namespace veltaro
