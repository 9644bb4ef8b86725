#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace veltaro {

// A worker's heat-illness self-checklist ("온열질환 자가점검표"), a row of checklist_records
// written by the worker app. Only the capture is ever changed here (cleared).
struct ChecklistRecord {
    static inline const QString table = QStringLiteral("checklist_records");
    static inline const QString heatIllness = QStringLiteral("heat_illness");

    std::optional<QString> id;
    QString siteId;
    std::optional<QString> authorId;
    QString authorName; // "" when absent or null
    QString templateKey;
    QString category;
    QString title;
    QDate checkDate;
    QMap<QString, QString> answers;
    std::optional<int> heatYesCount;
    std::optional<QString> heatLevel;
    std::optional<QString> signatureUrl;
    std::optional<QString> captureUrl;
    std::optional<QString> pdfUrl;

    // Strict: site_id, template_key, category and title are required text; check_date must
    // be a date; answers an object (its values as text) or absent; heat_yes_count a whole
    // number; created_at, when present, a timestamp; any value of another type fails the row
    // with json::RowFormatError.
    static ChecklistRecord fromMap(const QJsonObject& row);

    // The trimmed author and heat level, the empty ones left out, joined by " · ".
    QString label() const;
};

} // namespace veltaro
