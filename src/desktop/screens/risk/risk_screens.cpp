/*
 * Adds the risk screen and its tabs to the screen registry by name, so RiskAssessmentScreen can
 * make a tab from a string without knowing its class.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/risk/ra_initial_tab.h"
#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/risk/ra_meeting_tab.h"
#include "desktop/screens/risk/ra_regular_tab.h"
#include "desktop/screens/risk/ra_susi_tab.h"
#include "desktop/screens/risk/ra_work_type_tab.h"
#include "desktop/screens/risk/risk_assessment_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerRiskScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::risk);
    registry.add<RiskAssessmentScreen>(QStringLiteral("RiskAssessmentScreen"));
    // The tabs of RiskAssessmentScreen, by the names it asks for.
    registry.add<RaInitialTab>(QStringLiteral("RaInitialTab"));
    registry.add<RaLibraryTab>(QStringLiteral("RaLibraryTab"));
    registry.add<RaMeetingTab>(QStringLiteral("RaMeetingTab"));
    registry.add<RaRegularTab>(QStringLiteral("RaRegularTab"));
    registry.add<RaSusiTab>(QStringLiteral("RaSusiTab"));
    // The name must match the entry in RiskAssessmentScreen::tabScreens exactly; otherwise the
    // lookup misses and the pending page is shown.
    registry.add<RaWorkTypeTab>(QStringLiteral("RaWorkTypeTab"));
}

} // namespace veltaro
