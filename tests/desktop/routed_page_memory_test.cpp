// Going to a page and back home again and again must give back what the page took: 30
// rounds through the router, signed in as administrator with the shell and sidebar in
// place, may grow the process by at most 1 MB for each page of the sidebar and a few
// document lists. The resident size is read as in the editor reopening test; each page is
// a test of its own, so ctest measures each in a process of its own.
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "platform/clock/clock.h"
#include "services/core/site_scope.h"
#include "services/core/site_service.h"
#include "support/embedded_backend.h"
#include "support/memory_preferences.h"
#include "support/resident_memory.h"
#include "support/ticking_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <iostream>
#include <ostream>

namespace veltaro {
namespace {

struct RoutedPage {
    const char* name;
    const char* address;
};

void PrintTo(const RoutedPage& page, std::ostream* out) { *out << page.name; }

const QList<RoutedPage>& routedPages()
{
    static const QList<RoutedPage> pages{
        // The administrator's sidebar, home aside.
        {"Users", "/desktop/users"},
        {"Sites", "/desktop/sites"},
        {"Forms", "/desktop/forms"},
        {"QrCode", "/desktop/qr"},
        {"QrStore", "/desktop/qr-store"},
        {"Notices", "/desktop/notices"},
        {"Files", "/desktop/files"},
        {"DocArchive", "/desktop/doc-archive"},
        {"Monitoring", "/desktop/monitoring"},
        // Document lists opened from the forms grid.
        {"TbmList", "/desktop/tbm"},
        {"SafetyWorkLogList", "/desktop/worklog"},
        {"EducationLogList", "/desktop/edu"},
    };
    return pages;
}

struct RoutedPageMemory : ::testing::TestWithParam<RoutedPage> {
    test::EmbeddedBackend backend;
    std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>();
    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};

    RoutedPageMemory()
    {
        Clock::setInstance(std::make_shared<test::TickingClock>(QDateTime(QDate(2025, 3, 7), QTime(9, 0))));
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        // The transport's request log grows with every request; it is not the program's.
        backend.recordRequests(false);
        SiteService::save({.name = QStringLiteral("한빛 신축공사")});
        router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        router.view()->resize(1440, 900);
        router.view()->show();
        router.start();
        test::settle();
    }
    ~RoutedPageMemory() override
    {
        router.view()->hide();
        test::settle();
        QThreadPool::globalInstance()->waitForDone(30000);
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
        Clock::setInstance(nullptr);
    }

    void goAndSettle(const QString& address)
    {
        router.go(address);
        ASSERT_EQ(router.location(), address);
        test::settle();
    }

    void thereAndBack(const QString& address)
    {
        goAndSettle(address);
        goAndSettle(DesktopRouter::initialLocation);
    }

    double growthKb(const QString& address)
    {
        return test::residentGrowthKb([&] { thereAndBack(address); });
    }
};

TEST_P(RoutedPageMemory, ThirtyVisitsKeepAtMostOneMegabyte)
{
    const double grown = growthKb(QString::fromLatin1(GetParam().address));
    RecordProperty("kept_kB", int(grown));
    std::cout << GetParam().name << " kept " << grown << " kB over " << test::memoryRounds << " visits\n";
    EXPECT_LE(grown, test::memoryAllowedKb) << GetParam().name << " kept " << grown << " kB over " << test::memoryRounds
                                      << " visits";
}

INSTANTIATE_TEST_SUITE_P(SidebarAndLists, RoutedPageMemory, ::testing::ValuesIn(routedPages()),
                         [](const ::testing::TestParamInfo<RoutedPage>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
