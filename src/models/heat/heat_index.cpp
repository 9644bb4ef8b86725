/*
 * Grades a felt temperature into a heat level, picks the highest of several levels, and maps heat
 * index logs and their measurements to and from JSON. A log is read leniently, with its columns
 * listed by hand in both directions. Measurements are read strictly, and one column list in rows()
 * serves both reading and writing.
 */
#include "models/heat/heat_index.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

namespace veltaro {

QString HeatLevel::of(double feelsLike)
{
    // Tested from the highest threshold down, with the first match winning, so the order matters:
    // with 31 tested first, 36 would come out as caution. The bounds are inclusive: 33.0 is a
    // warning, 32.9 a caution and 30.9 is interest.
    if (feelsLike >= 35)
        return danger;
    if (feelsLike >= 33)
        return warning;
    if (feelsLike >= 31)
        return caution;
    return interest;
}

std::optional<QString> HeatLevel::highest(const QList<std::optional<QString>>& levels)
{
    // A level's position in ranked is its rank, so that list has to run from lowest to highest. A
    // word not found there gives -1 and can't raise the result; an empty list or one of unknown
    // words returns none.
    qsizetype best = -1;
    for (const std::optional<QString>& level : levels)
        best = std::max(best, ranked.indexOf(level.value_or(QString())));
    return best < 0 ? std::nullopt : std::optional<QString>(ranked.at(best));
}

HeatIndexLog HeatIndexLog::fromMap(const QJsonObject& row)
{
    HeatIndexLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.logDate = json::lenientDate(row, "log_date");
    log.measurer = json::optText(row, "measurer");
    log.weather = json::optText(row, "weather");
    log.etcActions = json::optText(row, "etc_actions");
    log.pdfUrl = json::optText(row, "pdf_url");
    // An unreadable or missing time leaves the field unset instead of holding an invalid
    // QDateTime, so toJson omits the column and does not write an empty text.
    const QDateTime uploaded = QDateTime::fromString(json::text(row, "pdf_uploaded_at"), Qt::ISODateWithMs);
    if (uploaded.isValid())
        log.pdfUploadedAt = uploaded;
    log.createdBy = json::optText(row, "created_by");
    return log;
}

QJsonObject HeatIndexLog::toJson() const
{
    QJsonObject out;
    // Unset site, date, PDF and creator values are left out, while measurer, weather and
    // etc_actions go out as null. Used as an update, this map clears those three but leaves the
    // omitted columns as they are.
    if (siteId)
        out.insert(QStringLiteral("site_id"), *siteId);
    if (logDate)
        out.insert(QStringLiteral("log_date"), json::wireDate(*logDate));
    out.insert(QStringLiteral("measurer"), json::orNull(measurer));
    out.insert(QStringLiteral("weather"), json::orNull(weather));
    out.insert(QStringLiteral("etc_actions"), json::orNull(etcActions));
    if (pdfUrl)
        out.insert(QStringLiteral("pdf_url"), *pdfUrl);
    if (pdfUploadedAt)
        out.insert(QStringLiteral("pdf_uploaded_at"), pdfUploadedAt->toString(Qt::ISODateWithMs));
    if (createdBy)
        out.insert(QStringLiteral("created_by"), *createdBy);
    return out;
}

const ChildRowSpec<HeatIndexMeasurement>& HeatIndexMeasurement::rows()
{
    using C = ChildRowSpec<HeatIndexMeasurement>;
    using M = HeatIndexMeasurement;
    // A column added here takes part in both fromMap and toJson. Reading is strict, unlike the
    // log's own fromMap.
    static const C spec{
        table,
        RowReading::strict,
        {C::id(&M::id), C::parent("log_id", &M::logId), C::order(&M::sortOrder), C::text("measured_at", &M::measuredAt),
         C::text("location", &M::location), C::real("temperature", &M::temperature), C::real("humidity", &M::humidity),
         C::real("feels_like", &M::feelsLike), C::text("level", &M::level), C::text("action", &M::action),
         C::text("signature_url", &M::signatureUrl), C::text("capture_url", &M::captureUrl)}};
    return spec;
}

HeatIndexMeasurement HeatIndexMeasurement::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject HeatIndexMeasurement::toJson() const { return rows().insertMap(*this); }

} // namespace veltaro
