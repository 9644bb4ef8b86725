// The one-screen forms as someone who types uses them: each opens with the keyboard focus in
// its first field, Enter in its fields submits it, and after a refused request the focus is
// back in the field to correct, so that typing and Enter carry on without the mouse.

#include "desktop/screens/accounts/login_screen.h"
#include "desktop/screens/admin/password_dialogs.h"
#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/screens/sites/site_write_screen.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/routes/zoom_percent_dialog.h"
#include "platform/embedded/embedded_project.h"
#include "services/accounts/auth_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/keys.h"
#include "support/mouse_events.h"
#include "support/sample_sites.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <stdexcept>

namespace veltaro {
namespace {

QString focusedName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

bool focusReaches(const char* name)
{
    return test::waitUntil([name] { return focusedName() == QLatin1String(name); });
}

void showForm(QWidget& form)
{
    form.resize(900, 700);
    test::showActive(&form);
}

// One form: how it is opened (a backend set up as it needs), how its next request is made to
// fail, and what shows that it was submitted.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
    const char* firstField;
    // Types the form full, ending with Enter in its first field, while the request fails.
    std::function<void()> fillAndFail;
    const char* fieldInError;
    // Corrects the field in error by typing and presses Enter; answers whether it went through.
    std::function<bool()> correctAndSubmit;
};

class FormKeyboard : public ::testing::Test {
protected:
    void TearDown() override { FirstRunSetup::install({}); }

    void run(const FormCase& form)
    {
        SCOPED_TRACE(form.name);
        std::unique_ptr<QWidget> page = form.open();
        showForm(*page);
        ASSERT_TRUE(focusReaches(form.firstField)) << "focus on opening: " << focusedName().toStdString();
        form.fillAndFail();
        ASSERT_TRUE(focusReaches(form.fieldInError)) << "focus after the failure: " << focusedName().toStdString();
        EXPECT_TRUE(form.correctAndSubmit());
    }

    test::SampleSites sample;
};

TEST_F(FormKeyboard, OpensInTheFirstFieldReturnsToTheFieldInErrorAndSubmitsOnEnter)
{
    LoginScreen* login = nullptr;
    bool signedIn = false;
    bool refuseFirstRun = true;
    bool firstRunMade = false;
    bool refuseSites = true;
    SiteWriteScreen* siteForm = nullptr;
    bool siteSaved = false;
    sample.backend.refuseWhen([&](const HttpRequest& r) { return refuseSites && test::isTableRequest(r, "sites"); });

    const FormCase forms[] = {
        {"sign-in",
         [&] {
             AuthService::signOut();
             auto screen = std::make_unique<LoginScreen>();
             login = screen.get();
             QObject::connect(login, &LoginScreen::signedIn, [&] { signedIn = true; });
             return screen;
         },
         "idField",
         [&] {
             test::typeText(test::SampleSites::adminEmail);
             test::pressKey(Qt::Key_Return); // on to the empty password
             test::typeText(QStringLiteral("wrong password"));
             test::pressKey(Qt::Key_Return);
             ASSERT_TRUE(login->isBusy());
             ASSERT_TRUE(test::waitUntil([&] { return !login->isBusy(); }));
             EXPECT_TRUE(login->errorText().startsWith(QStringLiteral("[Auth] ")));
         },
         "passwordField",
         [&] {
             test::typeText(test::EmbeddedBackend::password); // replaces the selected text
             test::pressKey(Qt::Key_Return);
             return test::waitUntil([&] { return signedIn; });
         }},
        {"first run",
         [&] {
             FirstRunSetup::install({[] { return true; },
                                     [&](const QString&, const QString&, const QString&) {
                                         if (refuseFirstRun)
                                             throw EmbeddedProjectError("이미 등록된 아이디입니다");
                                         firstRunMade = true;
                                     }});
             return std::make_unique<LoginScreen>();
         },
         "setupId",
         [&] {
             // Enter moves on while a later field is empty.
             for (const char* text : {"taken@hq", "첫 관리자", "long-enough", "long-enough"}) {
                 test::typeText(QString::fromUtf8(text));
                 test::pressKey(Qt::Key_Return);
             }
             ASSERT_TRUE(test::waitUntil([] {
                 auto* error = QApplication::activeWindow()->findChild<QLabel*>("setupError");
                 return error && error->text().contains(QStringLiteral("이미 등록된 아이디"));
             }));
         },
         "setupId",
         [&] {
             refuseFirstRun = false;
             test::typeText(QStringLiteral("first@hq"));
             test::pressKey(Qt::Key_Return); // every field filled: Enter in the first submits
             return test::waitUntil([&] { return firstRunMade; });
         }},
        {"site editor",
         [&] {
             auto screen = std::make_unique<SiteWriteScreen>(std::nullopt);
             siteForm = screen.get();
             QObject::connect(siteForm, &SiteWriteScreen::saveFinished, [&](bool ok) { siteSaved = ok; });
             return screen;
         },
         "siteName",
         [&] {
             // A click on "저장" with no name leaves the focus in the name, where a space is typed.
             test::click(siteForm->findChild<QPushButton*>("saveSite"), QPointF(10, 10));
             ASSERT_FALSE(siteForm->isSaving());
             test::typeText(QStringLiteral("한빛 현장"));
             EXPECT_EQ(siteForm->nameInput()->text(), QStringLiteral("한빛 현장"));
             EXPECT_FALSE(siteForm->isSaving());
             test::pressKey(Qt::Key_Return);
             ASSERT_TRUE(siteForm->isSaving());
             ASSERT_TRUE(test::waitUntil([&] { return !siteForm->isSaving(); }));
             EXPECT_FALSE(siteSaved);
         },
         "siteName",
         [&] {
             refuseSites = false;
             test::pressKey(Qt::Key_Return);
             return test::waitUntil([&] { return siteSaved; });
         }},
    };
    for (const FormCase& form : forms)
        run(form);
}

// The dialogs that ask for one line: the field has the focus, Enter confirms, Esc cancels.
// The sign pad answers Enter with "입력".
TEST(FormKeyboardDialogs, FocusTheFieldConfirmOnEnterAndCancelOnEsc)
{
    // Esc after typing asks before it drops the text; 버리기 cancels.
    test::ScopedUnsavedAnswers answers(UnsavedChoice::discard);
    QWidget parent;
    showForm(parent);
    struct DialogCase {
        const char* name;
        std::function<bool()> ask; // runs the dialog; answers whether it was confirmed
        bool hasField;
    } dialogs[] = {
        {"새 폴더", [&] { return NewFolderDialog::ask(&parent).has_value(); }, true},
        {"이름 입력", [&] { return RaNameDialog::ask(&parent, "공종 추가", "공종명", "추가").has_value(); }, true},
        {"비밀번호 초기화", [&] { return PasswordResetDialog::ask(&parent, "김현장").has_value(); }, true},
        {"확대 배율", [&] { return ZoomPercentDialog::ask(&parent, 100).has_value(); }, true},
        {"서명",
         [&] {
             SignPadDialog pad("서명", &parent);
             return pad.exec() == QDialog::Accepted;
         },
         false},
    };
    for (const DialogCase& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            QString focused;
            test::onNextDialog<QDialog>([&](QDialog* shown) {
                test::showActive(shown);
                test::waitUntil(
                    [&] { return QApplication::focusWidget() && shown->isAncestorOf(QApplication::focusWidget()); });
                focused = QApplication::focusWidget()
                              ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                              : QString();
                if (dialog.hasField)
                    test::typeText(QStringLiteral("12"));
                test::pressKey(key);
                if (shown->isVisible())
                    shown->reject(); // the key did nothing: end the dialog all the same
            });
            const int asked = answers.asks();
            const bool confirmed = dialog.ask();
            if (dialog.hasField) {
                EXPECT_EQ(focused, QStringLiteral("QLineEdit"));
            }
            EXPECT_EQ(confirmed, key == Qt::Key_Return) << (key == Qt::Key_Return ? "Enter" : "Esc");
            EXPECT_EQ(answers.asks() - asked, key == Qt::Key_Escape && dialog.hasField ? 1 : 0)
                << (key == Qt::Key_Return ? "Enter" : "Esc");
        }
    }
}

} // namespace
} // namespace veltaro
