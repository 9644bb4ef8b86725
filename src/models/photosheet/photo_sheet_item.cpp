/*
 * Reads photo rows, builds the storage keys of their files and converts captions between stored
 * and shown form. A caption is one string whose first bar separates date from text, and both
 * caption readers split it there. writeCaption produces that form for readCaptionForEditing to
 * take apart again.
 */
#include "models/photosheet/photo_sheet_item.h"

#include "models/kit/json_fields.h"

#include <QStringList>

namespace veltaro {

namespace {
const QChar bar = QLatin1Char('|');

void requireTextValue(const QJsonObject& row, const char* key)
{
    if (!row.value(QLatin1String(key)).isString())
        throw json::RowFormatError(QStringLiteral("%1: 문자열이 아닙니다").arg(QLatin1String(key)).toStdString());
}

// Tries a plain date first, then a full date-time of which only the date is kept; empty or
// unreadable text gives none.
std::optional<QDate> readIsoDate(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    if (!date.isValid())
        return std::nullopt;
    return date;
}
} // namespace

PhotoSheetItem PhotoSheetItem::fromMap(const QJsonObject& row)
{
    PhotoSheetItem item;
    item.id = json::requiredText(row, "id");
    // The owner columns and sort_order are checked but not kept, because PhotoSheetItem has no
    // fields for them.
    requireTextValue(row, "owner_type");
    requireTextValue(row, "owner_id");
    json::strictOptNumber(row, "sort_order");
    item.fileUrl = json::strictOptText(row, "file_url");
    item.storagePath = json::strictOptText(row, "storage_path");
    item.caption = json::strictOptText(row, "caption");
    return item;
}

QString photoExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("jpg") : fileName.mid(dot + 1);
}

QString photoObjectKey(const QString& ownerType, const QString& ownerId, qint64 epochMs, int sortOrder,
                       const QString& fileName)
{
    // One arg call fills all places in a single pass, so a "%1" inside an id is not replaced
    // again. Owner "tbm", id "7", time 1000, order 2 and "a.png" give "tbm/7/1000_2.png".
    return QStringLiteral("%1/%2/%3_%4.%5")
        .arg(ownerType, ownerId, QString::number(epochMs), QString::number(sortOrder), photoExtension(fileName));
}

QString photoPrintCopyKey(const QString& objectKey) { return objectKey + QStringLiteral(".print.jpg"); }

EditableCaption readCaptionForEditing(const std::optional<QString>& caption)
{
    if (!caption || caption->isEmpty())
        return {};
    if (!caption->contains(bar))
        return {std::nullopt, *caption};
    // Only the first piece is the date; the rest is rejoined so bars in the text survive.
    // "2024-05-01|a|b" gives that date and "a|b".
    QStringList parts = caption->split(bar);
    const QString datePart = parts.takeFirst().trimmed();
    return {readIsoDate(datePart), parts.join(bar)};
}

QString captionLineForPrinting(const std::optional<QString>& caption)
{
    if (!caption || caption->isEmpty())
        return {};
    if (!caption->contains(bar))
        return *caption;
    QStringList parts = caption->split(bar);
    // Unlike the editing reader, this keeps the first piece as written, so "foo|bar" prints as
    // "foo bar".
    const QString datePart = parts.takeFirst().trimmed();
    const QString textPart = parts.join(bar).trimmed();
    QStringList line;
    for (const QString& piece : {datePart, textPart})
        if (!piece.isEmpty())
            line << piece;
    return line.join(QLatin1Char(' '));
}

QString writeCaption(const std::optional<QDate>& date, const QString& text)
{
    // The bar is written even without a date; otherwise a text holding its own bar would lose its
    // first part to the date.
    return (date ? json::wireDate(*date) : QString()) + bar + text;
}

QString displayCaption(const std::optional<QDate>& date, const QString& text)
{
    QStringList shown;
    if (date)
        shown << date->toString(QStringLiteral("yyyy-MM-dd"));
    if (!text.trimmed().isEmpty())
        shown << text;
    return shown.join(QLatin1Char(' '));
}

} // namespace veltaro
