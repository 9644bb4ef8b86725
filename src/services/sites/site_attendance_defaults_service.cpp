/*
 * Keeps the attendance defaults of a site: a staff count plus lists of companies and equipment.
 * Reading and saving are both keyed by site_id, so a save overwrites what the next read returns.
 */
#include "services/sites/site_attendance_defaults_service.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"

namespace veltaro {

namespace {
const QString attendanceDefaultsTable = QStringLiteral("site_attendance_defaults");
}

std::optional<SiteAttendanceDefaults> SiteAttendanceDefaultsService::get(const QString& siteId)
{
    const QJsonArray rows = Backend::client()
                                .from(attendanceDefaultsTable)
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("site_id"), siteId)
                                .limit(1)
                                .execute();
    // No row is reported as nullopt, which lets a caller tell a site without saved defaults from
    // one saved with a count of 0.
    if (rows.isEmpty())
        return std::nullopt;
    return SiteAttendanceDefaults::fromMap(rows.first().toObject());
}

void SiteAttendanceDefaultsService::save(const SiteAttendanceDefaults& defaults)
{
    const QJsonObject row{{QStringLiteral("site_id"), defaults.siteId},
                          {QStringLiteral("staff_count"), defaults.staffCount},
                          {QStringLiteral("companies"), SiteAttendanceDefaults::itemsToJson(defaults.companies)},
                          {QStringLiteral("equipment"), SiteAttendanceDefaults::itemsToJson(defaults.equipment)},
                          {QStringLiteral("updated_at"), Clock::instance().now().toString(Qt::ISODate)}};
    // Both lists are written whole, so an item missing from `defaults` disappears from the stored
    // row.
    Backend::client().from(attendanceDefaultsTable).upsert(row, QStringLiteral("site_id")).execute();
}

} // namespace veltaro
