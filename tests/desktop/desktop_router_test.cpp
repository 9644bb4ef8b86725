/*
 * Checks how the desktop app turns an address into open pages, first through the plain functions
 * and then through a live router. The free tests feed tables of addresses to the redirect rule,
 * the route matcher and the heat index identity, and walk the real route table against the screen
 * registry. The RouterTest cases share one DesktopRouter built on that same table, with a sign-in
 * flag it reads through a callback. They drive it with go, push and pop, then look at the page
 * stack, the location and the class of the top page. Pages the router drops are destroyed later,
 * so the tests run the pending deletions themselves where destruction matters.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "desktop/desktop_routes.h"
#include "desktop/form_page_shell.h"
#include "desktop/not_found_page.h"
#include "desktop/pending_page.h"
#include "desktop/screen_registry.h"
#include "desktop/screens/accounts/login_screen.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/cost_usage_editor.h"
#include "desktop/screens/edu/education_log_list_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/screens/home/desktop_placeholder_screen.h"
#include "desktop/screens/sites/site_list_screen.h"
#include "desktop/screens/sites/site_write_screen.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/sites/site.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace veltaro {
namespace {

// Runs deletions posted by deleteLater() at once, for all objects, because the receiver is null.
// No event loop runs between the steps of a test, so without this call a dropped page would stay
// in memory.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(RedirectTest, KeepsSignedOutUsersOnTheSignInPage)
{
    const struct {
        const char* path;
        bool signedIn;
        // Where the user is sent instead, or nullopt when the address may stay. An unknown page
        // below "/desktop" stays, since finding it is left to route matching, while "/desk" merely
        // shares the first letters and is sent to "/desktop".
        std::optional<QString> target;
    } cases[] = {
        {"/login", false, std::nullopt},
        {"/desktop", false, "/login"},
        {"/desktop/sites/new", false, "/login"},
        {"/", false, "/login"},
        {"/login", true, "/desktop"},
        {"/", true, "/desktop"},
        {"/elsewhere", true, "/desktop"},
        {"/desk", true, "/desktop"},
        {"/desktop", true, std::nullopt},
        {"/desktop/tbm", true, std::nullopt},
        {"/desktop/no-such-page", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redirectFor(QString::fromUtf8(c.path), c.signedIn), c.target) << c.path << " " << c.signedIn;
}

TEST(RouteMatchTest, FindsTheFirstRouteInTableOrder)
{
    // Table order decides between a fixed and a variable segment: "/desktop/edu/new" has to reach
    // the fixed route and leave id empty. If the route with the parameter came first, the same
    // address would match with the id "new".
    const RouteTable table = desktopRoutes();
    const struct {
        const char* path;
        // One entry for each route in the matched chain, so the length also checks how deep the
        // pages nest; an empty list means that nothing matched.
        QStringList screens; // parent first
        QString id;
    } cases[] = {
        {"/login", {""}, {}},   // built: no pending screen
        {"/desktop", {""}, {}}, // built
        {"/desktop/forms", {""}, {}},
        {"/desktop/edu/workers", {""}, {}}, // built
        {"/desktop/edu/status", {""}, {}},  // built
        {"/desktop/edu", {""}, {}},         // built
        {"/desktop/edu/new", {""}, {}},
        {"/desktop/edu/e7", {""}, "e7"},
        {"/desktop/edu/e7/photos", {"", ""}, "e7"},
        {"/desktop/shc/new", {""}, {}}, // built
        {"/desktop/shc/c1", {""}, "c1"},
        {"/desktop/shc/c1/proof", {""}, "c1"},  // built; a statement's pages stand alone
        {"/desktop/env/c2/photos", {""}, "c2"}, // built
        {"/desktop/sites/new", {"", ""}, {}},   // built
        {"/desktop/sites/s9", {"", ""}, "s9"},
        {"/desktop/files/f1/edit", {"", "", ""}, "f1"},   // built
        {"/desktop/worklog/w1/edit", {"", "", ""}, "w1"}, // built
        {"/desktop/heatindex/list", {""}, {}},            // built
        {"/desktop/heatindex", {""}, {}},
        {"/desktop/workplan/write", {"", "WorkPlanWrite"}, {}},          // the page is built
        {"/desktop/workplan/permit-write", {"", "WorkPermitWrite"}, {}}, // the page is built
        {"/desktop/permit", {""}, {}},                                   // built
        {"/desktop/tbm", {""}, {}},                                      // built
        {"/desktop/council", {""}, {}},                                  // built
        {"/desktop/workers", {""}, {}},
        {"/desktop/sites/s9/extra", {}, {}},
        {"/desktop/unknown", {}, {}},
        {"/desktop/edu/e7/photos/x", {}, {}},
    };
    for (const auto& c : cases) {
        const RouteMatch match = matchRoute(table, QString::fromUtf8(c.path));
        QStringList screens;
        // The chain holds pointers to routes inside the table, so the table must outlive the
        // match.
        for (const RouteDef* route : match.chain)
            screens.append(route->page.pendingScreen);
        EXPECT_EQ(screens, c.screens) << c.path;
        // A missing key yields a null QString, which compares equal to the empty id of the cases
        // without a parameter.
        EXPECT_EQ(match.pathParameters.value("id"), c.id) << c.path;
        // "/login" is found but lies outside the shell, and an unknown address below "/desktop"
        // counts as outside as well because nothing matched.
        EXPECT_EQ(match.inShell, match.found() && QString::fromUtf8(c.path).startsWith("/desktop")) << c.path;
    }
}

TEST(RouteMatchTest, EveryRouteOfTheTableIsReachable)
{
    // A route listed after a broader one that swallows its addresses would never be shown.
    const RouteTable table = desktopRoutes();
    // The lambda calls itself for the children, which needs a named std::function that it can
    // capture by reference.
    std::function<void(const QList<RouteDef>&, const QString&)> check = [&](const QList<RouteDef>& routes,
                                                                            const QString& base) {
        for (const RouteDef& route : routes) {
            // A path with a leading slash stands as it is; any other is joined to its parent's. A
            // child ":id" under "/desktop/sites" gives "/desktop/sites/:id", which is then tried
            // as "/desktop/sites/x1".
            QString path = route.path.startsWith('/') ? route.path : base + '/' + route.path;
            // QString::replace edits in place, so it works on a copy and path keeps its pattern
            // for the children.
            const QString address = QString(path).replace(":id", "x1");
            const RouteMatch match = matchRoute(table, address);
            // A failed assertion leaves just this call of the lambda, before constLast() could
            // touch an empty chain; the calling level goes on with its next route.
            ASSERT_TRUE(match.found()) << address.toStdString();
            // Compares object addresses, not contents: the match must end at this very entry. That
            // works because the loop walks the same table by reference instead of copying its
            // routes.
            EXPECT_EQ(match.chain.constLast(), &route) << address.toStdString();
            check(route.children, path);
        }
    };
    check(table.outside, {});
    check(table.shell, {});
}

TEST(RouteMatchTest, EveryNamedScreenOfTheTableIsBuilt)
{
    // A route whose screen no area registers would show the plain "not built yet" page.
    const ScreenRegistry& registry = ScreenRegistry::all();
    // Gathers the misses instead of stopping at the first, so a single failing run names them all.
    QStringList missing;
    std::function<void(const QList<RouteDef>&)> check = [&](const QList<RouteDef>& routes) {
        for (const RouteDef& route : routes) {
            if (route.pending() && !registry.contains(route.page.pendingScreen))
                missing << route.path + ' ' + route.page.pendingScreen;
            check(route.children);
        }
    };
    const RouteTable table = desktopRoutes();
    check(table.outside);
    check(table.shell);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST(HeatIndexIdentityTest, DependsOnSiteAndDate)
{
    const struct {
        QMap<QString, QString> query;
        // The identity is made from the query text as given, while the target below is parsed from
        // it. With the date "July" the identity is "heatindex-A-July" although no date results,
        // and an empty site counts the same as none.
        const char* identity;
        std::optional<QString> site;
        std::optional<QDate> date;
    } cases[] = {
        {{}, "heatindex-new", std::nullopt, std::nullopt},
        {{{"site", ""}}, "heatindex-new", std::nullopt, std::nullopt},
        {{{"site", "A"}, {"date", "2025-07-01"}}, "heatindex-A-2025-07-01", "A", QDate(2025, 7, 1)},
        {{{"site", "A"}}, "heatindex-A-null", "A", std::nullopt},
        {{{"date", "2025-07-02"}}, "heatindex-null-2025-07-02", std::nullopt, QDate(2025, 7, 2)},
        {{{"site", "A"}, {"date", "July"}}, "heatindex-A-July", "A", std::nullopt},
    };
    for (const auto& c : cases) {
        RouteState state;
        state.queryParameters = c.query;
        EXPECT_EQ(heatIndexIdentity(state), QString::fromUtf8(c.identity));
        const HeatIndexTarget target = heatIndexTarget(state);
        EXPECT_EQ(target.site, c.site) << c.identity;
        EXPECT_EQ(target.date, c.date) << c.identity;
    }
}

// Gives each test its own router over the real route table. A test moves it with go, push and pop
// and reads the result through the helpers below.
class RouterTest : public ::testing::Test {
protected:
    // Runs while the router member still exists, since members are destroyed after TearDown.
    void TearDown() override { flushDeletes(); }

    // Null when the current page is a built one, which is how the helpers below tell the two kinds
    // apart.
    PendingPage* pendingPage() const { return qobject_cast<PendingPage*>(router.currentPage()); }
    // The pending screen's name, or the class of a built page.
    QString screen() const
    {
        if (pendingPage())
            return pendingPage()->screen();
        QWidget* page = router.currentPage();
        // The meta-object's class name carries its namespace, so the last part after "::" is kept:
        // "veltaro::EducationLogWriteScreen" becomes "EducationLogWriteScreen".
        return page ? QString::fromLatin1(page->metaObject()->className()).section(QStringLiteral("::"), -1)
                    : QString();
    }
    QVariant argument(const char* key) const
    {
        return pendingPage() ? pendingPage()->arguments().value(key) : QVariant();
    }

    bool signedIn = true;
    // The callback reads the flag above each time it is called, so a test changes the sign-in
    // state by assigning the flag and navigating again. The flag is declared first so that it is
    // initialised before the router that refers to it.
    DesktopRouter router{desktopRoutes(), [this] { return signedIn; }};
};

TEST_F(RouterTest, StartsOnTheSignInPageWhenSignedOutAndReachesTheShellAfterwards)
{
    signedIn = false;
    int shells = 0;
    // Uses the bare page area as the shell, so no sidebar is needed and the counter shows how
    // often a shell is built.
    router.setShellFactory([&](DesktopRouter&, QWidget* pageArea) {
        ++shells;
        return pageArea;
    });
    router.start();
    EXPECT_EQ(router.location(), "/login");
    EXPECT_NE(qobject_cast<LoginScreen*>(router.currentPage()), nullptr);
    EXPECT_FALSE(router.inShell());
    QWidget* login = router.currentPage();
    router.go("/desktop/sites");
    EXPECT_EQ(router.currentPage(), login) << "the open sign-in page is kept";

    signedIn = true;
    // The sign-in page redirects once the flag is set, so going to it again is what brings the
    // user into the shell.
    router.go("/login");
    EXPECT_EQ(router.location(), "/desktop");
    EXPECT_NE(qobject_cast<DesktopHomeScreen*>(router.currentPage()), nullptr);
    EXPECT_TRUE(router.inShell());
    EXPECT_EQ(shells, 1);

    router.go("/desktop/forms");
    EXPECT_EQ(shells, 1) << "moving inside the shell keeps the shell";

    signedIn = false;
    // The address is the one already open; only the flag has changed. The redirect must therefore
    // be checked on every go, not just when the address differs.
    router.go("/desktop/forms");
    EXPECT_EQ(router.location(), "/login");
    EXPECT_FALSE(router.inShell());
}

TEST_F(RouterTest, CostEditorReadsItsRoundFromTheQuery)
{
    // Looks the page up at each use, because every go below may put another page on top.
    const auto editor = [this] { return dynamic_cast<CostUsageEditor*>(router.currentPage()); };
    router.go(QStringLiteral("/desktop/shc/new?round=2차 정산"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->round(), QStringLiteral("2차 정산"));
    EXPECT_FALSE(editor()->docId().has_value());
    // The location holds the path alone; the query reaches the page but is not part of it.
    EXPECT_EQ(router.location(), "/desktop/shc/new");

    router.go("/desktop/env/new");
    ASSERT_NE(editor(), nullptr);
    // Without a round in the query the editor falls back to this one.
    EXPECT_EQ(editor()->round(), QStringLiteral("총괄분"));

    // The escaped slash must be decoded only after the path is split. "c%2F1" is then one segment
    // and gives the id "c/1"; decoded earlier, it would make two segments and miss the route.
    router.go("/desktop/shc/c%2F1?round=ignored");
    ASSERT_NE(editor(), nullptr) << router.location().toStdString();
    EXPECT_EQ(editor()->docId(), "c/1");
    EXPECT_EQ(editor()->round(), "ignored");
}

TEST_F(RouterTest, ChildPagesStackOverTheirParent)
{
    router.go("/desktop/sites/s1");
    // The matched chain has two routes, the site list and the editor below it, and each gets a
    // page of its own.
    ASSERT_EQ(router.pages().size(), 2);
    QWidget* parent = router.pages().first();
    EXPECT_NE(dynamic_cast<SiteListScreen*>(parent), nullptr);
    EXPECT_NE(dynamic_cast<SiteWriteScreen*>(router.currentPage()), nullptr);
    EXPECT_EQ(router.location(), "/desktop/sites/s1");

    // Popping a page that go opened moves the location up to the parent's address, unlike popping
    // a pushed page.
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.currentPage(), parent);
    EXPECT_EQ(router.location(), "/desktop/sites");
    EXPECT_FALSE(router.pop()) << "the last page stays";

    router.go("/desktop/sites/new");
    EXPECT_EQ(router.pages().first(), parent) << "the same parent is kept";
}

// A cost statement's pages replace one another: none waits, with the form as it was left,
// under another.
TEST_F(RouterTest, CostStatementPagesReplaceOneAnother)
{
    router.go("/desktop/shc/c1/detail");
    ASSERT_EQ(router.pages().size(), 1);
    auto* detail = dynamic_cast<CostDetailPage*>(router.currentPage());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->docId(), "c1");
    router.go("/desktop/shc/c1");
    ASSERT_EQ(router.pages().size(), 1);
    EXPECT_NE(dynamic_cast<CostUsageEditor*>(router.currentPage()), nullptr);
    router.go("/desktop/env/c1/photos");
    EXPECT_EQ(router.pages().size(), 1);
    EXPECT_EQ(router.location(), "/desktop/env/c1/photos");
}

TEST_F(RouterTest, PushedPagesReportTheirClosingWithoutMovingTheLocation)
{
    router.go("/desktop/edu");
    QObject receiver;
    QVariant closedWith;
    // The receiver limits the callback's life: it runs with the value given to pop, as long as the
    // receiver still exists.
    router.push("/desktop/edu/e1", {}, &receiver, [&](const QVariant& result) { closedWith = result; });
    EXPECT_EQ(screen(), "EducationLogWriteScreen");
    EXPECT_EQ(router.pages().size(), 2);
    EXPECT_EQ(router.location(), "/desktop/edu");

    router.pop(QStringLiteral("saved"));
    EXPECT_EQ(closedWith.toString(), "saved");
    EXPECT_NE(dynamic_cast<EducationLogListScreen*>(router.currentPage()), nullptr);

    bool called = false;
    {
        // Destroyed at the end of this block, while the pushed page is still open, so the pop that
        // follows finds no receiver.
        QObject gone;
        router.push("/desktop/edu/e2", {}, &gone, [&](const QVariant&) { called = true; });
    }
    router.pop();
    EXPECT_FALSE(called) << "no callback once the caller is gone";

    router.push("/desktop/edu/new");
    router.go("/desktop/qr");
    EXPECT_EQ(router.pages().size(), 1) << "go replaces pushed pages";
}

TEST_F(RouterTest, HeatIndexEditorIsRebuiltForAnotherSiteOrDate)
{
    router.go("/desktop/heatindex?site=A&date=2025-07-01");
    // QPointer turns null when its widget is destroyed. That proves the old editor is gone, which
    // comparing addresses could not, as a new widget may reuse the memory.
    QPointer<QWidget> first = router.currentPage();
    ASSERT_TRUE(first);

    router.go("/desktop/heatindex?site=A&date=2025-07-01");
    EXPECT_EQ(router.currentPage(), first.data()) << "same identity keeps the open editor";

    router.go("/desktop/heatindex?site=A&date=2025-07-02");
    // The replaced editor is only scheduled for deletion, so the pending deletions have to run
    // before the pointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "another date builds another editor";
    QPointer<QWidget> second = router.currentPage();

    router.go("/desktop/heatindex");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull()) << "a new, empty editor";
}

TEST_F(RouterTest, WorkPlanEditorNeedsASiteInItsExtra)
{
    const auto showsPlanPage = [&] {
        QWidget* page = router.pages().last();
        // The named widget may be the page itself or sit inside a frame, and findChild does not
        // look at the object it is called on, so both are checked.
        return page->objectName() == "workPlanPermitTab" || page->findChild<QWidget*>("workPlanPermitTab");
    };
    router.go("/desktop/workplan/write");
    EXPECT_TRUE(showsPlanPage());

    Site site;
    site.id = "s1";
    site.name = QStringLiteral("A현장");
    router.go("/desktop/workplan");
    // The site travels as a whole object in the extra map under "site", wrapped in a QVariant, and
    // not as part of the address.
    router.push("/desktop/workplan/permit-write", {{"site", QVariant::fromValue(site)}});
    EXPECT_EQ(screen(), "WorkPermitWrite") << "the permit editor is built";
    auto* permit = dynamic_cast<DocEditor*>(router.currentPage());
    ASSERT_NE(permit, nullptr);
    EXPECT_EQ(permit->site().name, QStringLiteral("A현장"));
    EXPECT_FALSE(permit->docId()) << "a new permit has no row until its first save";

    router.push("/desktop/workplan/write", {{"log", "x"}});
    EXPECT_TRUE(showsPlanPage()) << "an extra map without a site";
}

TEST_F(RouterTest, RebuildPagesRecreatesEveryOpenPageForTheSameAddress)
{
    router.go("/desktop/sites/s1");
    router.push("/desktop/edu/e3");
    // Three pages are open: list and editor from go, and the pushed one. The old pointers serve
    // for comparison only and must not be dereferenced after the rebuild.
    const QList<QWidget*> before = router.pages();
    QStringList changes;
    // Connected after the navigation above, so whatever it records comes from the rebuild, which
    // has to leave the location untouched and unannounced.
    QObject::connect(&router, &DesktopRouter::locationChanged, [&](const QString& path) { changes << path; });

    router.rebuildPages();
    const QList<QWidget*> after = router.pages();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(after[i], before[i]);
    EXPECT_EQ(screen(), "EducationLogWriteScreen");
    ASSERT_NE(dynamic_cast<DocEditor*>(router.currentPage()), nullptr);
    EXPECT_EQ(dynamic_cast<DocEditor*>(router.currentPage())->docId(), "e3");
    EXPECT_EQ(router.location(), "/desktop/sites/s1");
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(RouterTest, FramesPlaceholdersAndUnknownAddresses)
{
    router.go("/desktop/permit");
    auto* frame = qobject_cast<FormPageShell*>(router.currentPage());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("작업허가서"));
    ASSERT_NE(frame->child(), nullptr);
    EXPECT_EQ(frame->child()->objectName(), "workPermitTab") << "the frame holds the built permit list";

    router.view()->resize(800, 600);
    auto* back = frame->findChild<QToolButton*>("backButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("양식 목록"));
    // click() runs the handler before it returns, so the new location can be checked on the next
    // line.
    back->click();
    EXPECT_EQ(router.location(), "/desktop/forms");

    router.go("/desktop/settings");
    auto* placeholder = qobject_cast<DesktopPlaceholderScreen*>(router.currentPage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->findChild<QLabel*>("placeholderText")->text(), QStringLiteral("설정·관리 — 준비 중"));

    // matchRoute finds nothing here, yet the router keeps the shell around the not-found page, so
    // the user still has the menu.
    router.go("/desktop/nowhere");
    EXPECT_NE(qobject_cast<NotFoundPage*>(router.currentPage()), nullptr);
    EXPECT_TRUE(router.inShell());
    EXPECT_EQ(DesktopRouter::of(router.currentPage()), &router);
}

} // namespace
} // namespace veltaro
