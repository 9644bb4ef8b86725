/*
 * Reads an archive row tolerantly, turning scalar values into text so that a numeric id works like
 * a textual one. Most fields go through textOf, which replaces a missing value with an empty
 * string; the PDF's URL and path use textForm directly and so keep absent apart from empty.
 */
#include "models/archive/document_archive_row.h"

#include "platform/json/json_text.h"

#include <QJsonValue>

namespace veltaro {

namespace {
std::optional<QString> textForm(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    // Null, arrays, objects and missing keys fail all three tests and count as absent.
    if (value.isString() || value.isDouble() || value.isBool())
        return json::valueText(value);
    return std::nullopt;
}

QString textOf(const QJsonObject& row, const char* key) { return textForm(row, key).value_or(QString()); }

QDateTime readWorkDate(const QString& text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (at.isValid())
        return at.toLocalTime();
    // Empty text fails both parses and ends here too, so workDate is a valid date even for a row
    // without one.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}
} // namespace

DocumentArchiveRow DocumentArchiveRow::fromMap(const QJsonObject& row)
{
    DocumentArchiveRow r;
    r.id = textOf(row, "id");
    r.siteId = textOf(row, "site_id");
    r.siteName = textOf(row, "site_name");
    r.docType = textOf(row, "doc_type");
    r.title = textOf(row, "title");
    r.workDate = readWorkDate(textOf(row, "work_date"));
    r.source = textOf(row, "source");
    r.pdfUrl = textForm(row, "pdf_url");
    r.pdfPath = textForm(row, "pdf_path");
    r.sourceDocId = textOf(row, "source_doc_id");
    return r;
}

} // namespace veltaro
