/*
 * Registers the screens for sites and workers under the names by which the registry knows them,
 * after setting their shared style scope. The site form needs its own factory because its
 * constructor takes an optional id.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/sites/manager_approval_settings_screen.h"
#include "desktop/screens/sites/site_list_screen.h"
#include "desktop/screens/sites/site_write_screen.h"
#include "desktop/screens/sites/worker_profile_tab_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerSitesScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::sites);
    registry.add<SiteListScreen>(QStringLiteral("SiteListScreen"));
    // "new" has no id; ":id" edits that site.
    registry.add(QStringLiteral("SiteWriteScreen"), [](const RouteState& state) -> QWidget* {
        const QString id = state.param(QStringLiteral("id"));
        // A missing id arrives as an empty string and must become nullopt: the form tests whether
        // the optional is set, and would try to load a site with an empty id.
        return new SiteWriteScreen(id.isEmpty() ? std::nullopt : std::optional<QString>(id), state.host);
    });
    registry.add<ManagerApprovalSettingsScreen>(QStringLiteral("ManagerApprovalSettingsScreen"));
    registry.add<WorkerProfileTabScreen>(QStringLiteral("WorkerProfileTabScreen"));
}

} // namespace veltaro
