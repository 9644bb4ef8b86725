// The window on the screen this run was given: ctest runs these tests on a 1366 x 768
// laptop screen, on Full HD at 150 % and on Full HD at 100 % (offscreen platform
// configurations beside this file).

#include "desktop/app_window.h"
#include "desktop/desktop_router.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/core/login_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/veltaro_app.h"
#include "desktop/widgets/core/shc_page_nav.h"
#include "services/core/auth_service.h"
#include "support/sample_sites.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace veltaro {
namespace {

// "1366x768@1": the screen ctest configured for this run, in logical pixels and scale.
void expectConfiguredScreen()
{
    const QString expected = qEnvironmentVariable("VELTARO_EXPECT_SCREEN");
    if (expected.isEmpty())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString actual = QStringLiteral("%1x%2@%3")
                               .arg(screen->geometry().width())
                               .arg(screen->geometry().height())
                               .arg(screen->devicePixelRatio());
    ASSERT_EQ(actual, expected) << "the run's screen configuration was not applied";
}

// Whether all of `widget` shows: inside the window, not cut by a scroll area or a parent.
bool showsWhole(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
}

bool onArea(const QWidget* widget, const QRect& area)
{
    return area.contains(QRect(widget->mapToGlobal(QPoint()), widget->size()));
}

class WindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VELTARO_EXPECT_SCREEN"))
            GTEST_SKIP() << "runs on the screens ctest configures (desktop.window_on_screen.*)";
        expectConfiguredScreen();
        window.prepare();
        root = std::make_unique<VeltaroApp>(window, BackendConfig{}, std::make_shared<LiveShellSession>(),
                                            [] { return AuthService::isLoggedIn(); });
        window.showAndFocus();
        ASSERT_TRUE(test::waitUntil([this] { return window.windowHandle()->isExposed(); }));
    }

    QRect area() const { return window.screen()->availableGeometry(); }
    bool holdsOpeningSize() const
    {
        const QSize inside = area().marginsRemoved(AppWindow::reservedFrame).size();
        return inside.width() >= AppWindow::openingSize.width() && inside.height() >= AppWindow::openingSize.height();
    }
    QWidget* logoutButton() const { return window.findChild<QToolButton*>(QStringLiteral("logoutButton")); }

    // Every chip of the visible page bar shows whole and can be pressed.
    void expectPageBarInReach(const char* editor)
    {
        SCOPED_TRACE(editor);
        ShcPageNav* bar = nullptr;
        for (ShcPageNav* candidate : window.findChildren<ShcPageNav*>())
            if (candidate->isVisible())
                bar = candidate;
        ASSERT_NE(bar, nullptr);
        for (int i = 0; bar->chip(i); ++i) {
            EXPECT_TRUE(showsWhole(bar->chip(i))) << "chip " << i;
            EXPECT_TRUE(onArea(bar->chip(i), area())) << "chip " << i;
        }
        EXPECT_TRUE(showsWhole(bar->nextButton()));
        EXPECT_TRUE(showsWhole(logoutButton()));
        EXPECT_TRUE(onArea(logoutButton(), area()));
    }

    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    AppWindow window;
    std::unique_ptr<VeltaroApp> root;
};

TEST_F(WindowOnScreen, OpensInsideTheFreeAreaAndOnlyShrinksWhereItMust)
{
    EXPECT_TRUE(area().contains(window.frameGeometry()))
        << "window " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    if (holdsOpeningSize()) {
        EXPECT_EQ(window.size(), AppWindow::openingSize);
        EXPECT_EQ(window.minimumSize(), AppWindow::smallestSize);
    } else {
        EXPECT_LE(window.minimumHeight(), window.height());
        EXPECT_LE(window.minimumWidth(), window.width());
    }
}

// At the opening size, at the smallest the window allows and maximised, the sign-out button
// and the page bars of the multi-page editors stay on the screen.
TEST_F(WindowOnScreen, SignOutAndEditorPageBarsStayInReachAtEverySize)
{
    const std::function<void()> sizes[] = {
        [this] { window.showNormal(); },
        [this] { window.resize(window.minimumSize()); },
        [this] { window.showMaximized(); },
    };
    for (const auto& size : sizes) {
        size();
        QCoreApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "window " << window.width() << "x" << window.height());
        EXPECT_TRUE(area().contains(window.frameGeometry()));

        root->router().go(QStringLiteral("/desktop/shc/new"));
        auto* cost = qobject_cast<SafetyHealthCostWriteScreen*>(root->router().currentPage());
        ASSERT_NE(cost, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return !cost->isPreparing(); }));
        expectPageBarInReach("산업안전보건관리비");

        root->router().go(QStringLiteral("/desktop/tbm"));
        auto* tbm = root->router().currentPage()->findChild<RaTbmTab*>();
        ASSERT_NE(tbm, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return !tbm->isLoading(); }));
        tbm->openNew();
        ASSERT_TRUE(test::waitUntil([&] {
            auto* editor = qobject_cast<RaTbmWrite*>(tbm->editor());
            return editor && !editor->isPreparing();
        }));
        expectPageBarInReach("TBM 일지");
    }
}

// Nothing is squeezed below the size it needs at the smallest window: what does not fit
// scrolls. (A page asking for more than the window would be cut at the window's edge.)
TEST_F(WindowOnScreen, EveryPageFitsTheSmallestWindowOrScrolls)
{
    window.resize(window.minimumSize());
    for (const char* address :
         {"/desktop", "/desktop/forms", "/desktop/photosheet", "/desktop/notices", "/desktop/doc-archive",
          "/desktop/files", "/desktop/calendar", "/desktop/sites", "/desktop/sites/new", "/desktop/tbm",
          "/desktop/council", "/desktop/risk", "/desktop/meeting", "/desktop/qr", "/desktop/shc", "/desktop/shc/new",
          "/desktop/env", "/desktop/env/new", "/desktop/action-reports", "/desktop/users", "/desktop/edu",
          "/desktop/edu/status", "/desktop/workplan", "/desktop/heatindex/list", "/desktop/ppe", "/desktop/worklog",
          "/desktop/dailycheck", "/desktop/workers"}) {
        SCOPED_TRACE(address);
        root->router().go(QString::fromLatin1(address));
        test::settle();
        QCoreApplication::processEvents();
        const QSize needed = window.layout()->totalMinimumSize();
        EXPECT_LE(needed.height(), window.height()) << "needs " << needed.width() << "x" << needed.height();
        EXPECT_LE(needed.width(), window.width()) << "needs " << needed.width() << "x" << needed.height();
    }
}

} // namespace
} // namespace veltaro
