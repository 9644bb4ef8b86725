#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of the document_calendar view: a written document on its day.
struct CalendarDoc {
    QString docType;  // the type's code ("tbm", "ra_meeting", ...)
    QString docLabel; // the type's name as shown
    QDateTime docDate;
    QString title;
    std::optional<QString> pdfUrl;

    // Throws json::RowFormatError when doc_date is missing or not an ISO-8601 date.
    static CalendarDoc fromMap(const QJsonObject& row);

    // "2025-03-07"
    QString dayKey() const;
    bool hasPdf() const { return pdfUrl && !pdfUrl->isEmpty(); }
    // How the screen tells documents apart: the code and the PDF's URL, or for a
    // document without a PDF the code, the day and the title.
    QString key() const;
    // The colour of the type's chip, bar and label.
    QColor color() const;
};

} // namespace veltaro
