/*
 * Checks how the application, its router and its session fit together: whether the session is
 * signed in decides between the sign-in page and the shell, and the user's role decides the menu.
 * The first two tests each build an application with a fixed starting state. The fixture keeps one
 * application through several sign-ins, changing the fake session and then routing again. Site
 * scope and preferences are shared by the whole process, so they are reset around each of its
 * tests.
 */
#include <gtest/gtest.h>

#include "desktop/app_window.h"
#include "desktop/desktop_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screens/accounts/login_screen.h"
#include "desktop/veltaro_app.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "support/fake_shell_session.h"
#include "support/memory_preferences.h"
#include "support/site_values.h"
#include "support/wait.h"

#include <QApplication>

#include <QToolButton>

namespace veltaro {
namespace {

// The id is derived from the name, so different names give different users. Each is active and
// belongs to site "a".
Profile userProfile(UserRole role, const char* name)
{
    Profile p;
    p.id = QStringLiteral("u-") + QString::fromUtf8(name);
    p.displayName = QString::fromUtf8(name);
    p.role = role;
    p.siteId = QStringLiteral("a");
    p.isActive = true;
    return p;
}

TEST(VeltaroAppTest, WindowShowsTheRoutedPagesStartingSignedOutOnTheSignInPage)
{
    AppWindow window;
    VeltaroApp app(window, BackendConfig{});
    EXPECT_EQ(window.centralWidget(), app.router().view());
    EXPECT_EQ(app.router().location(), "/login");
    EXPECT_NE(qobject_cast<LoginScreen*>(app.router().currentPage()), nullptr);
}

TEST(VeltaroAppTest, SignedInSessionOpensTheHomePageInTheShell)
{
    Profile admin;
    admin.id = "u1";
    admin.displayName = "관리자";
    admin.role = UserRole::admin;
    AppWindow window;
    // The last argument tells the application whether someone is signed in. It is always true
    // here, so the first location is already the home page.
    VeltaroApp app(window, BackendConfig{}, std::make_shared<FixedShellSession>(admin), [] { return true; });
    EXPECT_EQ(app.router().location(), "/desktop");
    auto* shell = window.findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->sidebar()->role(), DesktopRole::developer);
}

class VeltaroAppSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs after the members are built, so the application already exists, signed out, when
        // the sites are filled in.
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(std::make_shared<test::MemoryPreferences>());
        session->sites = {test::site("c"), test::site("b"), test::site("a")};
    }
    void TearDown() override
    {
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
    }

    // What the sign-in page does once the password is accepted.
    void signIn(const Profile& who)
    {
        // Both are set before routing, because the application asks the session for its state to
        // decide whether "/login" leads on to the home page.
        session->profile = who;
        session->signedIn = true;
        app.router().go("/login");
    }
    // Skips hidden shells so that one left from an earlier sign-in is not taken for the current
    // one. Gives null when none is showing; menu() and logout() need one.
    DesktopShell* shell() const
    {
        for (DesktopShell* candidate : window.findChildren<DesktopShell*>())
            if (!candidate->isHidden())
                return candidate;
        return nullptr;
    }
    QStringList menu() const
    {
        QStringList labels;
        for (SidebarEntry* entry : shell()->sidebar()->entries())
            labels << entry->item().label;
        return labels;
    }
    void logout()
    {
        shell()->sidebar()->findChild<QToolButton*>("logoutButton")->click();
        ASSERT_TRUE(test::waitUntil([this] { return app.router().location() == "/login"; }));
    }

    // Declared before app, whose initialiser uses it.
    std::shared_ptr<test::FakeShellSession> session = [] {
        auto signedOut = std::make_shared<test::FakeShellSession>();
        signedOut->signedIn = false;
        return signedOut;
    }();
    AppWindow window;
    VeltaroApp app{window, BackendConfig{}, session, [this] { return bool(session->signedIn); }};
};

TEST_F(VeltaroAppSessionTest, EachSignInGetsTheMenuOfItsRole)
{
    window.resize(AppWindow::openingSize);
    window.show();
    EXPECT_EQ(app.router().location(), "/login");

    signIn(userProfile(UserRole::admin, "관리자"));
    EXPECT_EQ(app.router().location(), "/desktop");
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(menu().size(), 10);
    ASSERT_TRUE(test::waitUntil([this] { return shell()->sidebar()->selector()->loaded(); }));
    // "c" is first in the session's list, though the profile names site "a".
    EXPECT_EQ(SiteScope::selected(), QStringLiteral("c"));

    QWidget* page = app.router().currentPage();
    // Index 1 is site "b", the second in that list.
    emit shell()->sidebar()->selector()->activated(1);
    EXPECT_NE(app.router().currentPage(), page) << "picking another site rebuilds the page";
    EXPECT_EQ(app.router().location(), "/desktop");

    logout();
    EXPECT_NE(qobject_cast<LoginScreen*>(app.router().currentPage()), nullptr);
    EXPECT_TRUE(test::waitUntil([this] {
        return window.focusWidget() && window.focusWidget()->objectName() == "idField";
    })) << "the next ID is typed at once";

    signIn(userProfile(UserRole::siteManager, "현장"));
    ASSERT_NE(shell(), nullptr);
    // A site manager has one entry fewer than the admin and no site selector.
    EXPECT_EQ(menu().size(), 9);
    EXPECT_EQ(menu().at(2), QStringLiteral("근로자 계정"));
    EXPECT_EQ(shell()->sidebar()->selector(), nullptr);
}

} // namespace
} // namespace veltaro
