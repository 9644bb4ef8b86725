/*
 * Maps a photo sheet between its JSON row and PhotoSheet, and picks the title to print.
 */
#include "models/photosheet/photo_sheet.h"

#include "models/kit/json_fields.h"

#include <QDateTime>

namespace veltaro {

PhotoSheet PhotoSheet::fromMap(const QJsonObject& row)
{
    PhotoSheet sheet;
    sheet.id = json::requiredText(row, "id");
    sheet.siteId = json::optText(row, "site_id");
    sheet.siteName = json::optText(row, "site_name");
    sheet.title = json::optText(row, "title");
    // Present values must be text; text that is not a date reads as none.
    sheet.sheetDate = json::lenientDate(row, "sheet_date", true);
    // The result is dropped on purpose: the call only rejects a row whose deleted_at is not text.
    json::lenientDate(row, "deleted_at", true);
    return sheet;
}

QJsonObject PhotoSheet::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("title"), json::orNull(title)},
    };
    // Without a site or date the key is left out, not sent as null like the two texts above.
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (sheetDate)
        row.insert(QStringLiteral("sheet_date"), json::wireDate(*sheetDate));
    return row;
}

QString PhotoSheet::printedTitle() const
{
    const QString trimmed = title.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? defaultTitle : trimmed;
}

} // namespace veltaro
