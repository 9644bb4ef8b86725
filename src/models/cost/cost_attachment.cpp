/*
 * Reads the evidence files and photos attached to cost statements. Missing names, URLs and paths
 * become empty strings, whereas sizes, captions and dates stay unset, so a reader can tell an
 * unknown size from zero. Ids are required in both kinds of row.
 */
#include "models/cost/cost_attachment.h"

#include "models/kit/json_fields.h"

namespace veltaro {

namespace {
std::optional<QDateTime> timestamp(const QJsonObject& row, const char* key)
{
    json::requireTimestampUnlessBlank(row, key);
    // toString() is empty for null and for a missing key, so both read as absent, like blank text.
    const QString text = row.value(QLatin1String(key)).toString();
    if (text.isEmpty())
        return std::nullopt;
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString textOrEmpty(const QJsonObject& row, const char* key)
{
    return json::strictOptText(row, key).value_or(QString());
}
} // namespace

CostProof CostProof::fromJson(const QJsonObject& row)
{
    json::requiredText(row, "cost_id");
    CostProof proof;
    proof.id = json::requiredText(row, "id");
    proof.fileName = textOrEmpty(row, "file_name");
    proof.fileUrl = textOrEmpty(row, "file_url");
    proof.storagePath = textOrEmpty(row, "storage_path");
    // A fraction of a byte is cut by the cast.
    if (const std::optional<double> size = json::strictOptNumber(row, "file_size"))
        proof.fileSize = qint64(*size);
    return proof;
}

CostPhoto CostPhoto::fromJson(const QJsonObject& row)
{
    CostPhoto photo;
    photo.id = json::requiredText(row, "id");
    // Unlike a proof, a photo keeps the id of its statement.
    photo.costId = json::requiredText(row, "cost_id");
    photo.fileName = textOrEmpty(row, "file_name");
    photo.fileUrl = textOrEmpty(row, "file_url");
    photo.storagePath = textOrEmpty(row, "storage_path");
    photo.photoDate = timestamp(row, "photo_date");
    photo.caption = json::strictOptText(row, "caption");
    // Photos without a sort_order get 0 and tie with one another, so this number alone does not
    // settle their order.
    photo.sortOrder = json::strictOptWhole(row, "sort_order").value_or(0);
    photo.createdAt = timestamp(row, "created_at");
    return photo;
}

} // namespace veltaro
