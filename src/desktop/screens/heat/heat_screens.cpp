/*
 * Registers the heat pages with the screen registry under string names, after setting their style
 * scope. The write screen needs a factory because its site, date and log come from the route
 * state; the other two are added by type alone.
 */
#include "desktop/desktop_routes.h"
#include "desktop/screen_registry.h"
#include "desktop/screens/heat/heat_index_list_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/heat/ppe_ledger_tab.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerHeatScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::heat);
    registry.add(QStringLiteral("HeatIndexWriteScreen"), [](const RouteState& state) -> QWidget* {
        const HeatIndexTarget target = heatIndexTarget(state);
        return new HeatIndexWriteScreen(target.site, target.date, target.log, state.host);
    });
    registry.add<HeatIndexListScreen>(QStringLiteral("HeatIndexListScreen"));
    registry.add<PpeLedgerTab>(QStringLiteral("PpeLedgerTab"));
}

} // namespace veltaro
