#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// One card of a QR board (`qr_grid_items`): a fill-in item ("form") or files to read ("file").
struct QrGridItem {
    static inline const QString table = QStringLiteral("qr_grid_items");

    QString id;
    std::optional<QString> siteId;
    QString qrType = QStringLiteral("common");
    QString kind = QStringLiteral("file");
    QString title;
    std::optional<QString> formKey;
    std::optional<QString> fileUrl;
    QStringList fileUrls;
    int sortOrder = 0;

    // Throws json::RowFormatError without an id; every other column has its default.
    static QrGridItem fromMap(const QJsonObject& row);
    // Every column but file_urls, which a new row takes from the table's default.
    QJsonObject toInsert() const;

    bool isFile() const { return kind == QLatin1String("file"); }
    bool isForm() const { return kind == QLatin1String("form"); }
    // file_url first, then file_urls; blanks and repeats dropped.
    QStringList allFileUrls() const;
};

} // namespace veltaro
