/*
 * Decides which sites an account works on and holds the process-wide selection behind that choice.
 * The role, scoping and repair rules are plain functions over the lists passed in. The selection
 * sits in one mutex-guarded state, filled once from the preference store and written back by
 * set(). Listeners hear of a change only after the mutex is released, through a notifier that
 * lives on the application's thread.
 */
#include "services/sites/site_scope.h"

#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/config/preference_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>

#include <algorithm>

namespace veltaro {

namespace {
// The mutex guards both fields; an empty `selected` means that no site is chosen.
struct ScopeState {
    QMutex mutex;
    std::optional<QString> selected;
    bool loadAttempted = false;
};

ScopeState& state()
{
    static ScopeState s;
    return s;
}

bool contains(const QList<Site>& sites, const QString& id)
{
    return std::any_of(sites.begin(), sites.end(), [&](const Site& s) { return s.id == id; });
}

// AutoConnection emits directly when the caller is on the notifier's thread and queues the signal
// to that thread otherwise.
void notifyChanged()
{
    SiteScopeNotifier& notifier = SiteScope::notifier();
    QMetaObject::invokeMethod(&notifier, &SiteScopeNotifier::selectedChanged, Qt::AutoConnection);
}
} // namespace

const QString SiteScope::preferenceKey = QStringLiteral("admin_selected_site_id");

QString desktopRoleLabel(DesktopRole role)
{
    return role == DesktopRole::developer ? QStringLiteral("개발자") : QStringLiteral("현장관리자");
}

DesktopRole resolveDesktopRole(const std::optional<Profile>& profile)
{
    return profile && profile->role == UserRole::admin ? DesktopRole::developer : DesktopRole::siteManager;
}

QList<Site> scopedSites(const std::optional<Profile>& profile, const QList<Site>& sites,
                        const std::optional<QString>& selected)
{
    if (resolveDesktopRole(profile) == DesktopRole::developer) {
        // With sites C, B, A, selecting B yields B; selecting an absent id, or nothing, yields C,
        // the first.
        for (const Site& site : sites)
            if (selected && site.id == *selected)
                return {site};
        return sites.isEmpty() ? QList<Site>{} : QList<Site>{sites.first()};
    }
    const QString siteId = profile ? profile->siteId.value_or(QString()) : QString();
    QList<Site> own;
    if (siteId.isEmpty())
        return own;
    for (const Site& site : sites)
        if (site.id == siteId)
            own.append(site);
    return own;
}

QStringList scopedSiteIds(const std::optional<Profile>& profile, const QList<Site>& scoped)
{
    QStringList ids;
    if (resolveDesktopRole(profile) == DesktopRole::developer) {
        for (const Site& site : scoped)
            ids.append(site.id);
        return ids;
    }
    // The id comes from the profile and not from `scoped`, so a caller may pass an empty list for
    // a site manager.
    const QString siteId = profile ? profile->siteId.value_or(QString()) : QString();
    if (!siteId.isEmpty())
        ids.append(siteId);
    return ids;
}

SelectionRepair repairSelection(const std::optional<QString>& selected, const QList<Site>& sites)
{
    if (!selected) {
        if (sites.isEmpty())
            return {};
        return {true, sites.first().id};
    }
    if (contains(sites, *selected))
        return {};
    // `needed` with an empty id tells the caller to clear the selection, unlike the default
    // result, which leaves it alone.
    return {true, sites.isEmpty() ? std::nullopt : std::optional<QString>(sites.first().id)};
}

std::optional<QString> SiteScope::selected()
{
    QMutexLocker lock(&state().mutex);
    return state().selected;
}

void SiteScope::ensureLoaded()
{
    {
        QMutexLocker lock(&state().mutex);
        if (state().loadAttempted)
            return;
        // Raised before the read, so a failure still counts as the one attempt and a second caller
        // does not read too.
        state().loadAttempted = true;
    }
    std::optional<QString> remembered;
    try {
        remembered = PreferenceStore::instance().text(preferenceKey);
    } catch (const std::exception& error) {
        qDebug() << "SiteScope.ensureLoaded 실패" << error.what();
        return;
    }
    {
        QMutexLocker lock(&state().mutex);
        if (state().selected == remembered)
            return;
        state().selected = remembered;
    }
    notifyChanged();
}

void SiteScope::set(const std::optional<QString>& id)
{
    {
        // The lock must end before notifyChanged(): a listener called directly may call
        // selected(), and this mutex is not recursive.
        QMutexLocker lock(&state().mutex);
        if (state().selected == id)
            return;
        state().selected = id;
    }
    notifyChanged();
    // Stored after the change in memory, so a failed write still leaves the new selection in force
    // for this run.
    try {
        if (id)
            PreferenceStore::instance().setText(preferenceKey, *id);
        else
            PreferenceStore::instance().remove(preferenceKey);
    } catch (const std::exception& error) {
        qDebug() << "SiteScope.set 실패" << error.what();
    }
}

void SiteScope::repair(const QList<Site>& sites)
{
    const SelectionRepair fix = repairSelection(selected(), sites);
    if (fix.needed)
        set(fix.id);
}

SiteScopeNotifier& SiteScope::notifier()
{
    // Whichever thread asks first creates the notifier, hence the move to the application's
    // thread; without an application object it stays on the creating thread.
    static SiteScopeNotifier* instance = [] {
        auto* created = new SiteScopeNotifier;
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *instance;
}

void SiteScope::resetForTesting()
{
    QMutexLocker lock(&state().mutex);
    state().selected.reset();
    state().loadAttempted = false;
}

} // namespace veltaro

#include "moc_site_scope.cpp"
