/*
 * Reads photo rows strictly and builds the storage key under which a new photo is uploaded.
 */
#include "models/edu/education_log_photo.h"

#include "models/kit/json_fields.h"

#include <QRegularExpression>

namespace veltaro {

using namespace json;

EducationLogPhoto EducationLogPhoto::fromMap(const QJsonObject& row)
{
    EducationLogPhoto photo;
    photo.id = requiredText(row, "id");
    // log_id and file_name are required but not kept; a row without either fails.
    requiredText(row, "log_id");
    requiredText(row, "file_name");
    photo.fileUrl = requiredText(row, "file_url");
    photo.storagePath = requiredText(row, "storage_path");
    photo.caption = strictOptText(row, "caption");
    strictOptNumber(row, "sort_order");
    return photo;
}

QString eduPhotoObjectKey(const QString& logId, qint64 epochMs, const QString& fileName)
{
    QString key = logId + QLatin1Char('/') + QString::number(epochMs);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return key;
    static const QRegularExpression notAlnum(QStringLiteral("[^A-Za-z0-9]"));
    // Cleaning keeps the key to plain characters after the dot: log "7", time 1700000000000 and
    // "a.b.jp_g" give "7/1700000000000.jpg". If nothing survives, as with "a.사진", the dot is
    // dropped too.
    const QString extension = fileName.mid(dot + 1).remove(notAlnum);
    return extension.isEmpty() ? key : key + QLatin1Char('.') + extension;
}

} // namespace veltaro
