#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace veltaro {

struct Profile;
struct Site;

// What the desktop program makes of a role: the administrator ("개발자") picks any site;
// everybody else works on the one site of their profile.
enum class DesktopRole { developer, siteManager };

QString desktopRoleLabel(DesktopRole role);
// developer only for a profile whose role is admin; no profile reads as siteManager.
DesktopRole resolveDesktopRole(const std::optional<Profile>& profile);

// Scoping rules over already loaded sites (newest first). For the administrator pass
// every site; for anyone else the sites their profile may read.
// The administrator works on the selected site, or the newest one when it is gone;
// anyone else on their profile's site when it is among `sites`.
QList<Site> scopedSites(const std::optional<Profile>& profile, const QList<Site>& sites,
                        const std::optional<QString>& selected);
// The site ids list screens filter by. `scoped` is the result of scopedSites; a site
// manager gets their profile's site id even when that site is gone.
QStringList scopedSiteIds(const std::optional<Profile>& profile, const QList<Site>& scoped);

// How the site selector mends the selection once it knows the sites: nothing selected
// picks the newest site; a selection that is no longer among them moves to the newest
// site, or to none without sites.
struct SelectionRepair {
    bool needed = false;
    std::optional<QString> id;
};
SelectionRepair repairSelection(const std::optional<QString>& selected, const QList<Site>& sites);

// Emits selectedChanged() on the UI thread's object whenever SiteScope::selected changes.
class SiteScopeNotifier : public QObject {
    Q_OBJECT
signals:
    void selectedChanged();
};

// The administrator's selected site, process-wide and remembered across runs in the
// preference "admin_selected_site_id". Never fails: preference errors are swallowed.
class SiteScope {
public:
    static const QString preferenceKey;

    static std::optional<QString> selected();
    // Reads the preference once per run; a failed attempt is not repeated.
    static void ensureLoaded();
    // A value equal to the current one changes nothing and notifies nobody.
    static void set(const std::optional<QString>& id);
    // Applies repairSelection to the loaded sites.
    static void repair(const QList<Site>& sites);
    static SiteScopeNotifier& notifier();

    // Forgets the selection and the loaded flag (tests only).
    static void resetForTesting();
};

} // namespace veltaro
