#include "models/cost/hazard_report.h"

#include <QJsonValue>

namespace veltaro {

namespace {

QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

} // namespace

HazardReport HazardReport::fromMap(const QJsonObject& row)
{
    HazardReport report;
    report.id = textOf(row.value(QStringLiteral("id")));
    report.content = textOf(row.value(QStringLiteral("content")));
    report.riskLevel = textOf(row.value(QStringLiteral("risk_level")));
    report.foundAt = textOf(row.value(QStringLiteral("found_at")));
    report.reporterName = textOf(row.value(QStringLiteral("reporter_name")));
    report.siteId = textOf(row.value(QStringLiteral("site_id")));
    report.reportPdfUrl = textOf(row.value(QStringLiteral("report_pdf_url")));
    report.reportUploadedAt = textOf(row.value(QStringLiteral("report_uploaded_at")));
    report.raReflectedAt = textOf(row.value(QStringLiteral("ra_reflected_at")));
    const QJsonValue site = row.value(QStringLiteral("sites"));
    if (site.isObject())
        report.siteName = textOf(site.toObject().value(QStringLiteral("name")));
    return report;
}

QString HazardReport::levelWord() const
{
    if (riskLevel == QLatin1String("high"))
        return QStringLiteral("상");
    if (riskLevel == QLatin1String("medium"))
        return QStringLiteral("중");
    if (riskLevel == QLatin1String("low"))
        return QStringLiteral("하");
    return QStringLiteral("?");
}

QDateTime HazardReport::uploadedLocal() const
{
    return localTimestamp(reportUploadedAt);
}

QDateTime localTimestamp(const QString& text)
{
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return at.isValid() ? at.toLocalTime() : QDateTime();
}

} // namespace veltaro
