#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// One form a worker sent through a QR board (`qr_submissions`). The public web forms write
// them; this program lists, prints and soft-deletes them.
struct QrSubmission {
    static inline const QString table = QStringLiteral("qr_submissions");

    QString id;
    std::optional<QString> formKey;
    std::optional<QString> formTitle;
    std::optional<QString> writerName;
    QJsonObject payload;
    std::optional<QString> signatureUrl;
    // As stored, not moved into local time; none when it does not read as a time.
    std::optional<QDateTime> createdAt;

    // Throws json::RowFormatError without an id, or when site_id or qr_type is not text.
    static QrSubmission fromMap(const QJsonObject& row);

    // The payload's checklist answers: the objects of its "answers" list, in order.
    QList<QJsonObject> answers() const;
    // A field of one answer ("no", "group", "text", "result", "note") as text; "" when absent.
    static QString answerField(const QJsonObject& answer, const char* key);
    // A text of the payload ("content", "location"), or none when absent or empty.
    std::optional<QString> payloadText(const char* key) const;
    // The payload's "photos", each read as text.
    QStringList photos() const;
    // False only for the three registers; a submission without a form key is a checklist.
    bool isChecklist() const;
    // "위험요인", "개선대책", "건의" or "점검표".
    QString kindLabel() const;
};

} // namespace veltaro
