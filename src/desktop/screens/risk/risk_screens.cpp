#include "desktop/screen_registry.h"
#include "desktop/screens/risk/ra_meeting_tab.h"

namespace veltaro {

void registerRiskScreens(ScreenRegistry& registry)
{
    registry.add<RaMeetingTab>(QStringLiteral("RaMeetingTab"));
}

} // namespace veltaro
