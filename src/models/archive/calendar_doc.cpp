/*
 * Reads one calendar row and derives from it the day, the identity key and the colour of the
 * document. Whether a row is usable hangs on doc_date, because the day and the key of a document
 * without a PDF are built from it.
 */
#include "models/archive/calendar_doc.h"

#include "models/kit/json_fields.h"

namespace veltaro {

namespace {
QDateTime strictDate(const QJsonObject& row)
{
    const QString text = json::requiredText(row, "doc_date");
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // A plain date becomes local midnight, so dayKey() returns the day that was stored.
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        throw json::RowFormatError("doc_date: " + text.toStdString());
    return at;
}
} // namespace

CalendarDoc CalendarDoc::fromMap(const QJsonObject& row)
{
    CalendarDoc doc;
    doc.docType = json::text(row, "doc_type");
    doc.docLabel = json::text(row, "doc_label");
    doc.docDate = strictDate(row);
    doc.title = json::text(row, "title");
    const QString url = json::text(row, "pdf_url");
    // An empty URL is left unset, so both ways of having no PDF look the same afterwards.
    if (!url.isEmpty())
        doc.pdfUrl = url;
    return doc;
}

QString CalendarDoc::dayKey() const { return docDate.date().toString(json::wireDateFormat); }

QString CalendarDoc::key() const
{
    // pdfUrl is dereferenced only after hasPdf() has confirmed it. Without a PDF, two documents of
    // the same type, day and title share one key.
    return hasPdf() ? docType + QLatin1Char('_') + *pdfUrl
                    : docType + QLatin1Char('_') + dayKey() + QLatin1Char('_') + title;
}

QColor CalendarDoc::color() const
{
    if (docType == QLatin1String("tbm"))
        return QColor(0x18, 0x5F, 0xA5);
    if (docType == QLatin1String("ra_meeting"))
        return QColor(0x7A, 0x4F, 0xB5);
    if (docType == QLatin1String("safety_work"))
        return QColor(0x3B, 0x6D, 0x11);
    if (docType == QLatin1String("heat_index"))
        return QColor(0xD8, 0x5A, 0x30);
    // Any other code, an empty one included, gets this colour.
    return QColor(0x30, 0x68, 0xF0);
}

} // namespace veltaro
