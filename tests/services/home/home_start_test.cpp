#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "platform/config/preference_store.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_start.h"
#include "services/home/home_stats_service.h"
#include "services/home/site_manager_dashboard.h"
#include "services/sites/site_scope.h"
#include "support/memory_preferences.h"
#include "support/request_waves.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {

class HomeStartRestore : public ::testing::Test {
protected:
    HomeStartRestore() { PreferenceStore::setInstance(preferences); }
    ~HomeStartRestore() override
    {
        HomeStart::forget();
        PreferenceStore::setInstance(nullptr);
    }

    // A start of the program with the account's sign-in remembered: a new client, no profile.
    void restart()
    {
        HomeStart::forget();
        AuthService::setCurrentProfileForTesting(std::nullopt);
        sample.backend.reconnect();
        sample.backend.waves().reset();
        HomeStart::restore();
    }

    std::shared_ptr<test::MemoryPreferences> preferences = std::make_shared<test::MemoryPreferences>();
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    QString site = sample.addSite("한빛 아파트 신축공사").id;
};

// A remembered sign-in reads what its home shows beside the profile, one round trip after the
// token whatever the account, as the sign-in page does: the administrator's counts and site
// list, a site manager's site with its boards. Without the role of the last sign-in here both
// are read, in the same round trip.
TEST_F(HomeStartRestore, ARememberedSignInReadsItsHomeBesideTheProfile)
{
    sample.addManager("mgr@site", "김현장", site);
    const QDate today = Clock::instance().today();
    struct Case {
        const char* email;
        bool roleKnown;
        bool administrator;
    };
    for (const Case c : {Case{test::SampleSites::adminEmail, true, true}, Case{"mgr@site", true, false},
                         Case{test::SampleSites::adminEmail, false, true}, Case{"mgr@site", false, false}}) {
        SCOPED_TRACE(std::string(c.email) + (c.roleKnown ? " known" : " first time"));
        preferences->values.clear();
        HomeStart::signIn(c.email, test::EmbeddedBackend::password);
        EXPECT_EQ(HomeStart::lastRole(), c.administrator ? DesktopRole::developer : DesktopRole::siteManager);
        if (!c.roleKnown)
            preferences->values.clear();
        EXPECT_EQ(HomeStart::lastRole().has_value(), c.roleKnown);

        restart();
        ASSERT_TRUE(AuthService::currentProfile());
        EXPECT_EQ(sample.backend.waves().waves(), 1);
        const std::optional<HomeStats> stats = HomeStart::takeStats();
        const std::optional<SiteManagerDashboardData> dashboard = HomeStart::takeDashboard(today, today.addDays(1));
        if (c.administrator) {
            ASSERT_TRUE(stats);
            EXPECT_EQ(stats->sites, 1);
            EXPECT_EQ(dashboard.has_value(), !c.roleKnown) << "the boards, read while the role was unknown";
        } else {
            EXPECT_EQ(stats.has_value(), !c.roleKnown) << "the administrator's counts, read while the role was unknown";
            ASSERT_TRUE(dashboard);
            ASSERT_TRUE(dashboard->site);
            EXPECT_EQ(dashboard->site->name, QStringLiteral("한빛 아파트 신축공사"));
        }
        EXPECT_EQ(sample.backend.waves().requests(), c.roleKnown && !c.administrator ? 1 : 5);
        EXPECT_FALSE(HomeStart::takeStats()) << "taken once";
    }
}

// A deactivated account is signed out at the start, and nothing read is kept for a home.
TEST_F(HomeStartRestore, ADeactivatedAccountKeepsNothing)
{
    const QString manager = sample.addManager("mgr@site", "김현장", site);
    HomeStart::signIn("mgr@site", test::EmbeddedBackend::password);
    sample.signInAdmin();
    test::updateRows("profiles", "id", manager, QJsonObject{{"is_active", false}});
    sample.backend.signIn("mgr@site"); // the sign-in the program remembers

    restart();
    EXPECT_FALSE(AuthService::isLoggedIn());
    EXPECT_FALSE(HomeStart::takeDashboard(Clock::instance().today(), Clock::instance().today().addDays(1)));
}

} // namespace
