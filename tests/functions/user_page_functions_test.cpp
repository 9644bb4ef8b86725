// The user page against a hosted-style project: the program's .env names the project
// (veltaro-admin serve behind the gateway that runs the account functions under Deno), and
// the page creates a worker and resets its password through those functions. Run by
// run.sh, which sets VELTARO_URL, VELTARO_ANON_KEY and the administrator's credentials.
#include "desktop/screens/admin/password_dialogs.h"
#include "desktop/screens/admin/user_account_form.h"
#include "desktop/screens/admin/user_management_screen.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "models/accounts/profile.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "services/accounts/auth_service.h"
#include "theme/app_theme.h"
#include "widgets/switch_box.h"

#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {
namespace {

// An unset variable comes back as an empty string, so the isEmpty() check in the test covers both
// unset and blank.
QString setting(const char* name) { return qEnvironmentVariable(name); }

// The steps depend on their order: the administrator's session carries the page through create and
// reset, the account made in the first half is the one reset in the second, and the last part
// replaces that session with the worker's own.
TEST(UserPageThroughFunctions, CreatesAWorkerAndResetsItsPassword)
{
    ASSERT_FALSE(setting("VELTARO_URL").isEmpty()) << "run by tests/functions/run.sh";
    test::TempDir dir;
    QFile env(dir.file(QStringLiteral(".env")));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    // The two-argument arg() fills both places in one pass, so a percent sign inside the URL or
    // key is not taken for a placeholder.
    env.write(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_KEY=%2\n")
                  .arg(setting("VELTARO_URL"), setting("VELTARO_ANON_KEY"))
                  .toUtf8());
    // Closed before the config is resolved, so that buffered text is on disk when the path is
    // read.
    env.close();
    BackendConfigInputs inputs;
    inputs.envVarPath = env.fileName();
    inputs.dataDirOption = dir.file(QStringLiteral("data"));
    const BackendConfig config = resolveBackendConfig(inputs);
    // Without this check a .env that was not picked up could let the rest run against another kind
    // of backend, and the account functions would go untested.
    ASSERT_EQ(config.kind, BackendConfig::Kind::Hosted);
    ASSERT_EQ(connectBackend(config), nullptr);
    // A refused sign-in throws, as the old-password check at the end relies on, so wrong
    // administrator credentials end the test here.
    AuthService::signIn(setting("VELTARO_ADMIN_EMAIL"), setting("VELTARO_ADMIN_PASSWORD"));
    const test::SiteRef site = test::saveSite(QStringLiteral("함수 현장"));

    QWidget host;
    host.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    host.resize(1400, 900);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the layout hands it to host, which deletes it when the
    // test ends.
    auto* screen = new UserManagementScreen;
    column->addWidget(screen);
    host.show();
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));

    // Created through create-user, then placed on its site and given its AI flags by e-mail.
    screen->openCreate();
    // A page that opened no panel gives a null form, which the assertion reports instead of a
    // crash on the lookups below.
    UserAccountForm* form = screen->sheet() ? screen->sheet()->findChild<UserAccountForm*>() : nullptr;
    ASSERT_TRUE(form);
    auto* role = form->findChild<QComboBox*>(QStringLiteral("roleChoice"));
    role->setCurrentIndex(role->findText(QStringLiteral("현장근로자")));
    auto* siteChoice = form->findChild<QComboBox*>(QStringLiteral("siteChoice"));
    // Picked by the id held as item data, not by label; the stored row is compared with the same
    // id.
    siteChoice->setCurrentIndex(siteChoice->findData(site.id));
    // Typed with capitals while the row lookup and the sign-ins below use the lower-case address,
    // so the account must be found under that form.
    form->findChild<QLineEdit*>(QStringLiteral("emailField"))->setText(QStringLiteral("Deno.Worker@functions.test"));
    form->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("함수 근로자"));
    form->findChild<QLineEdit*>(QStringLiteral("titleField"))->setText(QStringLiteral("철근공"));
    // Only this switch is touched. The row must then hold false for ai_test_enabled and true for
    // ai_settings_enabled, which would show up two flags written the wrong way round.
    form->findChild<SwitchBox*>(QStringLiteral("aiTestSwitch"))->setChecked(false);
    // Read before submitting, while the form still exists. The test never types a password; it
    // takes the one the field already holds.
    const QString firstPassword = form->findChild<QLineEdit*>(QStringLiteral("passwordField"))->text();
    test::saveShot(&host, QStringLiteral("user_page_functions_create.png"));
    form->findChild<QPushButton*>(QStringLiteral("submitAccount"))->click();
    // A create closes the panel, which deletes the form.
    const QPointer<UserAccountForm> watched = form;
    // The wait ends either way: on success the QPointer turns null, on a refusal the form stays
    // and stops submitting.
    ASSERT_TRUE(test::waitUntil([watched] { return !watched || !watched->isSubmitting(); }));
    test::settle();
    // The text after << is evaluated only when the check fails. On the passing path form points at
    // a deleted widget and must not be read.
    ASSERT_EQ(test::toastText(screen), QStringLiteral("계정을 생성했습니다.")) << test::toastText(form).toStdString();
    ASSERT_TRUE(test::waitUntil([&] {
        for (const Profile& p : screen->shownAccounts())
            if (p.displayName == QStringLiteral("함수 근로자"))
                return true;
        return false;
    }));
    test::saveShot(&host, QStringLiteral("user_page_functions_list.png"));
    // Reads the stored row itself, so the checks do not rest on what the page chooses to list.
    const QJsonObject row = test::rowWhere(QStringLiteral("profiles"), QStringLiteral("email"),
                                           QStringLiteral("deno.worker@functions.test"));
    EXPECT_EQ(row.value("role").toString(), QStringLiteral("worker"));
    EXPECT_EQ(row.value("site_id").toString(), site.id);
    EXPECT_EQ(row.value("job_title").toString(), QStringLiteral("철근공"));
    EXPECT_EQ(row.value("ai_test_enabled"), QJsonValue(false));
    EXPECT_EQ(row.value("ai_settings_enabled"), QJsonValue(true));
    EXPECT_EQ(row.value("is_active"), QJsonValue(true));

    // Reset through reset-password with a generated password, shown once.
    Profile worker;
    for (const Profile& p : screen->shownAccounts())
        if (p.displayName == QStringLiteral("함수 근로자"))
            worker = p;
    QString chosen;
    // Armed before resetPassword() opens the dialog. The handler for the second dialog is
    // registered from inside the first, so each one meets its own dialog, and the chosen password
    // is read before the click that accepts it.
    test::onNextDialog<PasswordResetDialog>([&](PasswordResetDialog* d) {
        d->findChild<QToolButton*>(QStringLiteral("generatePassword"))->click();
        chosen = d->field()->text();
        d->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
        test::onNextDialog<PasswordShownDialog>([&](PasswordShownDialog* shown) {
            EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("newPassword"))->text(), chosen);
            shown->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
        });
    });
    bool done = false;
    // Connected before the reset starts, so a finish that comes early is not missed.
    QObject::connect(screen, &UserManagementScreen::actionFinished, [&] { done = true; });
    screen->resetPassword(worker);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    test::settle();
    // Also proves that the dialog handler ran: had it not, chosen would still be empty with size
    // 0.
    ASSERT_EQ(chosen.size(), 10);
    EXPECT_NE(chosen, firstPassword);

    // The worker signs in with the new password only.
    EXPECT_ANY_THROW(AuthService::signIn(QStringLiteral("deno.worker@functions.test"), firstPassword));
    AuthService::signIn(QStringLiteral("deno.worker@functions.test"), chosen);
    // Stops here when no profile is set, since the next lines dereference it.
    ASSERT_TRUE(AuthService::currentProfile());
    EXPECT_EQ(AuthService::currentProfile()->displayName, QStringLiteral("함수 근로자"));
    EXPECT_EQ(AuthService::currentProfile()->siteId, site.id);
}

} // namespace
} // namespace veltaro
