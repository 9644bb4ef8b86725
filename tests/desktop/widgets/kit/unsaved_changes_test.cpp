// Leaving an editor that holds changes not yet saved asks first (저장 / 저장 안 함 / 취소);
// an editor nobody changed leaves at once, whatever its own parts filled in meanwhile.
#include "desktop/widgets/kit/doc_editor.h"
#include "models/sites/site.h"
#include "support/keys.h"
#include "support/shown_text.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <future>

namespace veltaro {
namespace {

using test::toastText;

// An editor of one title field, opened on a stored title; a part of it ("attendees") fills
// itself a moment after the editor is shown, as the editors' lists do.
class TitleEditor : public DocEditor {
public:
    // `onClose` passes through to the base editor; the fixture counts its calls to tell whether
    // the editor was left.
    explicit TitleEditor(std::function<void()> onClose)
        : DocEditor(Site{.id = "site-1", .name = QStringLiteral("현장")}, QStringLiteral("doc-1"), std::move(onClose))
    {
        auto* content = new QWidget;
        layout_ = new QVBoxLayout(content);
        layout_->addWidget(buildHeader(QStringLiteral("작성"), {}, [this] { saveTitle(); }));
        layout_->addWidget(title = new QLineEdit);
        setContent(content);
        loadOnOpen<QString>([] { return QStringLiteral("저장된 제목"); },
                            [this](QString stored) {
                                // The stored title goes in first and the extra field follows in a
                                // later turn of the event loop, so a widget is added after loading
                                // without the user touching anything. That addition must not count
                                // as a change.
                                title->setText(stored);
                                QTimer::singleShot(0, this,
                                                   [this] { layout_->addWidget(new QLineEdit("참석자 홍길동")); });
                            });
    }

    void saveTitle()
    {
        // Counted before the work is handed over, so a save that later fails still counts as one
        // click.
        ++saveClicks;
        save(
            [this, typed = title->text()](DocumentId&) {
                // The title was copied into `typed` when the save was asked for, so text entered
                // while this waits is not part of the write.
                if (release)
                    release->wait();
                if (failSave)
                    throw std::runtime_error("연결 끊김");
                // Reached after the gate and the failure check, so a refused save leaves `stored`
                // as it was.
                stored = typed;
            },
            {});
    }

    // A write of one part at once (a seal, a photo), beside the form's own save.
    void writeAside(std::shared_future<void> gate)
    {
        // The gate is captured by value, which keeps the shared state alive until the write has
        // run. The count goes up in the second callback, once the gate has opened.
        writeBeside([gate](DocumentId&) { gate.wait(); }, [this] { ++asideWrites; });
    }

    void typeTitle(const QString& text)
    {
        // `typeText` takes no target widget, so the title needs the focus first. The cursor stands
        // at the end of the loaded text: typing " 1" gives "저장된 제목 1".
        title->setFocus();
        test::typeText(text);
    }

    QLineEdit* title = nullptr;
    // Atomic because the save's work reads it, and that work can be blocked on `release` while the
    // test goes on in the UI thread.
    std::atomic<bool> failSave{false};
    // Empty lets a save run straight through; a future holds it until the test fulfils the
    // promise.
    std::optional<std::shared_future<void>> release;
    QString stored;
    int saveClicks = 0;
    int asideWrites = 0;

private:
    QVBoxLayout* layout_ = nullptr;
};

// `editor` is declared last and so destroyed first, while the counter its close callback refers to
// and the scripted answers still exist.
struct UnsavedChanges : ::testing::Test {
    test::ScopedUnsavedAnswers answers;
    int closed = 0;
    std::unique_ptr<TitleEditor> editor;

    UnsavedChanges()
    {
        editor = std::make_unique<TitleEditor>([this] { ++closed; });
        test::showActive(editor.get());
        // A constructor cannot use the ASSERT macros, which return from the function, so a timeout
        // here is recorded and the test body still runs.
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        // The part that fills itself has filled.
        EXPECT_TRUE(test::waitUntil([&] { return editor->findChildren<QLineEdit*>().size() == 2; }));
    }
};

TEST_F(UnsavedChanges, AnUntouchedEditorAndOneTypedBackToItsTextLeaveWithoutAQuestion)
{
    EXPECT_FALSE(editor->hasUnsavedChanges());
    editor->typeTitle(QStringLiteral("가"));
    EXPECT_TRUE(editor->hasUnsavedChanges());
    test::pressKey(Qt::Key_Backspace);
    EXPECT_FALSE(editor->hasUnsavedChanges()) << "the text is as it was loaded";
    editor->backButton()->click();
    EXPECT_EQ(answers.asks(), 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(UnsavedChanges, TheAnswerDecidesWhetherAndHowTheEditorIsLeft)
{
    editor->typeTitle(QStringLiteral(" 수정"));

    answers.answer(UnsavedChoice::cancel);
    editor->backButton()->click();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(closed, 0) << "취소 stays";
    EXPECT_EQ(editor->title->text(), QStringLiteral("저장된 제목 수정"));

    // A refused save stays, says so, and does not leave later by itself.
    editor->failSave = true;
    answers.answer(UnsavedChoice::save);
    editor->backButton()->click();
    // `isSaving` is also false before a save begins; the click count shows that this one was
    // started.
    ASSERT_TRUE(test::waitUntil([&] { return editor->saveClicks == 1 && !editor->isSaving(); }));
    // Gives a close that arrives late the chance to run before the counter is read.
    test::settle();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("저장 실패: 연결 끊김"));
    EXPECT_TRUE(editor->hasUnsavedChanges());

    editor->failSave = false;
    // The save answer given above still stands, so this third question is answered the same way
    // without setting it again.
    editor->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; })) << "저장 leaves once the save succeeded";
    EXPECT_EQ(editor->stored, QStringLiteral("저장된 제목 수정"));
    EXPECT_EQ(answers.asks(), 3);
}

TEST_F(UnsavedChanges, DiscardingLeavesWithoutWriting)
{
    editor->typeTitle(QStringLiteral("x"));
    answers.answer(UnsavedChoice::discard);
    editor->backButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(editor->saveClicks, 0);
    EXPECT_TRUE(editor->stored.isEmpty());
}

TEST_F(UnsavedChanges, WhatIsTypedWhileTheSaveRunsIsStillUnsaved)
{
    std::promise<void> go;
    editor->release = go.get_future().share();
    editor->typeTitle(QStringLiteral(" 1"));
    editor->saveButton()->click();
    // The gate is still closed here, so the "2" typed next surely falls within the running save.
    ASSERT_TRUE(editor->isSaving());
    test::typeText(QStringLiteral("2"));
    go.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->stored, QStringLiteral("저장된 제목 1"));
    EXPECT_TRUE(editor->hasUnsavedChanges());
    editor->release.reset();

    editor->saveButton()->click();
    // The last character tells this second write, "저장된 제목 12", from the first one, which ended in
    // 1.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving() && editor->stored.endsWith('2'); }));
    EXPECT_FALSE(editor->hasUnsavedChanges());
}

TEST_F(UnsavedChanges, TheEditorSavesUntilTheLastOfItsQueuedWritesHasEnded)
{
    std::promise<void> aside;
    std::promise<void> go;
    // Two gates hold two queued writes. Opening `aside` alone ends the first, while the title's
    // save still waits on `go`; that is the moment at which the editor must still report saving.
    editor->writeAside(aside.get_future().share());
    editor->release = go.get_future().share();
    editor->typeTitle(QStringLiteral(" 2"));
    editor->saveTitle();
    aside.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return editor->asideWrites == 1; }));
    EXPECT_TRUE(editor->isSaving()) << "the save queued after the write still runs";
    EXPECT_FALSE(editor->saveButton()->isVisible());
    go.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->stored, QStringLiteral("저장된 제목 2"));
    EXPECT_TRUE(editor->saveButton()->isVisible());
    editor->release.reset();
}

// The sidebar, signing out and closing the window leave every editor of the page.
TEST_F(UnsavedChanges, LeavingAPageAsksItsEditorAndGoesOnOnlyWhenAllowed)
{
    QWidget page;
    editor->setParent(&page);
    int proceeded = 0;
    DocEditor::leaveEditorsIn(&page, [&] { ++proceeded; });
    EXPECT_EQ(proceeded, 1) << "nothing changed: no question";
    EXPECT_EQ(answers.asks(), 0);
    EXPECT_FALSE(DocEditor::unsavedIn(&page));

    // With a parent the editor no longer has a window of its own, so the page is shown and made
    // active before keys are typed.
    test::showActive(&page);
    editor->typeTitle(QStringLiteral("!"));
    EXPECT_TRUE(DocEditor::unsavedIn(&page));
    answers.answer(UnsavedChoice::cancel);
    DocEditor::leaveEditorsIn(&page, [&] { ++proceeded; });
    EXPECT_EQ(proceeded, 1);

    answers.answer(UnsavedChoice::save);
    DocEditor::leaveEditorsIn(&page, [&] { ++proceeded; });
    // After a save answer the callback runs once the write has ended, so this waits, unlike the
    // untouched and the cancelled case above.
    ASSERT_TRUE(test::waitUntil([&] { return proceeded == 2; }));
    EXPECT_EQ(editor->stored, QStringLiteral("저장된 제목!"));
    EXPECT_EQ(closed, 0) << "the page goes where it was asked, not to the editor's list";
    // Takes the editor back from the page, which would otherwise delete it as its child and leave
    // the fixture's `unique_ptr` to delete it again.
    editor->setParent(nullptr);
}

} // namespace
} // namespace veltaro
