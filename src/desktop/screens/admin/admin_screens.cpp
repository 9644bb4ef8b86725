/*
 * Registers the account management and system monitoring screens. Both take the admin style,
 * because add stores whichever style was set last before it.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/admin/system_monitor_screen.h"
#include "desktop/screens/admin/user_management_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerAdminScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::admin);
    registry.add<UserManagementScreen>(QStringLiteral("UserManagementScreen"));
    registry.add<SystemMonitorScreen>(QStringLiteral("SystemMonitorScreen"));
}

} // namespace veltaro
