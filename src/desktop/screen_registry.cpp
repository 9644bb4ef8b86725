/*
 * Collects the screens of every area into one registry on the first call to all() and returns that
 * same registry afterwards. A screen name registered twice keeps the later entry, since add
 * inserts into a hash.
 */
#include "desktop/screen_registry.h"

namespace veltaro {

const ScreenRegistry& ScreenRegistry::all()
{
    static const ScreenRegistry registry = [] {
        ScreenRegistry r;
        registerAccountsScreens(r);
        registerHomeScreens(r);
        registerPhotoSheetScreens(r);
        registerSitesScreens(r);
        registerTbmScreens(r);
        registerArchiveScreens(r);
        registerRiskScreens(r);
        registerQrScreens(r);
        registerCostScreens(r);
        registerAdminScreens(r);
        registerEduScreens(r);
        registerWorkplanScreens(r);
        registerHeatScreens(r);
        registerDailyScreens(r);
        return r;
    }();
    return registry;
}

} // namespace veltaro
