// Every document editor: opening and leaving asks nothing; typing and then leaving asks
// (저장 / 저장 안 함 / 취소); and moving through its grids with Tab while typing never lands
// on a row's remove button, where a typed space would delete the row.
#include "desktop/widgets/kit/doc_editor.h"
#include "support/editor_bench.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace veltaro {
namespace {

using test::EditorCase;

// One instance per editor: the parameter says how to prepare and open it, EditorBench gives the
// site and window, and answers replies to the question about unsaved changes and counts how often
// it was asked.
struct EditorLeaving : ::testing::TestWithParam<EditorCase>, test::EditorBench {
    test::ScopedUnsavedAnswers answers;

    // Hands back a shown editor whose preparation has ended; the caller deletes it. A timeout is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    DocEditor* open()
    {
        DocEditor* editor = GetParam().prepare(site)(&window);
        editor->resize(window.size());
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        test::settle();
        return editor;
    }

    // Takes the first visible, enabled field in findChildren order that accepts free text, or null
    // when there is none; both tests then end early.
    static QWidget* firstTypingField(QWidget* editor)
    {
        for (QWidget* w : editor->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled())
                continue;
            // A validator, an input mask or a short limit could refuse the typed words and leave
            // the field unchanged. Qt's default limit is 32767, so only fields deliberately
            // limited to 100 characters or fewer are passed over here.
            if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->isReadOnly() && !line->validator()
                                                          && line->inputMask().isEmpty() && line->maxLength() > 100)
                return line;
            if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && !plain->isReadOnly())
                return plain;
        }
        return nullptr;
    }

    // Knows a remove button by its × text or one of three tooltips; a widget that is no button
    // never counts.
    static bool removesARow(const QWidget* w)
    {
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (!button)
            return false;
        const QString tip = button->toolTip();
        return button->text() == QStringLiteral("×") || tip == QStringLiteral("삭제")
               || tip == QStringLiteral("행 삭제") || tip == QStringLiteral("회차 삭제");
    }
};

TEST_P(EditorLeaving, AsksOnlyWhenSomethingTypedIsNotSaved)
{
    DocEditor* editor = open();
    EXPECT_FALSE(editor->hasUnsavedChanges()) << "what the editor filled in itself is no change";
    QWidget* field = firstTypingField(editor);
    if (!field) {
        // A cost statement's lines, evidence and photo pages opened empty: nothing typed.
        editor->leave();
        EXPECT_EQ(answers.asks(), 0);
        EXPECT_TRUE(editor->hasLeft());
        delete editor;
        return;
    }
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    test::typeText(QStringLiteral("새로 입력"));
    EXPECT_TRUE(editor->hasUnsavedChanges());
    EXPECT_TRUE(DocEditor::unsavedIn(&window));

    // The count of questions runs on through the test: cancel makes it 1 and keeps the editor
    // open, discard makes it 2 and lets it go.
    answers.answer(UnsavedChoice::cancel);
    if (editor->backButton())
        editor->backButton()->click();
    else
        editor->leave();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_FALSE(editor->hasLeft()) << "취소 stays";

    answers.answer(UnsavedChoice::discard);
    editor->leave();
    EXPECT_EQ(answers.asks(), 2);
    EXPECT_TRUE(editor->hasLeft());
    delete editor;
    test::settle();
}

TEST_P(EditorLeaving, TabWhileTypingNeverStopsOnARowsRemoveButton)
{
    DocEditor* editor = open();
    QWidget* field = firstTypingField(editor);
    if (!field) {
        delete editor;
        return; // nothing typed in on an empty cost page
    }
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    QList<QWidget*> visited;
    // The start field is not in visited, so the walk ends one step after coming round: from A in a
    // chain A, B, C it checks B, C and A, then meets B again. The 400 steps bound a chain that
    // never repeats.
    for (int step = 0; step < 400; ++step) {
        test::pressKey(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || visited.contains(now))
            break; // round the whole chain
        visited.append(now);
        EXPECT_FALSE(removesARow(now)) << GetParam().name << ": Tab stopped on " << now->metaObject()->className()
                                       << " " << now->toolTip().toStdString();
    }
    delete editor;
    test::settle();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorLeaving, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
