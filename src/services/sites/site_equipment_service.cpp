/*
 * Lists, creates, changes and deletes the equipment entries of a site. The name, field list and
 * values are not columns of their own: creating and both updates pack them into the one specs
 * column through SiteEquipment::specsJson. Both updates go through updateRow, and the id that
 * create returns is what later updates and removals take.
 */
#include "services/sites/site_equipment_service.h"

#include "platform/backend/backend_client.h"
#include "platform/json/json_text.h"

namespace veltaro {

namespace {
const QString equipmentTable = QStringLiteral("site_equipments");

// Writes only the columns in `values` to the row with this id; the filter keeps the other entries
// out of the update.
void updateRow(const QString& id, const QJsonObject& values)
{
    Backend::client().from(equipmentTable).update(values).eq(QStringLiteral("id"), id).execute();
}
} // namespace

QList<SiteEquipment> SiteEquipmentService::listBySite(const QString& siteId)
{
    const QJsonArray rows = Backend::client()
                                .from(equipmentTable)
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("site_id"), siteId)
                                .order(QStringLiteral("updated_at"), false)
                                .execute();
    QList<SiteEquipment> entries;
    for (const QJsonValue& row : rows)
        entries.append(SiteEquipment::fromMap(row.toObject()));
    return entries;
}

QString SiteEquipmentService::create(const QString& siteId, const QString& equipType, const QString& equipLabel,
                                     const QString& name, const QStringList& fields,
                                     const QMap<QString, QString>& values)
{
    const QJsonObject row{{QStringLiteral("site_id"), siteId},
                          {QStringLiteral("equip_type"), equipType},
                          {QStringLiteral("equip_label"), equipLabel},
                          {QStringLiteral("specs"), SiteEquipment::specsJson(name, fields, values)}};
    // Asks for the id back with the insert, so no second query is needed to find the new row.
    const QJsonObject written =
        Backend::client().from(equipmentTable).insert(row).select(QStringLiteral("id")).single();
    // Handed on as text, the form update and remove expect.
    return json::valueText(written.value(QStringLiteral("id")));
}

void SiteEquipmentService::update(const QString& id, const QString& name, const QStringList& fields,
                                  const QMap<QString, QString>& values)
{
    // The specs are replaced as a whole, so the caller passes the full field list and not just
    // what changed. The type columns stay as they are.
    updateRow(id, {{QStringLiteral("specs"), SiteEquipment::specsJson(name, fields, values)}});
}

void SiteEquipmentService::updateWithType(const QString& id, const QString& equipType, const QString& equipLabel,
                                          const QString& name, const QStringList& fields,
                                          const QMap<QString, QString>& values)
{
    // Type, label and specs go in one request, so the entry is not left with a new type and the
    // old specs between two writes.
    updateRow(id, {{QStringLiteral("equip_type"), equipType},
                   {QStringLiteral("equip_label"), equipLabel},
                   {QStringLiteral("specs"), SiteEquipment::specsJson(name, fields, values)}});
}

void SiteEquipmentService::remove(const QString& id)
{
    Backend::client().from(equipmentTable).remove().eq(QStringLiteral("id"), id).execute();
}

} // namespace veltaro
