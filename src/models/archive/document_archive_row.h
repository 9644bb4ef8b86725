#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of document_archive as read back: the archived PDF of one source document.
struct DocumentArchiveRow {
    QString id;
    QString siteId;
    QString siteName;
    QString docType;
    QString title;
    QDateTime workDate; // 2000-01-01 00:00 local when missing or unreadable
    QString source;
    std::optional<QString> pdfUrl;
    std::optional<QString> pdfPath;
    QString sourceDocId;

    // Tolerant: every value is taken in its text form, missing ones become "".
    static DocumentArchiveRow fromMap(const QJsonObject& row);
};

} // namespace veltaro
