// The window on the screen this run was given: ctest runs these tests on a 1366 x 768
// laptop screen, on Full HD at 150 % and on Full HD at 100 % (offscreen platform
// configurations beside this file).

#include "desktop/app_window.h"
#include "desktop/desktop_router.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/accounts/login_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/veltaro_app.h"
#include "desktop/widgets/kit/doc_list_base.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "services/accounts/auth_service.h"
#include "services/cost/cost_statement_services.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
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
    // A mismatch is a fatal failure during SetUp, after which GoogleTest leaves out the test body.
    // No size is then judged on the wrong screen.
    ASSERT_EQ(actual, expected) << "the run's screen configuration was not applied";
}

// Whether all of `widget` shows: inside the window, not cut by a scroll area or a parent.
bool showsWhole(const QWidget* widget)
{
    // Null gives false, so a widget that was not found fails the expectation instead of crashing.
    // The visible region is already clipped by the parents, so a single cut pixel column makes the
    // two regions differ.
    return widget && widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
}

// The widget's corner is mapped to global coordinates because the area is given in them. Unlike
// showsWhole(), this needs a widget that exists.
bool onArea(const QWidget* widget, const QRect& area)
{
    return area.contains(QRect(widget->mapToGlobal(QPoint()), widget->size()));
}

// Shows the real application window on the configured screen. SetUp prepares the window, builds
// the application around it and waits until it is exposed; the tests then change its size, move
// between pages through the router and measure what is on show. Every measurement is taken against
// area(), the part of the screen left free for windows.
class WindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping ends SetUp here, so a run without a configured screen opens no window.
        if (qEnvironmentVariableIsEmpty("VELTARO_EXPECT_SCREEN"))
            GTEST_SKIP() << "runs on the screens ctest configures (desktop.window_on_screen.*)";
        expectConfiguredScreen();
        window.prepare();
        root = std::make_unique<VeltaroApp>(window, BackendConfig{}, std::make_shared<LiveShellSession>(),
                                            [] { return AuthService::isLoggedIn(); });
        window.showAndFocus();
        // Visible regions and frame positions mean something only once the window system has put
        // the window on the screen.
        ASSERT_TRUE(test::waitUntil([this] { return window.windowHandle()->isExposed(); }));
    }

    // Read afresh at each call from the screen the window is on. It leaves out space the desktop
    // reserves, such as a task bar.
    QRect area() const { return window.screen()->availableGeometry(); }
    // Whether the opening size fits once the frame's margins are taken off the free area. The
    // opening test uses it to choose between exact sizes and looser limits.
    bool holdsOpeningSize() const
    {
        const QSize inside = area().marginsRemoved(AppWindow::reservedFrame).size();
        return inside.width() >= AppWindow::openingSize.width() && inside.height() >= AppWindow::openingSize.height();
    }
    // Found by object name, and null if there is no such button.
    QWidget* logoutButton() const { return window.findChild<QToolButton*>(QStringLiteral("logoutButton")); }

    // Every chip of the visible page bar shows whole and can be pressed.
    void expectPageBarInReach(const char* editor)
    {
        SCOPED_TRACE(editor);
        // Bars of pages that are not on show may still be children of the window, so only a
        // visible one is taken.
        ShcPageNav* bar = nullptr;
        for (ShcPageNav* candidate : window.findChildren<ShcPageNav*>())
            if (candidate->isVisible())
                bar = candidate;
        ASSERT_NE(bar, nullptr);
        // chip() gives null past the last chip, which ends the loop whatever the number of pages.
        for (int i = 0; bar->chip(i); ++i) {
            EXPECT_TRUE(showsWhole(bar->chip(i))) << "chip " << i;
            EXPECT_TRUE(onArea(bar->chip(i), area())) << "chip " << i;
        }
        EXPECT_TRUE(showsWhole(bar->nextButton()));
        EXPECT_TRUE(showsWhole(logoutButton()));
        EXPECT_TRUE(onArea(logoutButton(), area()));
        // A message of the editor stands above its page bar, not over it.
        Toast* toast = Toast::showFailure(bar->parentWidget(), QStringLiteral("저장 실패: 연결이 끊겼습니다"));
        // Gives the toast its place before it is measured.
        QCoreApplication::processEvents();
        // Both rectangles are mapped to global coordinates, so they can be compared whatever
        // parents the two widgets have.
        EXPECT_FALSE(QRect(toast->mapToGlobal(QPoint()), toast->size())
                         .intersects(QRect(bar->mapToGlobal(QPoint()), bar->size())));
        EXPECT_TRUE(onArea(toast, area()));
        // Taken away so that it does not lie over the next page or size to be checked.
        toast->dismiss();
    }

    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    AppWindow window;
    // Declared after the window, so the application is destroyed before the window it was given.
    std::unique_ptr<VeltaroApp> root;
};

TEST_F(WindowOnScreen, OpensInsideTheFreeAreaAndOnlyShrinksWhereItMust)
{
    // The frame geometry includes the title bar and borders, which must be on the screen too;
    // size() below leaves them out.
    EXPECT_TRUE(area().contains(window.frameGeometry()))
        << "window " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    if (holdsOpeningSize()) {
        EXPECT_EQ(window.size(), AppWindow::openingSize);
        EXPECT_EQ(window.minimumSize(), AppWindow::smallestSize);
    } else {
        // On a smaller screen the exact size is left open, but the minimum must have come down
        // with the window.
        EXPECT_LE(window.minimumHeight(), window.height());
        EXPECT_LE(window.minimumWidth(), window.width());
    }
}

// At the opening size, at the smallest the window allows and maximised, the sign-out button
// and the page bars of the multi-page editors stay on the screen.
TEST_F(WindowOnScreen, SignOutAndEditorPageBarsStayInReachAtEverySize)
{
    // Run in this order on the same window. The minimum is read when the step runs, not when the
    // array is built.
    const std::function<void()> sizes[] = {
        [this] { window.showNormal(); },
        [this] { window.resize(window.minimumSize()); },
        [this] { window.showMaximized(); },
    };
    for (const auto& size : sizes) {
        size();
        QCoreApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "window " << window.width() << "x" << window.height());
        // At 125 % a maximised frame may come back a logical pixel larger, rounded from whole screen pixels.
        const int rounding = window.devicePixelRatioF() == qRound(window.devicePixelRatioF()) ? 0 : 1;
        // Only the right and bottom edges get the extra pixel. At a scale of 1 the allowance is 0;
        // at 1.5, which rounds to 2, it is 1.
        EXPECT_TRUE(area().adjusted(0, 0, rounding, rounding).contains(window.frameGeometry()))
            << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " in " << area().width()
            << "x" << area().height();

        root->router().go(QStringLiteral("/desktop/shc/new"));
        auto* cost = qobject_cast<SafetyHealthCostWriteScreen*>(root->router().currentPage());
        ASSERT_NE(cost, nullptr);
        // The page bar is checked only after the editor has finished preparing.
        ASSERT_TRUE(test::waitUntil([&] { return !cost->isPreparing(); }));
        expectPageBarInReach("산업안전보건관리비");

        root->router().go(QStringLiteral("/desktop/tbm"));
        auto* tbm = root->router().currentPage()->findChild<RaTbmTab*>();
        ASSERT_NE(tbm, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return !tbm->isLoading(); }));
        tbm->openNew();
        // The editor is asked for again at each poll. As long as there is none, or it is of
        // another type, the cast gives null and the wait goes on.
        ASSERT_TRUE(test::waitUntil([&] {
            auto* editor = qobject_cast<RaTbmWrite*>(tbm->editor());
            return editor && !editor->isPreparing();
        }));
        expectPageBarInReach("TBM 일지");
    }
}

// A 300-character 작업명, 업체명 or 공사명 is cut in its row, whole in the tooltip, and the
// row's buttons (PDF, 복사, 수정, 삭제 or 출력, 편집, 삭제) stay whole on the screen, at
// the opening size, the smallest window and maximised.
TEST_F(WindowOnScreen, ListRowButtonsStayInReachWhateverTheNames)
{
    // The phrase has 26 characters, so twelve of them make 312, cut to 300.
    const QString longName = QStringLiteral("제2공구 지하 3층 철근 배근 및 거푸집 설치 ").repeated(12).left(300);
    // One entry is stored for each of the six lists visited below, before any of the pages is
    // opened, so each list has a row to measure.
    TbmLog tbm;
    tbm.siteId = site.id;
    tbm.tbmDate = QDate(2026, 3, 5);
    tbm.workName = tbm.workCompany = tbm.location = longName;
    TbmService::createLog(tbm);
    SafetyHealthCost shc;
    shc.siteId = site.id;
    shc.yearMonth = QStringLiteral("2026-03");
    shc.round = QStringLiteral("총괄분");
    shc.projectName = shc.companyName = longName;
    SafetyHealthCostService::create(shc);
    EnvironmentalCost env;
    env.siteId = site.id;
    env.yearMonth = QStringLiteral("2026-03");
    env.round = QStringLiteral("총괄분");
    env.projectName = env.companyName = longName;
    EnvironmentalCostService::create(env);
    SafetyCouncilLog council;
    council.siteId = site.id;
    council.meetDate = QDate(2026, 3, 5);
    council.round = council.meetTime = longName;
    SafetyCouncilService::createLog(council);
    PhotoSheetService::createSheet({.siteId = site.id, .title = longName, .sheetDate = QDate(2026, 3, 5)});
    WorkerProfile worker;
    worker.siteId = site.id;
    // The name stays short here; the company and the trade carry the long text.
    worker.workerName = QStringLiteral("김철수");
    worker.companyName = worker.trade = longName;
    WorkerProfileService::create(worker);

    const std::function<void()> sizes[] = {
        [this] { window.showNormal(); },
        [this] { window.resize(window.minimumSize()); },
        [this] { window.showMaximized(); },
    };
    for (const auto& size : sizes) {
        size();
        QCoreApplication::processEvents();
        for (const char* address : {"/desktop/tbm", "/desktop/shc", "/desktop/env", "/desktop/council",
                                    "/desktop/photosheet", "/desktop/edu/workers"}) {
            SCOPED_TRACE(testing::Message()
                         << address << " in a window of " << window.width() << "x" << window.height());
            root->router().go(QString::fromLatin1(address));
            QList<QFrame*> rows;
            ASSERT_TRUE(test::waitUntil([&] {
                // Cleared at each poll, so that rows found earlier, which the page may have
                // replaced since, are not kept.
                rows.clear();
                // Rows are recognised in three ways, because the lists build them differently: by
                // the object name docRow, by the class DocListRow or by a name starting with
                // profile-.
                for (QFrame* row : root->router().currentPage()->findChildren<QFrame*>())
                    if ((row->objectName() == QLatin1String("docRow") || qobject_cast<DocListRow*>(row)
                         || row->objectName().startsWith(QLatin1String("profile-")))
                        && row->isVisible())
                        rows << row;
                return !rows.isEmpty();
            }));
            // Lets the layout come to rest, since the widths below are compared with what the
            // widgets ask for.
            test::settle();
            for (QFrame* row : std::as_const(rows)) {
                int buttons = 0;
                for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) {
                    // Buttons with neither text nor tooltip are left out of both the checks and
                    // the count.
                    if (!button->isVisible() || (button->text().isEmpty() && button->toolTip().isEmpty()))
                        continue;
                    ++buttons;
                    const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
                    EXPECT_TRUE(showsWhole(button)) << name.toStdString();
                    EXPECT_TRUE(onArea(button, area())) << name.toStdString();
                    // A button can show whole and still be squeezed so far that its text is cut,
                    // which the two checks above would not notice.
                    EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name.toStdString();
                }
                EXPECT_GE(buttons, 2); // a photo sheet offers no 출력
                bool cut = false;
                for (ElidedLabel* text : row->findChildren<ElidedLabel*>()) {
                    // A label may give up all its width to the others; with any width left it has
                    // to show whole.
                    EXPECT_TRUE(showsWhole(text) || text->width() == 0);
                    if (text->fullText().contains(longName)) {
                        EXPECT_EQ(text->toolTip(), text->fullText());
                        // U+2026 is the ellipsis. One shortened label is enough for the row, and a
                        // later one that fits does not undo it.
                        cut = cut || text->shownText().endsWith(QChar(0x2026));
                    }
                }
                // The worker list's rich line gives way at the edge instead, whole in its tooltip.
                for (QLabel* text : row->findChildren<QLabel*>(QStringLiteral("nameLine")))
                    cut = text->toolTip().contains(longName) && text->width() < text->sizeHint().width();
                // In a row with a nameLine label the loop just above decides alone, as it assigns
                // the result. Other rows keep what the elided labels gave.
                EXPECT_TRUE(cut) << "the long text is cut";
            }
        }
    }
}

// Nothing is squeezed below the size it needs at the smallest window: what does not fit
// scrolls. (A page asking for more than the window would be cut at the window's edge.)
TEST_F(WindowOnScreen, EveryPageFitsTheSmallestWindowOrScrolls)
{
    // Set once, before the first page, so all addresses are opened in a window already at its
    // smallest.
    window.resize(window.minimumSize());
    for (const char* address : {"/desktop",
                                "/desktop/forms",
                                "/desktop/photosheet",
                                "/desktop/notices",
                                "/desktop/doc-archive",
                                "/desktop/files",
                                "/desktop/calendar",
                                "/desktop/sites",
                                "/desktop/sites/new",
                                "/desktop/tbm",
                                "/desktop/council",
                                "/desktop/risk",
                                "/desktop/meeting",
                                "/desktop/qr",
                                "/desktop/shc",
                                "/desktop/shc/new",
                                "/desktop/env",
                                "/desktop/env/new",
                                "/desktop/action-reports",
                                "/desktop/users",
                                "/desktop/edu",
                                "/desktop/edu/status",
                                "/desktop/workplan",
                                "/desktop/heatindex/list",
                                "/desktop/ppe",
                                "/desktop/worklog",
                                "/desktop/dailycheck",
                                "/desktop/workers"}) {
        SCOPED_TRACE(address);
        root->router().go(QString::fromLatin1(address));
        test::settle();
        // Handles what is still pending for the new page, so that the minimum read next is not the
        // previous page's.
        QCoreApplication::processEvents();
        // The window layout's minimum takes in what the current page asks for. Content inside a
        // scroll area does not add its full size, so a page that scrolls passes and one that
        // insists on more room than the window has fails.
        const QSize needed = window.layout()->totalMinimumSize();
        EXPECT_LE(needed.height(), window.height()) << "needs " << needed.width() << "x" << needed.height();
        EXPECT_LE(needed.width(), window.width()) << "needs " << needed.width() << "x" << needed.height();
    }
}

} // namespace
} // namespace veltaro
