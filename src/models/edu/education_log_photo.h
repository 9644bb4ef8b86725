#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One photo of an education log: a row of education_log_photos and its object in edu-photos.
// The caption is "<yyyy-MM-dd or nothing>|<text>", as the photo sheets keep theirs.
struct EducationLogPhoto {
    static inline const QString table = QStringLiteral("education_log_photos");
    static inline const QString bucket = QStringLiteral("edu-photos");

    QString id;
    QString fileUrl;
    QString storagePath;
    std::optional<QString> caption;

    // Throws json::RowFormatError unless id, log_id, file_name, file_url and storage_path
    // are text, caption text or null and sort_order a number or absent.
    static EducationLogPhoto fromMap(const QJsonObject& row);

    bool operator==(const EducationLogPhoto&) const = default;
};

// The object key of an upload: "<log id>/<epoch ms>" and ".<ext>" when the file name has an
// extension; the extension is what follows the last "." with all but A-Z, a-z, 0-9 removed.
QString eduPhotoObjectKey(const QString& logId, qint64 epochMs, const QString& fileName);

} // namespace veltaro
