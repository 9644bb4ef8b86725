// Ctrl+S in every document editor presses its "저장": the same path as a click, so the
// same refusals hold (nothing while the button is out of reach).
#include "desktop/widgets/kit/doc_editor.h"
#include "support/editor_bench.h"
#include "support/keys.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

namespace veltaro {
namespace {

using test::EditorCase;

struct EditorSaveKey : ::testing::TestWithParam<EditorCase>, test::EditorBench {};

TEST_P(EditorSaveKey, CtrlSPressesSaveAsAClickDoes)
{
    DocEditor* editor = GetParam().prepare(site)(&window);
    editor->resize(window.size());
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    test::settle();
    QPushButton* save = editor->saveButton();
    ASSERT_TRUE(save);
    int pressed = 0;
    QObject::connect(save, &QPushButton::clicked, save, [&] { ++pressed; });
    // Wherever the keyboard is in the form: its first field, or the editor itself.
    QWidget* focus = editor->findChild<QLineEdit*>();
    (focus && focus->isVisible() ? focus : static_cast<QWidget*>(editor))->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();

    save->setEnabled(false);
    ASSERT_TRUE(test::pressKey(Qt::Key_S, {}, Qt::ControlModifier));
    EXPECT_EQ(pressed, 0) << "a disabled 저장 is not pressed";
    save->setEnabled(true);
    ASSERT_TRUE(test::pressKey(Qt::Key_S, {}, Qt::ControlModifier));
    EXPECT_EQ(pressed, 1) << GetParam().name;
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    test::settle();
    delete editor;
    test::settle();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorSaveKey, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
