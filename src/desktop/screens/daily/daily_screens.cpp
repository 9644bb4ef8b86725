/*
 * Ties the daily screens to the names the registry knows them by, under the daily style scope. The
 * list screen and the check tab are registered by type alone, while the detail and write screens
 * need a factory that takes the id out of the route.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/daily/daily_check_tab.h"
#include "desktop/screens/daily/safety_work_log_detail_screen.h"
#include "desktop/screens/daily/safety_work_log_list_screen.h"
#include "desktop/screens/daily/safety_work_log_write_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerDailyScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::daily);
    registry.add<SafetyWorkLogListScreen>(QStringLiteral("SafetyWorkLogListScreen"));
    registry.add(QStringLiteral("SafetyWorkLogDetailScreen"), [](const RouteState& state) -> QWidget* {
        return new SafetyWorkLogDetailScreen(state.param(QStringLiteral("id")), state.host);
    });
    // "new" has no id; ":id/edit" opens that log.
    registry.add(QStringLiteral("SafetyWorkLogWriteScreen"), [](const RouteState& state) -> QWidget* {
        const QString id = state.param(QStringLiteral("id"));
        // An empty parameter turns into nullopt, so the editor never receives an empty string as
        // an id.
        return new SafetyWorkLogWriteScreen(id.isEmpty() ? std::nullopt : std::optional(id), state.host);
    });
    registry.add<DailyCheckTab>(QStringLiteral("DailyCheckTab"));
}

} // namespace veltaro
