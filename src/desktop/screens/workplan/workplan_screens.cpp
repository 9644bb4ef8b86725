#include "desktop/screen_registry.h"
#include "desktop/screens/workplan/work_plan_permit_tab.h"

namespace veltaro {

void registerWorkplanScreens(ScreenRegistry& registry)
{
    registry.add<WorkPlanPermitTab>(QStringLiteral("WorkPlanPermitTab"));
}

} // namespace veltaro
