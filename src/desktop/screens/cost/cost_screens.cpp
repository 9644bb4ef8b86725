#include "desktop/screen_registry.h"
#include "desktop/screens/cost/action_report_screen.h"

namespace veltaro {

void registerCostScreens(ScreenRegistry& registry)
{
    registry.add<ActionReportScreen>(QStringLiteral("ActionReportScreen"));
}

} // namespace veltaro
