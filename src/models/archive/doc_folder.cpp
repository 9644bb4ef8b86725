/*
 * Reads one doc_folders row; a missing id becomes an empty string, while a missing parent_id stays
 * unset to mark the top level.
 */
#include "models/archive/doc_folder.h"

#include "models/kit/json_fields.h"

namespace veltaro {

DocFolder DocFolder::fromMap(const QJsonObject& row)
{
    DocFolder f;
    f.id = json::optText(row, "id").value_or(QString());
    f.siteId = json::optText(row, "site_id");
    f.docType = json::text(row, "doc_type");
    f.name = json::text(row, "name");
    f.parentId = json::optText(row, "parent_id");
    return f;
}

} // namespace veltaro
