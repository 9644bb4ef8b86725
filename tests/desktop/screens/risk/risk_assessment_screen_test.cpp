/*
 * Checks the screen that holds the five risk assessment tabs: which tab it opens on, what each tab
 * button shows and how the route and back button lead in and out. Tests click the tab bar and cast
 * currentTab() to the expected class. Much rests on a tab being built when it is visited and
 * destroyed when it is left, so a pointer to a tab is good only until the next switch.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/pending_page.h"
#include "desktop/screens/risk/ra_initial_tab.h"
#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/risk/ra_regular_tab.h"
#include "desktop/screens/risk/ra_susi_tab.h"
#include "desktop/screens/risk/ra_work_type_tab.h"
#include "desktop/screens/risk/risk_assessment_screen.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_save_args.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

struct RiskAssessmentScreenTest : ::testing::Test {
    test::EmbeddedBackend backend;
    RiskAssessmentScreenTest() { backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin"); }
    // Tabs left behind wait for a deferred delete. It is delivered here, before the backend member
    // is destroyed.
    ~RiskAssessmentScreenTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(RiskAssessmentScreenTest, OpensOnTheAdHocTabAndHoldsEveryTab)
{
    RiskAssessmentScreen screen;
    EXPECT_EQ(screen.currentIndex(), 0);
    EXPECT_EQ(screen.tabBar()->current(), 0);
    QStringList labels;
    for (int i = 0; i < 5; ++i)
        labels << screen.tabBar()->tab(i)->text();
    EXPECT_EQ(labels, QStringList({"수시 위험성평가", "최초 위험성평가", "정기 위험성평가", "위험요인 라이브러리",
                                   "공종 관리"}));
    EXPECT_NE(qobject_cast<RaSusiTab*>(screen.currentTab()), nullptr);
    const QList<const char*> classes{"veltaro::RaSusiTab", "veltaro::RaInitialTab", "veltaro::RaRegularTab",
                                     "veltaro::RaLibraryTab", "veltaro::RaWorkTypeTab"};
    // Runs from last to first because the screen opens on tab 0: starting at 4 makes each click a
    // real switch, and tab 0 is built a second time at the end.
    for (int i = 4; i >= 0; --i) {
        screen.tabBar()->tab(i)->click();
        EXPECT_EQ(qobject_cast<PendingPage*>(screen.currentTab()), nullptr) << i;
        EXPECT_STREQ(screen.currentTab()->metaObject()->className(), classes[i]);
    }
}

TEST_F(RiskAssessmentScreenTest, MovingBetweenTabsLoadsTheRegularListAgainForTheFirstSite)
{
    const test::SiteRef site = test::saveSite({.name = QStringLiteral("가 현장")});
    RaRegular regular;
    regular.siteId = site.id;
    regular.siteName = site.name;
    regular.year = 2026;
    RiskAssessmentScreen screen;
    screen.show();
    screen.tabBar()->tab(4)->click();
    auto* types = qobject_cast<RaWorkTypeTab*>(screen.currentTab());
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !types->isLoading(); }));
    // Created only after the screen is up and another tab has finished loading, so the record can
    // appear in the regular list only if that tab reads on being visited.
    RiskAssessmentService::createRegular(regular);

    screen.tabBar()->tab(2)->click();
    auto* list = qobject_cast<RaRegularTab*>(screen.currentTab());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // No site was chosen by the test; the tab selected the first one itself.
    EXPECT_EQ(list->selectedSiteId(), site.id);
    EXPECT_EQ(list->records().size(), 1) << "read afresh on the visit";
}

TEST_F(RiskAssessmentScreenTest, EveryVisitBuildsAndLoadsTheTabAfresh)
{
    RiskAssessmentScreen screen;
    screen.show();
    screen.tabBar()->tab(3)->click();
    auto* first = qobject_cast<RaLibraryTab*>(screen.currentTab());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screen.tabBar()->current(), 3);
    ASSERT_TRUE(test::waitUntil([&] { return !first->isLoading(); }));

    screen.tabBar()->tab(1)->click();
    screen.tabBar()->tab(3)->click();
    // Delivers the pending deletes so that the count below sees only living tabs. From here on the
    // first pointer is dangling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* second = qobject_cast<RaLibraryTab*>(screen.currentTab());
    ASSERT_NE(second, nullptr);
    // Checked before the next wait runs the event loop, which would let the load finish.
    EXPECT_TRUE(second->isLoading()) << "a fresh tab loads again";
    EXPECT_EQ(screen.findChildren<RaLibraryTab*>().size(), 1) << "only the shown tab exists";
    EXPECT_EQ(screen.findChildren<RaInitialTab*>().size(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !second->isLoading(); }));
}

TEST_F(RiskAssessmentScreenTest, TheRouteShowsItAndItsBackButtonLeadsToTheForms)
{
    DesktopRouter router{desktopRoutes(), [] { return true; }};
    router.go("/desktop/risk");
    auto* screen = qobject_cast<RiskAssessmentScreen*>(router.currentPage());
    ASSERT_NE(screen, nullptr);
    screen->tabBar()->tab(3)->click();
    EXPECT_EQ(screen->backButton()->toolTip(), QStringLiteral("양식 목록"));
    // Going back replaces the current page, so the screen pointer is not used after this click.
    screen->backButton()->click();
    EXPECT_EQ(router.location(), "/desktop/forms");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A field must be as tall as its padding and text need, or its text shows cut in half.
TEST_F(RiskAssessmentScreenTest, WorkTypeNameFieldsAreTallEnoughForTheirText)
{
    test::saveSite({.name = QStringLiteral("가 현장")});
    RiskAssessmentScreen screen;
    screen.resize(1300, 900);
    screen.show();
    screen.tabBar()->tab(4)->click();
    auto* types = qobject_cast<RaWorkTypeTab*>(screen.currentTab());
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !types->isLoading(); }));
    // Lets pending layout work run first; before it, the heights would not be the ones shown.
    QCoreApplication::processEvents();
    const QList<QLineEdit*> fields = types->findChildren<QLineEdit*>();
    // With no fields found, the loop below would pass without checking anything.
    ASSERT_FALSE(fields.isEmpty());
    for (const QLineEdit* field : fields)
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << field->placeholderText().toStdString();
}

} // namespace
} // namespace veltaro
