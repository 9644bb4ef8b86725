/*
 * Registers two screens by name; setStyle names no screen, so each call belongs to the add that
 * follows and the order matters.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/home/desktop_forms_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerHomeScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::homePage);
    registry.add<DesktopHomeScreen>(QStringLiteral("DesktopHomeScreen"));
    registry.setStyle(StyleScope::core);
    registry.add<DesktopFormsScreen>(QStringLiteral("DesktopFormsScreen"));
}

} // namespace veltaro
