#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One photo attached to one owner record: a row of photo_sheet_items and its stored object.
struct PhotoSheetItem {
    QString id;
    std::optional<QString> fileUrl;
    std::optional<QString> storagePath;
    std::optional<QString> caption;

    // Throws json::RowFormatError without an id, without text owner_type / owner_id,
    // or with a sort_order that is not a number.
    static PhotoSheetItem fromMap(const QJsonObject& row);

    bool operator==(const PhotoSheetItem&) const = default;
};

// The key of an uploaded photo in bucket photo-sheets:
// "<owner type>/<owner id>/<epoch ms>_<sort order>.<extension>".
QString photoObjectKey(const QString& ownerType, const QString& ownerId, qint64 epochMs, int sortOrder,
                       const QString& fileName);
// The key of a photo's print copy (the original's key and ".print.jpg"), stored beside it at
// upload; it goes with the original.
QString photoPrintCopyKey(const QString& objectKey);
// The text after the last "." of a file name, letter case kept; "jpg" without a ".".
QString photoExtension(const QString& fileName);

// A caption is stored as "<yyyy-MM-dd or nothing>|<text>"; captions of other clients may
// lack the bar and are then text only.
struct EditableCaption {
    std::optional<QDate> date;
    QString text;

    bool operator==(const EditableCaption&) const = default;
};
EditableCaption readCaptionForEditing(const std::optional<QString>& caption);
// The line printed under a photo: date and text trimmed, the non-empty ones joined by a blank.
QString captionLineForPrinting(const std::optional<QString>& caption);
QString writeCaption(const std::optional<QDate>& date, const QString& text);
// What the panel's preview shows under a photo: date and text, blanks dropped, one blank between.
QString displayCaption(const std::optional<QDate>& date, const QString& text);

} // namespace veltaro
