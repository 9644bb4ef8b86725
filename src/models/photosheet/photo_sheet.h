#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One standalone photo sheet ("사진대지"): a row of photo_sheets. Its photos are the
// attachments of owner type "independent" whose owner id is the sheet's id.
struct PhotoSheet {
    static inline const QString defaultTitle = QStringLiteral("사진대지");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QString> title;
    std::optional<QDate> sheetDate;

    // Throws json::RowFormatError without an id, or when sheet_date / deleted_at are not text.
    // A sheet_date that is not a date reads as none.
    static PhotoSheet fromMap(const QJsonObject& row);
    // The columns of a new row; never the id.
    QJsonObject toInsert() const;

    // The title trimmed, or "사진대지" when there is none.
    QString printedTitle() const;

    bool operator==(const PhotoSheet&) const = default;
};

} // namespace veltaro
