/*
 * Reads a hazard report from a JSON row into text fields and derives from them the one-character
 * risk word and the upload time in local time. Timestamps stay as text in the report and are
 * parsed only when asked for.
 */
#include "models/cost/hazard_report.h"

#include "platform/json/json_text.h"

#include <QJsonValue>

namespace veltaro {

HazardReport HazardReport::fromMap(const QJsonObject& row)
{
    HazardReport report;
    report.id = json::valueText(row.value(QStringLiteral("id")));
    report.content = json::valueText(row.value(QStringLiteral("content")));
    report.riskLevel = json::valueText(row.value(QStringLiteral("risk_level")));
    report.foundAt = json::valueText(row.value(QStringLiteral("found_at")));
    report.reporterName = json::valueText(row.value(QStringLiteral("reporter_name")));
    report.siteId = json::valueText(row.value(QStringLiteral("site_id")));
    report.reportPdfUrl = json::valueText(row.value(QStringLiteral("report_pdf_url")));
    report.reportUploadedAt = json::valueText(row.value(QStringLiteral("report_uploaded_at")));
    report.raReflectedAt = json::valueText(row.value(QStringLiteral("ra_reflected_at")));
    // The site's name comes from a nested object; when that is null or absent, siteName keeps its
    // initial value.
    const QJsonValue site = row.value(QStringLiteral("sites"));
    if (site.isObject())
        report.siteName = json::valueText(site.toObject().value(QStringLiteral("name")));
    return report;
}

QString HazardReport::levelWord() const
{
    // The match is exact and minds case, so "High" ends up as "?".
    if (riskLevel == QLatin1String("high"))
        return QStringLiteral("상");
    if (riskLevel == QLatin1String("medium"))
        return QStringLiteral("중");
    if (riskLevel == QLatin1String("low"))
        return QStringLiteral("하");
    return QStringLiteral("?");
}

QDateTime HazardReport::uploadedLocal() const { return localTimestamp(reportUploadedAt); }

QDateTime localTimestamp(const QString& text)
{
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // A time with an offset is shifted to the local zone: midnight marked "Z" reads 09:00 at
    // UTC+9. A text without one already counts as local. Unreadable text gives an invalid
    // QDateTime.
    return at.isValid() ? at.toLocalTime() : QDateTime();
}

} // namespace veltaro
