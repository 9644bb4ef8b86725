#include "desktop/screen_registry.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"

namespace veltaro {

void registerTbmScreens(ScreenRegistry& registry)
{
    registry.add<RaTbmTab>(QStringLiteral("RaTbmTab"));
}

} // namespace veltaro
