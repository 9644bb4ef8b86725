/*
 * Checks which sites an account works on and how an administrator's choice of site is remembered.
 * The first tests call plain functions that turn a profile, a list of sites and a selection into
 * roles, scoped sites and repairs. The later ones run SiteScope, which holds the selection in
 * static state, loads it from a preference store and writes changes back. They put an in-memory
 * store in its place, which can be told to fail and counts its writes.
 */
#include <gtest/gtest.h>

#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "services/sites/site_scope.h"
#include "support/memory_preferences.h"
#include "support/site_values.h"

namespace veltaro {
namespace {

using test::site;

// The id and the display name are fixed because the rules under test look at the role and the
// site.
Profile profile(UserRole role, std::optional<QString> siteId = std::nullopt)
{
    Profile p;
    p.id = QStringLiteral("u");
    p.displayName = QStringLiteral("사용자");
    p.role = role;
    p.siteId = std::move(siteId);
    return p;
}

// Reduces the sites to their ids in list order, so an expected scope can be written as plain
// strings.
QStringList ids(const QList<Site>& sites)
{
    QStringList out;
    for (const Site& s : sites)
        out.append(s.id);
    return out;
}

// The order matters: wherever a rule falls back to the newest site, the cases below expect "c",
// the first entry.
const QList<Site> newestFirst{site("c"), site("b"), site("a")};

// Everyone but an administrator gets the manager role, including a worker and nobody at all, so an
// unknown account ends up with the narrower view.
TEST(DesktopRoleTest, OnlyAdminIsDeveloper)
{
    EXPECT_EQ(resolveDesktopRole(profile(UserRole::admin)), DesktopRole::developer);
    EXPECT_EQ(resolveDesktopRole(profile(UserRole::siteManager)), DesktopRole::siteManager);
    EXPECT_EQ(resolveDesktopRole(profile(UserRole::worker)), DesktopRole::siteManager);
    EXPECT_EQ(resolveDesktopRole(std::nullopt), DesktopRole::siteManager);
    EXPECT_EQ(desktopRoleLabel(DesktopRole::developer), QStringLiteral("개발자"));
    EXPECT_EQ(desktopRoleLabel(DesktopRole::siteManager), QStringLiteral("현장관리자"));
}

// An administrator's scope follows the selection and falls back to the newest site. A manager's
// scope follows the profile and ignores the selection: with site "b" in the profile and "c"
// selected the result is "b". An empty site id counts as none.
TEST(ScopeRulesTest, ScopedSitesAndIdsByRole)
{
    const struct {
        const char* name;
        std::optional<Profile> who;
        QList<Site> sites;
        std::optional<QString> selected;
        QStringList scoped;
        // Kept apart from the sites because the two can differ. A manager whose site was deleted
        // has no site to show, yet the id "gone" remains, so records can still be looked up by it.
        QStringList scopedIds;
    } cases[] = {
        {"admin keeps the selected site", profile(UserRole::admin), newestFirst, "b", {"b"}, {"b"}},
        {"admin without selection gets the newest", profile(UserRole::admin), newestFirst, std::nullopt, {"c"}, {"c"}},
        {"admin whose selected site was deleted", profile(UserRole::admin), newestFirst, "gone", {"c"}, {"c"}},
        {"admin without sites", profile(UserRole::admin), {}, "b", {}, {}},
        {"manager on their site", profile(UserRole::siteManager, "b"), newestFirst, "c", {"b"}, {"b"}},
        {"manager whose site was deleted",
         profile(UserRole::siteManager, "gone"),
         newestFirst,
         std::nullopt,
         {},
         {"gone"}},
        {"manager without site id", profile(UserRole::siteManager), newestFirst, "c", {}, {}},
        {"manager with empty site id", profile(UserRole::siteManager, ""), newestFirst, std::nullopt, {}, {}},
        {"worker acts as manager", profile(UserRole::worker, "a"), newestFirst, "c", {"a"}, {"a"}},
        {"nobody signed in", std::nullopt, newestFirst, "c", {}, {}},
    };
    for (const auto& c : cases) {
        const QList<Site> scoped = scopedSites(c.who, c.sites, c.selected);
        EXPECT_EQ(ids(scoped), c.scoped) << c.name;
        EXPECT_EQ(scopedSiteIds(c.who, scoped), c.scopedIds) << c.name;
    }
}

// The flag is needed besides the id because an empty id has two meanings: with the flag set the
// selection is to be cleared, without it nothing is to be done.
TEST(ScopeRulesTest, RepairSelection)
{
    const struct {
        const char* name;
        std::optional<QString> selected;
        QList<Site> sites;
        bool needed;
        std::optional<QString> id;
    } cases[] = {
        {"nothing selected picks the newest", std::nullopt, newestFirst, true, "c"},
        {"nothing selected and no sites", std::nullopt, {}, false, std::nullopt},
        {"selected site still there", "a", newestFirst, false, std::nullopt},
        {"selected site gone picks the newest", "gone", newestFirst, true, "c"},
        {"selected site gone and no sites clears", "gone", {}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const SelectionRepair fix = repairSelection(c.selected, c.sites);
        EXPECT_EQ(fix.needed, c.needed) << c.name;
        EXPECT_EQ(fix.id, c.id) << c.name;
    }
}

class SiteScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset makes ensureLoaded read again, since it otherwise reads once per process and
        // would ignore the store installed next.
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
    }
    void TearDown() override
    {
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
    }
    // The test keeps its own hold on the store, so it can change values behind SiteScope's back
    // and look at what was written.
    std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>();
};

// The preference changes to "c" between the two calls, and the selection stays "b", so a repeated
// call cannot undo a choice made in the meantime.
TEST_F(SiteScopeTest, EnsureLoadedReadsThePreferenceOnce)
{
    prefs->values.insert("admin_selected_site_id", "b");
    SiteScope::ensureLoaded();
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("b"));
    prefs->values.insert("admin_selected_site_id", "c");
    SiteScope::ensureLoaded();
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("b"));
}

// A failed read counts as loaded. The store works again before the second call and still holds
// "b", so a retry would have shown in the selection.
TEST_F(SiteScopeTest, EnsureLoadedSwallowsErrorsAndDoesNotRetry)
{
    prefs->values.insert("admin_selected_site_id", "b");
    prefs->failing = true;
    EXPECT_NO_THROW(SiteScope::ensureLoaded());
    EXPECT_EQ(SiteScope::selected(), std::nullopt);
    prefs->failing = false;
    SiteScope::ensureLoaded();
    EXPECT_EQ(SiteScope::selected(), std::nullopt);
}

TEST_F(SiteScopeTest, SetWritesOrRemovesThePreferenceAndNotifiesOnChangeOnly)
{
    int changes = 0;
    // The notifier outlives the test, so the connection is tied to this object and ends with it.
    QObject context;
    QObject::connect(&SiteScope::notifier(), &SiteScopeNotifier::selectedChanged, &context, [&] { ++changes; });
    SiteScope::set(QStringLiteral("a"));
    EXPECT_EQ(prefs->values.value("admin_selected_site_id"), "a");
    EXPECT_EQ(changes, 1);

    // Setting the same site again neither writes nor notifies, so listeners do not reload for
    // nothing.
    SiteScope::set(QStringLiteral("a"));
    EXPECT_EQ(prefs->writes, 1);
    EXPECT_EQ(changes, 1);

    SiteScope::set(std::nullopt);
    // Clearing the selection removes the key and does not store an empty text.
    EXPECT_FALSE(prefs->values.contains("admin_selected_site_id"));
    EXPECT_EQ(SiteScope::selected(), std::nullopt);
    EXPECT_EQ(changes, 2);
}

// The choice holds in memory for the running program even when it could not be stored.
TEST_F(SiteScopeTest, SetKeepsTheSelectionWhenThePreferenceFails)
{
    prefs->failing = true;
    EXPECT_NO_THROW(SiteScope::set(QStringLiteral("b")));
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("b"));
}

// A repair goes the same way as a choice by hand: the new selection is also stored, and with no
// sites left the key is removed.
TEST_F(SiteScopeTest, RepairRemembersTheNewestSite)
{
    SiteScope::set(QStringLiteral("gone"));
    SiteScope::repair(newestFirst);
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("c"));
    EXPECT_EQ(prefs->values.value("admin_selected_site_id"), "c");
    SiteScope::repair({});
    EXPECT_EQ(SiteScope::selected(), std::nullopt);
    EXPECT_FALSE(prefs->values.contains("admin_selected_site_id"));
}

// Uses the settings store directly and without SiteScope. The final remove also keeps the test
// value from staying in the settings.
TEST_F(SiteScopeTest, SettingsStoreRoundTrips)
{
    PreferenceStore::setInstance(nullptr);
    SettingsPreferenceStore store;
    store.setText("admin_selected_site_id", "x1");
    EXPECT_EQ(store.text("admin_selected_site_id"), QStringLiteral("x1"));
    store.remove("admin_selected_site_id");
    EXPECT_EQ(store.text("admin_selected_site_id"), std::nullopt);
}

} // namespace
} // namespace veltaro
