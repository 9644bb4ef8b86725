// Another process holds the database while a person saves: every editor's "저장", "임시저장"
// and page move that writes must say so in Korean on a bar that stays until it is closed,
// keep what was typed, and stay where it is.
#include "desktop/widgets/core/doc_editor.h"
#include "desktop/widgets/core/shc_page_nav.h"
#include "platform/embedded/embedded_project.h"
#include "support/editor_bench.h"
#include "support/locked_database.h"
#include "support/request_waves.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace veltaro {
namespace {

using test::EditorCase;

const QString kTyped = QStringLiteral("보존 확인 12");
const QString kBusy = QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다");

EmbeddedOptions heldSoonAnswered()
{
    EmbeddedOptions options;
    options.busyTimeoutMs = 100;  // the wait for the lock is the project's, not what is tested
    return options;
}

struct EditorHeldDatabase : ::testing::TestWithParam<EditorCase>, test::EditorBench {
    EditorHeldDatabase() : EditorBench(heldSoonAnswered()) {}

    static QLineEdit* firstTypingField(QWidget* editor)
    {
        for (QLineEdit* field : editor->findChildren<QLineEdit*>())
            if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && field->maxLength() > 100
                && !field->validator() && field->inputMask().isEmpty())
                return field;
        return nullptr;
    }

    static bool triedToWrite(const QList<test::WaveCountingTransport::Sent>& requests)
    {
        return std::any_of(requests.begin(), requests.end(), [](const test::WaveCountingTransport::Sent& r) {
            return r.method != "GET" && r.method != "HEAD" && !r.path.startsWith(QStringLiteral("/auth/"));
        });
    }

    // Editors whose freshly opened document has nothing a save would write: a refusal at the
    // form (no line yet, no kind chosen) or no file to reorder.
    static QStringList nothingToWriteWhenOpened()
    {
        return {"RaSusiWrite", "EducationLogWriteScreen", "SafetyHealthCostProofScreen", "EnvCostProofScreen",
                "SafetyHealthCostPhotoScreen"};
    }

    // The writing actions the editor offers, by what a person reads on them.
    static QList<std::pair<QString, QPushButton*>> writingActions(DocEditor* editor)
    {
        QList<std::pair<QString, QPushButton*>> actions;
        if (editor->saveButton())
            actions.append({QStringLiteral("저장"), editor->saveButton()});
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("임시저장"))
                actions.append({QStringLiteral("임시저장"), button});
        return actions;
    }
};

TEST_P(EditorHeldDatabase, EveryWriteSaysSoOnABarThatStaysAndKeepsTheForm)
{
    const test::OpenEditor open = GetParam().prepare(site);
    DocEditor* editor = open(&window);
    editor->resize(window.size());
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    test::settle();
    QLineEdit* field = firstTypingField(editor);
    if (field)
        field->setText(kTyped);

    int writes = 0;
    QList<std::pair<QString, QPushButton*>> actions = writingActions(editor);
    ASSERT_FALSE(actions.isEmpty()) << GetParam().name << " offers no save";
    // The statement's first page stores what was typed before it moves on: a write too.
    if (auto* nav = editor->findChild<ShcPageNav*>(); nav && editor->inherits("veltaro::CostUsageEditor"))
        actions.append({QStringLiteral("다음"), nav->nextButton()});

    test::LockedDatabase lock(QDir(backend.dataDir()).filePath(EmbeddedProject::kDatabaseFile));
    for (const auto& [label, button] : actions) {
        SCOPED_TRACE(label.toStdString());
        if (Toast* old = Toast::current(&window))
            old->dismiss();
        test::settle();
        ASSERT_TRUE(button->isEnabled());
        const qsizetype sent = backend.waves().sent().size();
        button->click();
        ASSERT_TRUE(test::waitUntil([&] { return Toast::current(&window) && !editor->isSaving(); }))
            << GetParam().name << ": nothing said after a failed " << label.toStdString();
        test::settle();
        if (!triedToWrite(backend.waves().sent().mid(sent)))
            continue;  // refused before writing (an empty form): nothing failed
        ++writes;
        Toast* toast = Toast::current(&window);
        ASSERT_TRUE(toast);
        EXPECT_TRUE(toast->text().contains(QStringLiteral("실패")) && toast->text().contains(kBusy))
            << GetParam().name << ": " << toast->text().toStdString();
        EXPECT_TRUE(toast->findChild<QPushButton*>(QStringLiteral("toastClose")))
            << "a failure stays until it is closed: " << toast->text().toStdString();
        EXPECT_FALSE(editor->hasLeft()) << "a failed " << label.toStdString() << " stays in the editor";
        if (field) {
            EXPECT_EQ(field->text(), kTyped);
        }
    }
    if (nothingToWriteWhenOpened().contains(GetParam().name))
        EXPECT_EQ(writes, 0) << "writes now: take it off the list";
    else
        EXPECT_GT(writes, 0) << GetParam().name << " wrote nothing";
    lock.release();
    delete editor;
    test::settle();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorHeldDatabase, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
