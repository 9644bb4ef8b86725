/*
 * Reads a site's attendance defaults, whose two list columns both go through parseItems, and turns
 * such lists back into JSON.
 */
#include "models/sites/site_attendance_defaults.h"

#include "models/kit/json_fields.h"

#include <QJsonDocument>

namespace veltaro {

AttItem AttItem::fromJson(const QJsonObject& item) { return {json::text(item, "name"), json::text(item, "count")}; }

QJsonObject AttItem::toJson() const { return {{QStringLiteral("name"), name}, {QStringLiteral("count"), count}}; }

SiteAttendanceDefaults SiteAttendanceDefaults::fromMap(const QJsonObject& row)
{
    // Filled in declaration order; swapping the two lists would still compile.
    return {json::text(row, "site_id"), json::text(row, "staff_count"),
            parseItems(row.value(QStringLiteral("companies"))), parseItems(row.value(QStringLiteral("equipment")))};
}

QList<AttItem> SiteAttendanceDefaults::parseItems(const QJsonValue& value)
{
    QJsonValue list = value;
    if (value.isString() && !value.toString().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        // Text that is not a JSON array becomes a null value, whose toArray() below is empty, so
        // bad text ends as an empty list.
        list = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
    }
    QList<AttItem> items;
    for (const QJsonValue& element : list.toArray())
        items.append(element.isObject() ? AttItem::fromJson(element.toObject()) : AttItem{});
    return items;
}

// The reverse of parseItems: it gives a real array, not JSON text.
QJsonArray SiteAttendanceDefaults::itemsToJson(const QList<AttItem>& items)
{
    QJsonArray array;
    for (const AttItem& item : items)
        array.append(item.toJson());
    return array;
}

} // namespace veltaro
