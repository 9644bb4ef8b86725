/*
 * Registers the sign-in screen under its class name; the style comes first because add stores the
 * style current at that moment.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/accounts/login_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerAccountsScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::signInPage);
    registry.add<LoginScreen>(QStringLiteral("LoginScreen"));
}

} // namespace veltaro
