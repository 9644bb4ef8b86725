#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One hazard the worker app reported, with its uploaded confirmation PDF (a `hazards` row
// and the name of its embedded site). Absent or null texts read as "".
struct HazardReport {
    static inline const QString table = QStringLiteral("hazards");
    // The columns every read asks for.
    static inline const QString columns =
        QStringLiteral("id, content, risk_level, found_at, reporter_name, site_id, report_pdf_url, report_uploaded_at, "
                       "ra_reflected_at, sites(name)");

    QString id;
    QString content;
    QString riskLevel; // "high", "medium", "low" or anything else
    QString foundAt;
    QString reporterName;
    QString siteId;
    QString reportPdfUrl;
    QString reportUploadedAt;
    QString raReflectedAt;
    // The embedded site: none without the object, "" for its null name.
    std::optional<QString> siteName;

    static HazardReport fromMap(const QJsonObject& row);

    bool reflected() const { return !raReflectedAt.isEmpty(); }
    // The level's word: "상", "중", "하", or "?" for anything else.
    QString levelWord() const;
    // The upload time in local time; invalid when absent or unparsable.
    QDateTime uploadedLocal() const;

    bool operator==(const HazardReport&) const = default;
};

// A stored timestamp in local time ("2025-03-01T08:30:00+09:00", "...Z", or without a zone);
// invalid when it cannot be read.
QDateTime localTimestamp(const QString& text);

} // namespace veltaro
