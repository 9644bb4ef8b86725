#include "models/workplan/work_permit.h"

#include "models/core/json_fields.h"
#include "models/workplan/work_plan.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

namespace {
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}
} // namespace

WorkPermitLog WorkPermitLog::fromMap(const QJsonObject& row)
{
    WorkPermitLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.siteName = json::optText(row, "site_name");
    log.permitDate = json::lenientDate(row, "permit_date");
    log.writeDate = json::lenientDate(row, "write_date");
    log.workName = json::optText(row, "work_name");
    log.workPeriod = json::optText(row, "work_period");
    log.workLocation = json::optText(row, "work_location");
    log.workCompany = json::optText(row, "work_company");
    for (const QJsonValue& type : json::array(row, "work_types"))
        log.workTypes.append(textOf(type));
    log.signatures = json::object(row, "signatures");
    return log;
}

QJsonObject WorkPermitLog::toInsert() const
{
    QJsonObject row;
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    row.insert(QStringLiteral("site_name"), json::orNull(siteName));
    if (permitDate)
        row.insert(QStringLiteral("permit_date"), json::wireDate(*permitDate));
    if (writeDate)
        row.insert(QStringLiteral("write_date"), json::wireDate(*writeDate));
    row.insert(QStringLiteral("work_name"), json::orNull(workName));
    row.insert(QStringLiteral("work_period"), json::orNull(workPeriod));
    row.insert(QStringLiteral("work_location"), json::orNull(workLocation));
    row.insert(QStringLiteral("work_company"), json::orNull(workCompany));
    row.insert(QStringLiteral("work_types"), QJsonArray::fromStringList(workTypes));
    row.insert(QStringLiteral("signatures"), signatures);
    return row;
}

} // namespace veltaro
