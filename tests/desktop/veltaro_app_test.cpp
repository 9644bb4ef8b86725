#include <gtest/gtest.h>

#include "desktop/app_window.h"
#include "desktop/desktop_shell.h"
#include "desktop/pending_page.h"
#include "desktop/veltaro_app.h"

namespace veltaro {
namespace {

TEST(VeltaroAppTest, WindowShowsTheRoutedPagesStartingSignedOutOnTheSignInPage)
{
    AppWindow window;
    VeltaroApp app(window, BackendConfig{});
    EXPECT_EQ(window.centralWidget(), app.router().view());
    EXPECT_EQ(app.router().location(), "/login");
    auto* page = qobject_cast<PendingPage*>(app.router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screen(), "LoginScreen");
}

TEST(VeltaroAppTest, SignedInSessionOpensTheHomePageInTheShell)
{
    Profile admin;
    admin.id = "u1";
    admin.displayName = "관리자";
    admin.role = UserRole::admin;
    AppWindow window;
    VeltaroApp app(window, BackendConfig{}, std::make_shared<FixedShellSession>(admin), [] { return true; });
    EXPECT_EQ(app.router().location(), "/desktop");
    auto* shell = window.findChild<DesktopShell*>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->sidebar()->role(), DesktopRole::developer);
}

} // namespace
} // namespace veltaro
