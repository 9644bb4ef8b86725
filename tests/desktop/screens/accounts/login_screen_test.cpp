/*
 * Drives the sign-in screen through its own widgets and checks the texts it shows and the session
 * that results. The tests that sign in start an embedded backend, create an account, fill the
 * fields, click, and then wait for the screen or the session to change. The session is reached
 * through static calls of AuthService, so it is shared by the whole process. The backend therefore
 * has to stand before the button is pressed, and the hooks a test installs have to be taken back
 * at its end.
 */
#include "desktop/screens/accounts/login_screen.h"
#include "models/accounts/profile.h"
#include "platform/backend/backend_errors.h"
#include "platform/embedded/embedded_project.h"
#include "services/accounts/auth_service.h"
#include "support/embedded_backend.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

using namespace veltaro;

namespace {
// Looks each widget up by its object name at every call. A name that no longer matches gives a
// null pointer, which the helpers and tests use without a check.
struct LoginPage {
    LoginScreen screen;
    QLineEdit* id() { return screen.findChild<QLineEdit*>("idField"); }
    QLineEdit* password() { return screen.findChild<QLineEdit*>("passwordField"); }
    QPushButton* button() { return screen.findChild<QPushButton*>("signInButton"); }

    void type(const QString& idText, const QString& passwordText)
    {
        id()->setText(idText);
        password()->setText(passwordText);
    }
    // Returns false when the wait runs out, so callers assert on it. It follows only the busy
    // flag: call it after the click, since an idle screen satisfies it at once.
    bool settle()
    {
        return test::waitUntil([&] { return !screen.isBusy(); });
    }
};
} // namespace

TEST(LoginScreen, EmptyFieldsAskForBothWithoutCallingTheBackend)
{
    LoginPage page; // no backend at all: a call would throw
    // The id of three blanks is refused like an empty one, so the id is trimmed before the check
    // for emptiness.
    for (const auto& [id, password] : {std::pair{"", "x"}, std::pair{"   ", "x"}, std::pair{"a", ""}}) {
        page.type(id, password);
        page.button()->click();
        EXPECT_FALSE(page.screen.isBusy());
        EXPECT_EQ(page.screen.errorText(), QStringLiteral("아이디와 비밀번호를 모두 입력해주세요"));
    }
}

TEST(LoginScreen, TrimsTheIdKeepsThePasswordAndSignsIn)
{
    test::EmbeddedBackend backend;
    backend.createUser("admin@hq", "관리자", "admin");
    LoginPage page;
    bool signedIn = false;
    QObject::connect(&page.screen, &LoginScreen::signedIn, [&] { signedIn = true; });
    page.type("  admin@hq  ", test::EmbeddedBackend::password);
    page.button()->click();
    page.button()->click(); // a second press while busy starts nothing
    EXPECT_TRUE(page.screen.isBusy());
    // Waits for the signal rather than the busy flag, so the profile read below comes after the
    // screen has reported success.
    ASSERT_TRUE(test::waitUntil([&] { return signedIn; }));
    EXPECT_TRUE(AuthService::isLoggedIn());
    EXPECT_EQ(AuthService::currentProfile()->displayName, QStringLiteral("관리자"));
}

TEST(LoginScreen, WrongPasswordShowsTheAuthMessageWithoutThePassword)
{
    test::EmbeddedBackend backend;
    backend.createUser("admin@hq", "관리자", "admin");
    LoginPage page;
    page.type("admin@hq", " secret with blanks ");
    page.button()->click();
    ASSERT_TRUE(page.settle());
    EXPECT_EQ(page.screen.errorText(), QStringLiteral("[Auth] Invalid login credentials | code: 400"));
    // An enabled id field shows that the form was released after the failure and can be used
    // again.
    EXPECT_TRUE(page.id()->isEnabled());
}

TEST(LoginScreen, InactiveAndDeletedAccountsAreRefusedInKorean)
{
    const struct {
        QJsonObject change;
        QString message;
    } cases[] = {
        {{{"is_active", false}}, "비활성화된 계정입니다. 관리자에게 문의하세요."},
        // "삭제" on the user page: the server refuses the sign-in itself.
        {{{"deleted_at", "2026-01-05T09:00:00+00:00"}}, "삭제된 계정입니다. 관리자에게 문의하세요."},
    };
    for (const auto& c : cases) {
        test::EmbeddedBackend backend;
        backend.signInAsNewUser("admin@hq", "관리자", "admin");
        const QString id = backend.createUser("m@site", "현장", "site_manager");
        test::updateRows("profiles", "id", id, c.change);
        // Ends the administrator's session, so that the isLoggedIn() check below can only speak of
        // the refused attempt.
        AuthService::signOut();

        LoginPage page;
        page.type("m@site", test::EmbeddedBackend::password);
        page.button()->click();
        ASSERT_TRUE(page.settle());
        EXPECT_EQ(page.screen.errorText(), c.message);
        EXPECT_FALSE(AuthService::isLoggedIn());
    }
}

TEST(LoginScreen, FailureTextsOfOtherErrorsAreGeneralAndHideThePassword)
{
    const auto error = std::make_exception_ptr(std::runtime_error("bad hunter2 value"));
    // The seven letters of the password become four dots, so the mask does not tell its length.
    EXPECT_EQ(LoginScreen::signInFailureText(error, "hunter2"), QStringLiteral("[General] Exception: bad •••• value"));
    const auto auth = std::make_exception_ptr(AuthError("refused", std::nullopt));
    EXPECT_EQ(LoginScreen::signInFailureText(auth, "pw"), QStringLiteral("[Auth] refused | code: null"));
}

TEST(LoginScreen, FirstRunCreatesTheAdministratorAndSignsIn)
{
    test::EmbeddedBackend backend;
    auto project = backend.shared();
    // The first hook decides whether setup is offered, the second makes the account. Both capture
    // the shared project by value, which keeps it alive as long as they are installed.
    FirstRunSetup::install({[project] { return !project->hasAccounts(); },
                            [project](const QString& id, const QString& name, const QString& pw) {
                                project->createFirstAdministrator(id, name, pw);
                            }});
    LoginPage page;
    auto field = [&](const char* name) { return page.screen.findChild<QLineEdit*>(name); };
    ASSERT_TRUE(field("setupId")->isVisibleTo(&page.screen));
    field("setupId")->setText("first@admin");
    field("setupName")->setText("첫 관리자");
    field("setupPassword")->setText("long-enough");
    field("setupPasswordAgain")->setText("different");
    page.screen.findChild<QPushButton*>("setupButton")->click();
    // "different" does not match "long-enough", so the press must leave the project without
    // accounts.
    EXPECT_FALSE(project->hasAccounts());

    field("setupPasswordAgain")->setText("long-enough");
    page.screen.findChild<QPushButton*>("setupButton")->click();
    // The session is set before the profile is read: wait for both.
    ASSERT_TRUE(test::waitUntil([&] { return AuthService::isLoggedIn() && AuthService::currentProfile(); }));
    EXPECT_EQ(AuthService::currentProfile()->role, UserRole::admin);
    // The hooks are static and would outlive this test, and a login screen built later would still
    // meet them.
    FirstRunSetup::install({});
}
