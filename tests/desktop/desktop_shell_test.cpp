/*
 * Checks the sidebar's rules on their own and then the whole shell inside a real router. The
 * ShellTest fixture joins a fake session, preferences held in memory and the route table; open()
 * sets the profile, shows the window and navigates, which builds the shell. The site list arrives
 * later, so tests that depend on the selected site wait for it first. The selected site and the
 * preference store are shared by the whole process, so the fixture sets them up before each test
 * and clears them afterwards. Further tests read drawn pixels to check colours, focus marks and
 * shortened names.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "services/kit/revision_counter.h"
#include "services/sites/site_service.h"
#include "support/fake_shell_session.h"
#include "support/focus_marks.h"
#include "support/keys.h"
#include "support/memory_preferences.h"
#include "support/photo_test_files.h"
#include "support/site_values.h"
#include "support/wait.h"
#include "theme/app_colors.h"
#include "widgets/elided_label.h"
#include "widgets/reading_order.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace veltaro {
namespace {

using test::site;

// In these tests an admin gets the developer menu and a worker the site manager's.
Profile profile(UserRole role, const QString& name = QStringLiteral("김관리"))
{
    Profile p;
    p.id = QStringLiteral("u1");
    p.displayName = name;
    p.role = role;
    p.siteId = QStringLiteral("a");
    p.isActive = true;
    return p;
}

using FakeSession = test::FakeShellSession;

QStringList labels(const QList<DesktopMenuItem>& items)
{
    QStringList out;
    for (const DesktopMenuItem& item : items)
        out << item.label;
    return out;
}

TEST(SidebarTest, ActiveEntryFollowsTheLocation)
{
    // "/desktop" must match exactly, or its entry would light up on every page below it. The other
    // entries also cover deeper addresses, but only at a slash: "/desktop/sites/new" belongs to
    // "/desktop/sites", while "/desktop/sitesx" does not.
    const struct {
        const char* location;
        QStringList active;
    } cases[] = {
        {"/desktop", {"홈"}},
        {"/desktop/tbm", {}},
        {"/desktop/sites/new", {"현장 관리"}},
        {"/desktop/sites", {"현장 관리"}},
        {"/desktop/sitesx", {}},
        {"/desktop/files/f1/edit", {"자료실"}},
        {"/desktop/qr-store", {"QR저장"}},
        {"/desktop/forms", {"서류 작성"}},
    };
    for (const auto& c : cases) {
        // Collects every entry that claims the location, so two entries lit at once fail the
        // comparison too.
        QStringList active;
        for (const DesktopMenuItem& item : desktopRoleMenu(DesktopRole::developer))
            if (Sidebar::routeIsActive(item.route, QString::fromUtf8(c.location)))
                active << item.label;
        EXPECT_EQ(active, c.active) << c.location;
    }
}

TEST(SidebarTest, RoleMenusInOrder)
{
    EXPECT_EQ(labels(desktopRoleMenu(DesktopRole::developer)),
              (QStringList{"홈", "ID/PW 생성", "현장 관리", "서류 작성", "QR코드", "QR저장", "공지", "자료실",
                           "서류 조회", "시스템 모니터링"}));
    EXPECT_EQ(labels(desktopRoleMenu(DesktopRole::siteManager)),
              (QStringList{"홈", "서류 작성", "근로자 계정", "QR코드", "QR저장", "결재·서명 설정", "공지", "자료실",
                           "서류 조회"}));
    const RouteTable table = desktopRoutes();
    for (DesktopRole role : {DesktopRole::developer, DesktopRole::siteManager})
        for (const DesktopMenuItem& item : desktopRoleMenu(role)) {
            EXPECT_TRUE(matchRoute(table, item.route).found()) << item.route.toStdString();
            // An entry stores just the middle of the resource path: "folder" is looked up as
            // ":/icons/folder.svg".
            EXPECT_FALSE(QIcon(QStringLiteral(":/icons/%1.svg").arg(item.icon)).isNull()) << item.icon.toStdString();
        }
}

// Holds a router whose shell comes from the real factory, fed by a fake session. Tests alter the
// session or the preferences before open(), so that the shell already finds them when it is built.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
        // The order matters: the newest site comes first, so "c" is index 0 and the fallback
        // choice, "b" is 1 and "a" is 2.
        session->sites = {site("c"), site("b"), site("a")};
        router.setShellFactory(DesktopShell::factory(session));
        // Counts the pages shown, so that a test can tell a page that was kept from one that was
        // built again.
        QObject::connect(&router, &DesktopRouter::pageShown, [this] { ++pagesShown; });
    }
    void TearDown() override
    {
        router.view()->hide();
        // Widgets left behind are destroyed here, while the preference store is still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
    }

    void open(const std::optional<Profile>& who, const QString& address)
    {
        // The profile has to be in place before go(), which builds the shell with its menu and
        // user name.
        session->profile = who;
        router.view()->resize(1200, 760);
        router.view()->show();
        router.go(address);
    }
    // A shell left behind waits hidden for its deferred deletion.
    DesktopShell* shell() const
    {
        for (DesktopShell* candidate : router.view()->findChildren<DesktopShell*>())
            if (!candidate->isHidden())
                return candidate;
        return nullptr;
    }
    // Needs an open shell: shell() returns null on the sign-in page, and the result is used
    // unchecked.
    Sidebar* sidebar() const { return shell()->sidebar(); }
    // Null for a site manager, whose sidebar has no selector.
    SiteScopeSelector* selector() const { return sidebar()->selector(); }
    // Waits until the list request has finished, whether it succeeded or failed. It needs a user
    // who has a selector.
    bool waitForSites() const
    {
        return test::waitUntil([this] { return selector()->loaded(); });
    }
    QStringList activeLabels() const
    {
        QStringList out;
        for (SidebarEntry* entry : sidebar()->entries())
            if (entry->isActive())
                out << entry->item().label;
        return out;
    }
    QString userText(const char* name) const
    {
        auto* label = sidebar()->findChild<QLabel*>(QString::fromLatin1(name));
        // A shortened label may show less than its text, so the full text is asked for. The cast
        // also accepts null, and a missing label ends as an empty string.
        if (auto* elided = qobject_cast<ElidedLabelProbe*>(label))
            return elided->fullText();
        return label ? label->text() : QString();
    }
    using ElidedLabelProbe = ElidedLabel;

    std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>();
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    // Declared after the session, which the callback reads whenever the router asks whether the
    // user is signed in.
    DesktopRouter router{desktopRoutes(), [this] { return bool(session->signedIn); }};
    int pagesShown = 0;
};

// What a widget draws itself, over nothing.
QImage drawnAlone(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background that render() paints by default.
    // Pixels the widget does not draw keep alpha 0, which the checks for boxes and padding rely
    // on.
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The most opaque pixel of a region: the ink of the text drawn there.
QColor inkIn(const QImage& image, const QRect& region)
{
    // Starts at alpha 0, so a region without ink returns a fully transparent colour. The region
    // must lie inside the image.
    QColor ink(Qt::transparent);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y).alpha() > ink.alpha())
                ink = image.pixelColor(x, y);
    return ink;
}

bool near(const QColor& a, const QColor& b)
{
    // Allows 24 steps in each channel, since thin smoothed text may not reach its full colour: 231
    // still passes for 255, 230 does not.
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
}

// An entry draws its own state: the current one on a lighter rounded box with white
// text, the others on the sidebar itself in the menu colour; a name longer than the
// entry ends before the entry's padding.
TEST_F(ShellTest, MenuEntriesDrawTheirStateAndKeepLongNamesInside)
{
    open(profile(UserRole::admin), "/desktop");
    SidebarEntry* current = sidebar()->entries().at(0);
    SidebarEntry* other = sidebar()->entries().at(1);
    ASSERT_TRUE(current->isActive());
    ASSERT_FALSE(other->isActive());
    EXPECT_EQ(current->accessibleName(), QStringLiteral("홈"));

    const QImage on = drawnAlone(current);
    const QImage off = drawnAlone(other);
    // Six pixels from the right edge at half height: inside the rounded box, but clear of the
    // name.
    const QPoint beside(on.width() - 6, on.height() / 2);
    EXPECT_GT(on.pixelColor(beside).alpha(), 0) << "the current entry's box";
    EXPECT_EQ(off.pixelColor(beside).alpha(), 0) << "no box behind the others";
    EXPECT_EQ(on.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    // Covers x 44 to 103, where the name is drawn.
    const QRect text(44, 0, 60, on.height());
    EXPECT_TRUE(near(inkIn(on, text), Qt::white)) << inkIn(on, text).name().toStdString();
    EXPECT_TRUE(near(inkIn(off, text), AppColors::sidebarText)) << inkIn(off, text).name().toStdString();
    EXPECT_GE(current->height(), 40) << "the entry's padding around its name";

    const DesktopMenuItem item{QStringLiteral("아주 긴 메뉴 이름이 사이드바의 폭을 넘어가는 경우의 항목"),
                               QStringLiteral("folder"), QStringLiteral("/desktop/files")};
    SidebarEntry narrow(item);
    narrow.resize(160, narrow.sizeHint().height());
    const QImage cut = drawnAlone(&narrow);
    // Shows that the name really does not fit into 160 pixels; otherwise the padding check below
    // would prove nothing.
    EXPECT_GT(narrow.sizeHint().width(), 160);
    EXPECT_GT(inkIn(cut, QRect(44, 0, 90, cut.height())).alpha(), 0) << "the start of the name shows";
    // The last 13 columns, x 147 to 159, must stay without any ink.
    EXPECT_EQ(inkIn(cut, QRect(160 - 13, 0, 13, cut.height())).alpha(), 0) << "nothing in the right padding";
}

// Where Tab goes past a page's last control: the site selector and the sign-out show that
// they hold the focus, on the sidebar's dark ground.
TEST_F(ShellTest, TheSidebarsControlsShowTheFocus)
{
    open(profile(UserRole::admin), "/desktop");
    ASSERT_TRUE(waitForSites());
    ASSERT_TRUE(test::settle());
    // A widget holds the keyboard focus only in an active window, so the window is activated
    // before the focus marks are compared.
    test::showActive(router.view());
    const QList<QWidget*> stops = readingOrderStops(sidebar());
    ASSERT_TRUE(stops.contains(selector()));
    auto* logout = sidebar()->findChild<QToolButton*>(QStringLiteral("logoutButton"));
    ASSERT_TRUE(logout && stops.contains(logout));
    for (QWidget* stop : stops)
        EXPECT_TRUE(test::showsFocus(stop, stop == selector() ? static_cast<QWidget*>(logout) : selector(), true))
            << stop->objectName().toStdString() << " shows no focus";
}

TEST_F(ShellTest, SiteManagerSeesTheirMenuWithoutSelector)
{
    open(profile(UserRole::worker, QStringLiteral("박현장")), "/desktop/forms");
    EXPECT_EQ(sidebar()->role(), DesktopRole::siteManager);
    EXPECT_EQ(sidebar()->selector(), nullptr);
    EXPECT_EQ(sidebar()->entries().size(), 9);
    EXPECT_EQ(activeLabels(), QStringList{"서류 작성"});
    EXPECT_EQ(userText("userName"), QStringLiteral("박현장"));
    EXPECT_EQ(userText("userRole"), QStringLiteral("현장관리자"));

    QWidget* page = router.currentPage();
    // For an admin the same call builds the open pages again.
    SiteScope::set(QStringLiteral("b"));
    EXPECT_EQ(router.currentPage(), page) << "a site manager's pages never rebuild for the selection";
}

TEST_F(ShellTest, UserWithoutProfileIsAnAnonymousSiteManager)
{
    // Without a profile the shell falls back to the site manager's role, the one with the smaller
    // menu.
    open(std::nullopt, "/desktop");
    EXPECT_EQ(userText("userName"), QStringLiteral("사용자"));
    EXPECT_EQ(userText("userRole"), QStringLiteral("현장관리자"));
    EXPECT_EQ(activeLabels(), QStringList{"홈"});
}

TEST_F(ShellTest, MenuHighlightAndClicksFollowTheRouter)
{
    open(profile(UserRole::admin), "/desktop/sites/new");
    EXPECT_EQ(userText("userRole"), QStringLiteral("개발자"));
    EXPECT_EQ(activeLabels(), QStringList{"현장 관리"});

    router.go("/desktop/tbm");
    EXPECT_TRUE(activeLabels().isEmpty());

    router.go("/desktop");
    EXPECT_EQ(activeLabels(), QStringList{"홈"});
    router.push("/desktop/sites/s1");
    EXPECT_EQ(activeLabels(), QStringList{"홈"}) << "a pushed page keeps the location";

    // Index 8, counted from 0, is the ninth entry of the developer menu, the document archive.
    sidebar()->entries().at(8)->click();
    EXPECT_EQ(router.location(), "/desktop/doc-archive");
    EXPECT_EQ(activeLabels(), QStringList{"서류 조회"});
}

// The page shown already works on the newest site (the fallback without a selection):
// selecting it keeps the page instead of building it and reading everything again.
TEST_F(ShellTest, FirstSignInSelectsAndRemembersTheNewestSiteAndKeepsThePage)
{
    open(profile(UserRole::admin), "/desktop");
    QWidget* first = router.currentPage();
    // Taken after open(), so the first showing of the page is not counted in the differences
    // below.
    const int shownBefore = pagesShown;
    ASSERT_TRUE(waitForSites());
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("c"));
    EXPECT_EQ(prefs->values.value("admin_selected_site_id"), "c");
    EXPECT_EQ(selector()->currentText(), QStringLiteral("현장 c"));
    EXPECT_EQ(selector()->count(), 3);
    EXPECT_EQ(router.currentPage(), first);
    EXPECT_EQ(pagesShown - shownBefore, 0);
    // The scope key follows the selection even though the page itself was kept.
    EXPECT_EQ(shell()->scopeKey(), "scope_c");

    // A site picked by hand builds the page again, once.
    SiteScope::set(QStringLiteral("b"));
    EXPECT_TRUE(test::waitUntil([&] { return router.currentPage() != first; }));
    EXPECT_EQ(pagesShown - shownBefore, 1);
    EXPECT_EQ(shell()->scopeKey(), "scope_b");
}

TEST_F(ShellTest, RememberedSiteIsKeptOrMended)
{
    const struct {
        const char* name;
        QString remembered;
        QList<Site> sites;
        std::optional<QString> selected;
        // The row in the case's own site list; -1 is a combo box without a current row.
        int index;
        QString hint;
    } cases[] = {
        {"remembered site still there", "b", {site("c"), site("b")}, "b", 1, "현장 선택"},
        {"remembered site was deleted", "gone", {site("c"), site("b")}, "c", 0, "현장 선택"},
        {"no sites at all", "gone", {}, std::nullopt, -1, "현장 없음"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection outlives the shell, so each case clears it. Otherwise the choice of the
        // case before would hide what the remembered value does.
        SiteScope::resetForTesting();
        prefs->values.insert("admin_selected_site_id", c.remembered);
        session->sites = c.sites;
        open(profile(UserRole::admin), "/desktop");
        ASSERT_TRUE(waitForSites());
        EXPECT_EQ(SiteScope::selected(), c.selected);
        EXPECT_EQ(selector()->currentIndex(), c.index);
        EXPECT_EQ(selector()->placeholderText(), c.hint);
        // Leaving through the sign-in page drops the shell, so the next case builds a new one and
        // reads its own sites. The flag is set back only after go(), because a signed-in user
        // would be redirected from "/login" to "/desktop".
        session->signedIn = false;
        router.go("/login");
        session->signedIn = true;
    }
}

TEST_F(ShellTest, FailedSiteLoadLeavesSelectorEmptyAndSelectionAlone)
{
    prefs->values.insert("admin_selected_site_id", "b");
    // A failed load is not an empty list: with no sites the remembered choice is cleared, but
    // after a failure it has to survive.
    session->failList = true;
    open(profile(UserRole::admin), "/desktop");
    ASSERT_TRUE(waitForSites());
    EXPECT_EQ(selector()->count(), 0);
    EXPECT_EQ(selector()->placeholderText(), QStringLiteral("현장 없음"));
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("b"));
}

TEST_F(ShellTest, PickingAnotherSiteRebuildsEveryOpenPageForTheSameAddress)
{
    prefs->values.insert("admin_selected_site_id", "b");
    open(profile(UserRole::admin), "/desktop/sites/b");
    router.push("/desktop/edu/e1");
    ASSERT_TRUE(waitForSites());
    const QList<QWidget*> before = router.pages();

    // QComboBox emits activated only when a user picks a row, not when code sets the index, so the
    // test emits it by hand. Row 2 is site "a".
    emit selector()->activated(2);
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("a"));
    EXPECT_EQ(prefs->values.value("admin_selected_site_id"), "a");
    const QList<QWidget*> after = router.pages();
    // Two pages come from the address, list and editor, and one from the push.
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(after[i], before[i]);
    EXPECT_EQ(router.location(), "/desktop/sites/b");
    EXPECT_NE(dynamic_cast<EducationLogWriteScreen*>(router.currentPage()), nullptr);

    SiteScope::set(QStringLiteral("c"));
    EXPECT_EQ(selector()->currentIndex(), 0) << "the selector follows a change made elsewhere";
}

TEST_F(ShellTest, LogoutSignsOutAndReturnsToTheSignInPage)
{
    open(profile(UserRole::admin), "/desktop/forms");
    ASSERT_TRUE(waitForSites());
    auto* logout = sidebar()->findChild<QToolButton*>("logoutButton");
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->toolTip(), QStringLiteral("로그아웃"));

    session->failSignOut = true;
    logout->click();
    ASSERT_TRUE(test::waitUntil([this] { return session->signOuts == 1; }));
    // The counter rises for a failed attempt as well, perhaps before the shell has handled the
    // result, so pending events run before the location is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(router.location(), "/desktop/forms") << "a failed sign-out stays on the page";

    session->failSignOut = false;
    logout->click();
    ASSERT_TRUE(test::waitUntil([this] { return router.location() == "/login"; }));
    EXPECT_FALSE(router.inShell());
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("c")) << "the selected site stays remembered";
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

TEST_F(ShellTest, ALongSiteNameStaysInsideTheSidebarAndNewSitesShowAtOnce)
{
    Site longName = site("long");
    longName.name =
        QStringLiteral("서울특별시 강남구 테헤란로 공동주택 신축공사 제2공구 지하주차장 및 부대토목공사 현장");
    // The long name comes first and nothing is remembered, so the fallback selects it.
    session->sites = {longName, site("b")};
    open(profile(UserRole::admin), "/desktop");
    ASSERT_TRUE(waitForSites());
    ASSERT_EQ(SiteScope::selected(), QStringLiteral("long"));
    // U+2026 is the ellipsis that marks a shortened name.
    EXPECT_TRUE(selector()->shownText().endsWith(QChar(0x2026))) << selector()->shownText().toStdString();
    EXPECT_LE(selector()->geometry().right(), Sidebar::fixedWidth);
    // This check has to come before showPopup(), which creates the list.
    EXPECT_EQ(selector()->findChild<QAbstractItemView*>(), nullptr) << "the list is made when first opened";

    selector()->showPopup();
    QWidget* popup = selector()->view()->window();
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popup->width(), selector()->width()) << "the list is never wider than the selector";
    EXPECT_EQ(selector()->view()->verticalScrollBar()->maximum(), 0) << "both rows show, nothing scrolls";
    const QImage list = popup->grab().toImage();
    test::saveShot(router.view(), "site_selector_long_name.png");
    test::saveShot(popup, "site_selector_popup.png");
    // With two rows, three quarters of the height falls in the lower one, while the chosen site is
    // in the upper. The point lies near the right edge, and a lightness below 128 is in the darker
    // half of the scale.
    EXPECT_LT(list.pixelColor(list.width() - 6, list.height() * 3 / 4).lightness(), 128)
        << "a row that is not chosen stands on the dark list";
    selector()->hidePopup();

    // The new site goes in front, where the fallback would pick it, so the last check shows that a
    // reload does not replace an existing choice.
    session->sites = {site("new"), longName, site("b")};
    // Raising the revision is the sole signal given here; the selector must fetch the list again
    // by itself.
    SiteService::revision().bump();
    EXPECT_TRUE(test::waitUntil([&] { return selector()->count() == 3; })) << "a site added on the site list";
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("long")) << "the choice stays";
}

} // namespace
} // namespace veltaro
