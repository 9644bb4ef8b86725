/*
 * Maps route drawing rows and palette icon rows from JSON to structs, and a drawing back to an
 * insertable row. SiteRoute::fromMap only decodes the layout column to an object; turning that
 * into elements takes a further RouteLayout::read.
 */
#include "models/routes/site_route.h"

#include "models/kit/json_fields.h"
#include "models/routes/route_layout.h"

#include <QRegularExpression>

namespace veltaro {

namespace {
// A stored timestamp in local time; the server may send microseconds or a space for "T".
std::optional<QDateTime> timestamp(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    // Index 10 is the character right after yyyy-MM-dd; a bare date has none and is left alone.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // Cuts the fraction to the three digits that ISODateWithMs keeps, without rounding:
    // ".123987+09:00" becomes ".123+09:00", with the offset intact.
    text.replace(longFraction, QStringLiteral("\\1"));
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // Text without an offset is taken by Qt as local time already; one with "Z" or an offset is
    // converted, keeping the same instant.
    return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
}

} // namespace

SiteRoute SiteRoute::fromMap(const QJsonObject& row)
{
    SiteRoute route;
    route.id = json::text(row, "id");
    route.siteId = json::optText(row, "site_id");
    route.name = json::text(row, "name");
    route.baseImageUrl = json::optText(row, "base_image_url");
    route.baseImagePath = json::optText(row, "base_image_path");
    route.resultImageUrl = json::optText(row, "result_image_url");
    route.resultImagePath = json::optText(row, "result_image_path");
    route.layout = RouteLayout::decode(row.value(QStringLiteral("layout")));
    route.createdBy = json::optText(row, "created_by");
    route.createdAt = timestamp(row, "created_at");
    route.updatedAt = timestamp(row, "updated_at");
    return route;
}

QJsonObject SiteRoute::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("name"), name},
        {QStringLiteral("base_image_url"), json::orNull(baseImageUrl)},
        {QStringLiteral("base_image_path"), json::orNull(baseImagePath)},
        {QStringLiteral("result_image_url"), json::orNull(resultImageUrl)},
        {QStringLiteral("result_image_path"), json::orNull(resultImagePath)},
        {QStringLiteral("layout"), layout},
    };
    // These two keys are left out when unset, unlike the image columns above, which are always
    // sent.
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (createdBy)
        row.insert(QStringLiteral("created_by"), *createdBy);
    return row;
}

SiteRouteIcon SiteRouteIcon::fromMap(const QJsonObject& row)
{
    // Filled by position, so the order must follow the declaration; all three are strings, and a
    // swap would still compile.
    return {json::text(row, "id"), json::text(row, "name"), json::text(row, "url")};
}

} // namespace veltaro
