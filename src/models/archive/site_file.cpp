/*
 * Builds library posts from rows that carry their related rows nested inside: the site and the
 * category as objects, the attachments as an array. SiteFilePost::fromMap reads its own columns,
 * then takes the names and attachments from the nested values.
 */
#include "models/archive/site_file.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
std::optional<QString> embeddedName(const QJsonObject& row, const char* relation)
{
    const QJsonValue value = row.value(QLatin1String(relation));
    // A null or missing relation leaves the name unset.
    if (!value.isObject())
        return std::nullopt;
    return json::optText(value.toObject(), "name");
}

} // namespace

FileAttachment FileAttachment::fromMap(const QJsonObject& row)
{
    FileAttachment a;
    a.id = json::optText(row, "id").value_or(QString());
    a.fileName = json::text(row, "file_name");
    a.filePath = json::text(row, "file_path");
    const QJsonValue size = row.value(QStringLiteral("file_size"));
    // A size that is not a JSON number stays unset; a fraction is cut, so 2048.9 gives 2048.
    if (size.isDouble())
        a.fileSize = qint64(size.toDouble());
    return a;
}

FileCategory FileCategory::fromMap(const QJsonObject& row)
{
    // The values are matched by position, so they must follow the order in which the struct
    // declares its fields.
    return {json::optText(row, "id").value_or(QString()), json::text(row, "name")};
}

SiteFilePost SiteFilePost::fromMap(const QJsonObject& row)
{
    SiteFilePost p;
    p.id = json::optText(row, "id").value_or(QString());
    p.siteId = json::optText(row, "site_id");
    p.categoryId = json::optText(row, "category_id");
    p.title = json::text(row, "title");
    p.content = json::optText(row, "content");
    p.uploadedBy = json::optText(row, "uploaded_by");
    p.createdAt = json::lenientTimestamp(row, "created_at");
    p.siteName = embeddedName(row, "sites");
    p.categoryName = embeddedName(row, "file_categories");
    // toArray() is empty for a missing or non-array value, which gives a post without attachments.
    // An element that is not an object reads as an empty one and still adds an entry.
    for (const QJsonValue& attachment : row.value(QStringLiteral("site_file_attachments")).toArray())
        p.attachments.append(FileAttachment::fromMap(attachment.toObject()));
    return p;
}

} // namespace veltaro
