#pragma once

#include "models/sites/site_attendance_defaults.h"

#include <optional>

namespace veltaro {

// Reads and writes of `site_attendance_defaults`, one row per site; failures reach the caller.
class SiteAttendanceDefaultsService {
public:
    static std::optional<SiteAttendanceDefaults> get(const QString& siteId);
    // Upsert on site_id: the site's row is overwritten in these columns, or created.
    static void save(const SiteAttendanceDefaults& defaults);
};

} // namespace veltaro
