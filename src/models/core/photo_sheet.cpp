/*
 * Reads a photo sheet's row, builds the row that inserts one and picks the title to print. An id
 * is required on reading, whereas toInsert does not send one.
 */
#include "models/core/photo_sheet.h"

#include "models/core/json_fields.h"

#include <QDateTime>

namespace veltaro {

namespace {
// Present values must be text; text that is not an ISO date reads as none.
std::optional<QDate> lenientDate(const QJsonObject& row, const char* key)
{
    const std::optional<QString> text = json::strictOptText(row, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QDate date = QDate::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(*text, Qt::ISODateWithMs).date();
    // An unparsable timestamp yields an invalid date as well, so this single test covers both
    // attempts.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}
} // namespace

PhotoSheet PhotoSheet::fromMap(const QJsonObject& row)
{
    PhotoSheet sheet;
    sheet.id = json::requiredText(row, "id");
    sheet.siteId = json::optText(row, "site_id");
    sheet.siteName = json::optText(row, "site_name");
    sheet.title = json::optText(row, "title");
    sheet.sheetDate = lenientDate(row, "sheet_date");
    // The result is dropped; the call is there to reject a deleted_at that is not text.
    lenientDate(row, "deleted_at");
    return sheet;
}

QJsonObject PhotoSheet::toInsert() const
{
    // An unset name or title is sent as null, while an unset site_id or sheet_date below leaves
    // its key out.
    QJsonObject row{
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("title"), json::orNull(title)},
    };
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (sheetDate)
        row.insert(QStringLiteral("sheet_date"), sheetDate->toString(QStringLiteral("yyyy-MM-dd")));
    return row;
}

QString PhotoSheet::printedTitle() const
{
    const QString trimmed = title.value_or(QString()).trimmed();
    // Absent, empty and all-blank titles get the default; "  Gate 3 " prints as "Gate 3".
    return trimmed.isEmpty() ? defaultTitle : trimmed;
}

} // namespace veltaro
