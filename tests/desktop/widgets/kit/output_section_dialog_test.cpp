/*
 * Drives OutputSectionDialog through its own check boxes and buttons and reads the answer it
 * leaves. The constructor takes the indexes of the unavailable sections and the captions; the
 * ticked rows decide whether print and save can be pressed, and pressing either stores the ticked
 * indexes and which button it was. The last test goes through showOutputSectionDialog instead,
 * which returns after the dialog has ended.
 */
#include "desktop/widgets/kit/output_section_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace veltaro;

namespace {

// Searches the labels under the check box's parent, so it relies on each row having a parent
// widget of its own; with a shared one, the note of section 1 would also be found for section 0.
bool rowShowsUnavailable(const OutputSectionDialog& dialog, int section)
{
    for (QLabel* label : dialog.checkBox(section)->parentWidget()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("저장 후 사용 가능"))
            return true;
    }
    return false;
}

} // namespace

TEST(OutputSectionDialog, UnavailableSectionsAreLockedAndTheRestStartTicked)
{
    OutputSectionDialog dialog(nullptr, {1}, {QStringLiteral("측정 기록표"), QStringLiteral("사진대지")});
    EXPECT_EQ(dialog.checkBox(0)->text(), QStringLiteral("1. 측정 기록표"));
    EXPECT_EQ(dialog.checkBox(1)->text(), QStringLiteral("2. 사진대지"));
    EXPECT_TRUE(dialog.checkBox(0)->isChecked());
    EXPECT_FALSE(dialog.checkBox(1)->isChecked());
    EXPECT_FALSE(dialog.checkBox(1)->isEnabled());
    EXPECT_TRUE(rowShowsUnavailable(dialog, 1));
    EXPECT_FALSE(rowShowsUnavailable(dialog, 0));

    dialog.printButton()->click();
    ASSERT_TRUE(dialog.answer().has_value());
    EXPECT_EQ(dialog.answer()->indexes, QList<int>({0}));
    EXPECT_TRUE(dialog.answer()->printChosen);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(OutputSectionDialog, OutputButtonsAreEnabledOnlyWhileARowIsTicked)
{
    struct Case {
        const char* name;
        QSet<int> disabled;
        int captions;
        bool enabledAtStart;
    };
    // Rows that are not disabled start ticked, so one free row is enough: with 0 and 2 disabled
    // out of three, row 1 enables both output buttons.
    const QList<Case> cases = {
        {"one caption", {}, 1, true},
        {"all unavailable", {0, 1, 2}, 3, false},
        {"some unavailable", {0, 2}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList labels;
        for (int i = 0; i < c.captions; ++i)
            labels << QStringLiteral("항목 %1").arg(i);
        OutputSectionDialog dialog(nullptr, c.disabled, labels);
        EXPECT_EQ(dialog.printButton()->isEnabled(), c.enabledAtStart);
        EXPECT_EQ(dialog.saveButton()->isEnabled(), c.enabledAtStart);
        EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    }

    OutputSectionDialog single(nullptr, {}, {QStringLiteral("측정 기록표")});
    // A click toggles the box: the first leaves no row ticked, the second brings the row back.
    single.checkBox(0)->click();
    EXPECT_FALSE(single.printButton()->isEnabled());
    EXPECT_FALSE(single.saveButton()->isEnabled());
    single.checkBox(0)->click();
    EXPECT_TRUE(single.saveButton()->isEnabled());
}

TEST(OutputSectionDialog, UntickingAndTickingAgainKeepsTheSectionInTheAnswer)
{
    OutputSectionDialog dialog(
        nullptr, {},
        {QStringLiteral("사용내역서"), QStringLiteral("상세내역"), QStringLiteral("증빙"), QStringLiteral("사진대지")});
    dialog.checkBox(0)->click();
    dialog.checkBox(2)->click();
    dialog.checkBox(0)->click();
    dialog.saveButton()->click();
    ASSERT_TRUE(dialog.answer().has_value());
    EXPECT_FALSE(dialog.answer()->printChosen);
    // Sorted first, so the test fixes which sections are answered but not their order: 0 went out
    // and came back, 2 stayed out, leaving 0, 1 and 3.
    QList<int> members = dialog.answer()->indexes;
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, QList<int>({0, 1, 3}));
}

TEST(OutputSectionDialog, CancelEscapeAndDismissalAnswerNothing)
{
    const QStringList labels = {QStringLiteral("측정 기록표"), QStringLiteral("사진대지")};
    const QList<std::function<void(OutputSectionDialog&)>> dismissals = {
        [](OutputSectionDialog& d) { d.cancelButton()->click(); },
        [](OutputSectionDialog& d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&d, &escape);
        },
        [](OutputSectionDialog& d) { d.close(); },
    };
    for (const auto& dismiss : dismissals) {
        QWidget caller;
        caller.show();
        // Holds a value beforehand, so the empty result checked below must come from the call.
        std::optional<OutputSectionResult> answer = OutputSectionResult{};
        // Queued before the call below, because that call does not return until the dialog ends;
        // the timer fires while the dialog is up as a child of caller.
        QTimer::singleShot(0, [&] {
            auto* dialog = caller.findChild<OutputSectionDialog*>();
            ASSERT_NE(dialog, nullptr);
            dismiss(*dialog);
        });
        answer = showOutputSectionDialog(&caller, {}, labels);
        EXPECT_FALSE(answer.has_value());
    }
}
