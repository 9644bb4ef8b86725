/*
 * Converts a work plan's row to and from JSON and defines the text form of its date-times. fromMap
 * sends the dates through parseLocalDateTime and the sections through sectionsOf, and toInsert
 * writes the dates with localIsoDateTime. The written text has no offset, so it reads back as the
 * same local clock time.
 */
#include "models/workplan/work_plan.h"

#include "models/kit/json_fields.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace veltaro {

namespace {
std::optional<QDateTime> dateTimeOf(const QJsonObject& row, const char* key)
{
    const std::optional<QString> raw = json::optText(row, key);
    return raw ? parseLocalDateTime(*raw) : std::nullopt;
}

// The sections may arrive as an object or as text holding one. Text that does not parse to an
// object, like any other type, gives an empty object instead of failing the row.
QJsonObject sectionsOf(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString() || value.toString().isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// An unset date is written as an explicit null, so its key is present in every insert.
QJsonValue dateTimeValue(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(localIsoDateTime(*value)) : QJsonValue();
}
} // namespace

// Prints the value's own clock reading without converting it, so the caller must pass local time.
QString localIsoDateTime(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

std::optional<QDateTime> parseLocalDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Ten characters is the length of a bare date; other text of that length is refused, not tried
    // as a date-time. startOfDay gives the day's first valid moment, which is later than 00:00
    // where a clock change skips midnight.
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
    }
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with "Z" or an offset parses in that zone. Converting it keeps later output local:
    // 00:00Z becomes 09:00 in a zone nine hours ahead.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toLocalTime();
    return parsed;
}

WorkPlanLog WorkPlanLog::fromMap(const QJsonObject& row)
{
    WorkPlanLog log;
    log.id = json::text(row, "id");
    log.siteId = json::text(row, "site_id");
    log.siteName = json::optText(row, "site_name");
    log.planType = json::text(row, "plan_type");
    log.typeCategory = json::optText(row, "type_category");
    log.typeLabel = json::optText(row, "type_label");
    log.writeDate = dateTimeOf(row, "write_date");
    log.consultDate = dateTimeOf(row, "consult_date");
    log.workName = json::optText(row, "work_name");
    log.workPeriod = json::optText(row, "work_period");
    log.workPlace = json::optText(row, "work_place");
    log.workCompany = json::optText(row, "work_company");
    log.sections = sectionsOf(row.value(QStringLiteral("sections")));
    return log;
}

QJsonObject WorkPlanLog::toInsert() const
{
    return {
        {QStringLiteral("site_id"), siteId},
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("plan_type"), planType},
        {QStringLiteral("type_category"), json::orNull(typeCategory)},
        {QStringLiteral("type_label"), json::orNull(typeLabel)},
        {QStringLiteral("write_date"), dateTimeValue(writeDate)},
        {QStringLiteral("consult_date"), dateTimeValue(consultDate)},
        {QStringLiteral("work_name"), json::orNull(workName)},
        {QStringLiteral("work_period"), json::orNull(workPeriod)},
        {QStringLiteral("work_place"), json::orNull(workPlace)},
        {QStringLiteral("work_company"), json::orNull(workCompany)},
        {QStringLiteral("sections"), sections},
    };
}

} // namespace veltaro
