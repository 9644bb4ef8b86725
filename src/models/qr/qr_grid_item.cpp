/*
 * Maps a QR board card between its JSON row and QrGridItem, and merges its single file address
 * with its list into one set for readers.
 */
#include "models/qr/qr_grid_item.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

QrGridItem QrGridItem::fromMap(const QJsonObject& row)
{
    QrGridItem item;
    item.id = json::requiredText(row, "id");
    item.siteId = json::optText(row, "site_id");
    // The member's own initial value serves as the fallback, so the defaults for qr_type and kind
    // are stated only in the header.
    item.qrType = json::text(row, "qr_type", item.qrType);
    item.kind = json::text(row, "kind", item.kind);
    item.title = json::text(row, "title");
    item.formKey = json::optText(row, "form_key");
    item.fileUrl = json::optText(row, "file_url");
    for (const QJsonValue& url : json::array(row, "file_urls"))
        item.fileUrls << json::valueText(url);
    item.sortOrder = json::optWhole(row, "sort_order").value_or(0);
    return item;
}

QJsonObject QrGridItem::toInsert() const
{
    return {{QStringLiteral("site_id"), json::orNull(siteId)},
            {QStringLiteral("qr_type"), qrType},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("title"), title},
            {QStringLiteral("form_key"), json::orNull(formKey)},
            {QStringLiteral("file_url"), json::orNull(fileUrl)},
            {QStringLiteral("sort_order"), sortOrder}};
}

QStringList QrGridItem::allFileUrls() const
{
    QStringList urls;
    if (fileUrl && !fileUrl->isEmpty())
        urls << *fileUrl;
    // The list is searched before each append, which keeps first-seen order: file_url "a" with
    // file_urls "", "a", "b" gives "a", "b".
    for (const QString& url : fileUrls)
        if (!url.isEmpty() && !urls.contains(url))
            urls << url;
    return urls;
}

} // namespace veltaro
