/*
 * Registers the core screens by name, with a style scope set ahead of the screens it is meant for.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/core/desktop_forms_screen.h"
#include "desktop/screens/core/desktop_home_screen.h"
#include "desktop/screens/core/login_screen.h"
#include "desktop/screens/core/photo_sheet_tab.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerCoreScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::signInPage);
    registry.add<LoginScreen>(QStringLiteral("LoginScreen"));
    registry.setStyle(StyleScope::homePage);
    registry.add<DesktopHomeScreen>(QStringLiteral("DesktopHomeScreen"));
    // The two screens below share this scope, so moving either above this line would change its
    // style.
    registry.setStyle(StyleScope::core);
    registry.add<DesktopFormsScreen>(QStringLiteral("DesktopFormsScreen"));
    registry.add<PhotoSheetTab>(QStringLiteral("PhotoSheetTab"));
}

} // namespace veltaro
