// The ways out of the program's pages: the sidebar, signing out and closing the window leave
// an editor with unsaved changes only after the question (저장 / 저장 안 함 / 취소).
#include "constants/edu/edu_kind.h"
#include "desktop/app_window.h"
#include "desktop/desktop_shell.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "support/keys.h"
#include "support/routed_program.h"
#include "support/stored_rows.h"
#include "support/unsaved_answers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

namespace veltaro {
namespace {

// RoutedProgram supplies the running program with its router and site; the tests queue an answer,
// try to leave, then check both the page and how often the question came up.
struct LeavingEditors : ::testing::Test, test::RoutedProgram {
    // Answers the question in the user's place. asks() counts over the whole test, so a second
    // question reads 2, not 1.
    test::ScopedUnsavedAnswers answers;

    // Returns the editor only once it is prepared and has a document id. The page belongs to the
    // router, so the pointer is good only while that page stays.
    EducationLogWriteScreen* openNewLog()
    {
        router.go(QStringLiteral("/desktop/edu/new"));
        EducationLogWriteScreen* editor = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            // Null while another kind of page is still current, which keeps the wait going.
            editor = dynamic_cast<EducationLogWriteScreen*>(router.currentPage());
            return editor && !editor->isPreparing() && editor->docId();
        }));
        test::settle();
        return editor;
    }

    static void typeInstructor(EducationLogWriteScreen* editor, const QString& text)
    {
        // A field can take the keyboard focus only in an active window.
        test::showActive(editor->window());
        ASSERT_TRUE(test::waitUntil([&] {
            // Asked again on each try, because the window may become active only after the first
            // request.
            editor->instructorField()->setFocus();
            return editor->instructorField()->hasFocus();
        }));
        test::typeText(text);
        // Without unsaved changes no question would come, and the checks after it would mean
        // nothing.
        ASSERT_TRUE(editor->hasUnsavedChanges());
    }

    // The view may hold several shells, so the first one not hidden is taken; null if there is
    // none.
    Sidebar* sidebar() const
    {
        for (DesktopShell* shell : router.view()->findChildren<DesktopShell*>())
            if (!shell->isHidden())
                return shell->sidebar();
        return nullptr;
    }
    SidebarEntry* homeEntry() const { return sidebar()->entries().first(); }
};

TEST_F(LeavingEditors, TheSidebarAsksAndGoesOnlyWhenAllowed)
{
    EducationLogWriteScreen* editor = openNewLog();
    homeEntry()->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == QStringLiteral("/desktop"); }))
        << "nothing typed: no question";
    EXPECT_EQ(answers.asks(), 0);

    // The first editor was left, so a new one is opened for the cases with typed text.
    editor = openNewLog();
    typeInstructor(editor, QStringLiteral("김안전"));
    // The answer is set before the click, since the question comes up during it.
    answers.answer(UnsavedChoice::cancel);
    homeEntry()->click();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(router.location(), QStringLiteral("/desktop/edu/new")) << "취소 stays";
    EXPECT_EQ(editor->instructorField()->text(), QStringLiteral("김안전"));

    // 저장: the log is saved, then the sidebar's page opens.
    editor->chooseKind(EduKind::all().first().code);
    // The text survived the cancel, so the same editor still has changes to save and nothing is
    // typed again.
    answers.answer(UnsavedChoice::save);
    homeEntry()->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == QStringLiteral("/desktop"); }));
    // Read from the stored table, not from the editor, so the check shows that the save took place
    // before leaving.
    const QJsonArray stored = test::tableRows(QStringLiteral("education_logs"), QStringLiteral("instructor"));
    QStringList instructors;
    for (const QJsonValue& row : stored)
        instructors << row.toObject().value(QStringLiteral("instructor")).toString();
    EXPECT_TRUE(instructors.contains(QStringLiteral("김안전"))) << instructors.join(',').toStdString();
}

TEST_F(LeavingEditors, SigningOutAsksFirst)
{
    EducationLogWriteScreen* editor = openNewLog();
    typeInstructor(editor, QStringLiteral("박강사"));
    auto* logout = sidebar()->findChild<QToolButton*>(QStringLiteral("logoutButton"));
    answers.answer(UnsavedChoice::cancel);
    logout->click();
    // Gives a sign-out that wrongly went ahead time to show itself before the checks.
    test::settle();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(router.location(), QStringLiteral("/desktop/edu/new"));
    EXPECT_TRUE(AuthService::isLoggedIn());

    // The cancelled attempt left the changes unsaved, so the second click must ask again.
    answers.answer(UnsavedChoice::discard);
    logout->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == QStringLiteral("/login"); }));
    EXPECT_EQ(answers.asks(), 2);
}

TEST_F(LeavingEditors, PickingAnotherSiteAsksAndKeepsTheSiteOnCancel)
{
    // Saved before the page opens, so that the sidebar's list can offer it.
    const test::SiteRef other = test::saveSite(QStringLiteral("두번째 현장"));
    EducationLogWriteScreen* editor = openNewLog();
    SiteScopeSelector* selector = sidebar()->selector();
    ASSERT_TRUE(test::waitUntil([&] { return selector->loaded() && selector->findData(other.id) >= 0; }));
    const std::optional<QString> before = SiteScope::selected();
    // Picking the site already chosen would be no change and would prove nothing.
    ASSERT_NE(before, other.id);
    typeInstructor(editor, QStringLiteral("최강사"));

    // Every page is built again for another site, so the pick waits for the answer.
    const auto pick = [&] {
        // As a click does: the list's row becomes current, then it is announced.
        selector->setCurrentIndex(selector->findData(other.id));
        // Setting the index from code does not emit activated, which a combo box sends only for a
        // user's choice.
        emit selector->activated(selector->currentIndex());
    };
    answers.answer(UnsavedChoice::cancel);
    pick();
    test::settle();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(SiteScope::selected(), before) << "취소 keeps the site";
    // With no site chosen before, the row's data must read as an empty string. The pick had
    // already moved the list, so it has to be set back.
    EXPECT_EQ(selector->currentData().toString(), before.value_or(QString())) << "and shows it";
    EXPECT_EQ(editor->instructorField()->text(), QStringLiteral("최강사"));

    answers.answer(UnsavedChoice::discard);
    pick();
    ASSERT_TRUE(test::waitUntil([&] { return SiteScope::selected() == other.id; }));
    EXPECT_EQ(answers.asks(), 2);
}

TEST_F(LeavingEditors, ClosingTheWindowAsksAndClosesOnlyWhenAllowed)
{
    AppWindow window;
    auto* editor = new PhotoSheetWrite(site, std::nullopt, [] {});
    // The window takes ownership of the editor, so nothing here deletes it.
    window.setCentralWidget(editor);
    window.resize(1200, 800);
    test::showActive(&window);
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing() && editor->docId(); }));
    EXPECT_TRUE(window.close()) << "nothing typed: it closes";

    // Closing only hid the window, so the same window and editor are shown again for the next
    // case.
    test::showActive(&window);
    ASSERT_TRUE(test::waitUntil([&] {
        editor->titleField()->setFocus();
        return editor->titleField()->hasFocus();
    }));
    test::typeText(QStringLiteral("6월 점검"));
    ASSERT_TRUE(editor->hasUnsavedChanges());
    answers.answer(UnsavedChoice::cancel);
    EXPECT_FALSE(window.close());
    // The close is refused at once, but the question may follow a little later, so the count is
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return answers.asks() == 1; }));
    test::settle();
    EXPECT_TRUE(window.isVisible()) << "취소 keeps the window";

    answers.answer(UnsavedChoice::discard);
    // The result is not checked, because the window may close only after the answer; its
    // visibility decides.
    window.close();
    ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(answers.asks(), 2);
}

} // namespace
} // namespace veltaro
