/*
 * Converts an archived file between its doc_files row and a DocFile. Columns that are absent stay
 * unset on reading, and toJson then leaves their keys out instead of writing null or an empty
 * value.
 */
#include "models/archive/doc_file.h"

#include "models/kit/json_fields.h"

#include <cmath>

namespace veltaro {

DocFile DocFile::fromMap(const QJsonObject& row)
{
    DocFile f;
    f.id = json::optText(row, "id").value_or(QString());
    f.siteId = json::optText(row, "site_id");
    f.docType = json::text(row, "doc_type");
    f.folderId = json::optText(row, "folder_id");
    f.name = json::text(row, "name");
    f.ext = json::optText(row, "ext");
    f.url = json::optText(row, "url");
    f.path = json::optText(row, "path");
    const QJsonValue size = row.value(QStringLiteral("size_bytes"));
    // A size of another JSON type stays unset, not zero. The finite check must precede the cast,
    // which is undefined for infinity; a fraction is cut, so 1536.7 gives 1536.
    if (size.isDouble() && std::isfinite(size.toDouble()))
        f.sizeBytes = qint64(std::trunc(size.toDouble()));
    f.docDate = json::lenientDate(row, "doc_date");
    return f;
}

QJsonObject DocFile::toJson() const
{
    QJsonObject row{{QStringLiteral("doc_type"), docType}, {QStringLiteral("name"), name}};
    const auto put = [&row](const char* key, const std::optional<QString>& value) {
        if (value)
            row.insert(QLatin1String(key), *value);
    };
    put("site_id", siteId);
    put("folder_id", folderId);
    put("ext", ext);
    put("url", url);
    put("path", path);
    // The double holds whole sizes exactly up to 2^53 bytes.
    if (sizeBytes)
        row.insert(QStringLiteral("size_bytes"), double(*sizeBytes));
    if (docDate)
        row.insert(QStringLiteral("doc_date"), json::wireDate(*docDate));
    return row;
}

} // namespace veltaro
