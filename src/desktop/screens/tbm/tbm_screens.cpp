/*
 * Registers the RA/TBM and safety council tabs under their string keys, after setting the tbm
 * style scope on the registry.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/safety_council_tab.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerTbmScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::tbm);
    registry.add<RaTbmTab>(QStringLiteral("RaTbmTab"));
    registry.add<SafetyCouncilTab>(QStringLiteral("SafetyCouncilTab"));
}

} // namespace veltaro
