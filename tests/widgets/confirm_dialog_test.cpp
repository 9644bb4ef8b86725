/*
 * Drives ConfirmDialog through its named buttons, checking the answer ask returns for each and the
 * wording and styling of a dialog that is built but never shown.
 */
#include "widgets/confirm_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace veltaro;

namespace {
bool answerBy(const char* buttonName)
{
    // Must be queued before ask, which blocks until the dialog is answered; the dialog's own event
    // loop then runs the click.
    QTimer::singleShot(0, [buttonName] {
        // ask gives no handle to its dialog, so it is found by type among the visible top-level
        // windows.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<ConfirmDialog*>(w); dialog && dialog->isVisible())
                dialog->findChild<QPushButton*>(buttonName)->click();
        }
    });
    return ConfirmDialog::ask(nullptr, "삭제", "이 항목을 삭제할까요?");
}
} // namespace

TEST(ConfirmDialog, OnlyTheActionWordConfirms)
{
    EXPECT_TRUE(answerBy("actionButton"));
    EXPECT_FALSE(answerBy("cancelButton"));
}

TEST(ConfirmDialog, OffersCancelAndARedActionWord)
{
    ConfirmDialog dialog(nullptr, "삭제", "되돌릴 수 없습니다.", "삭제");
    auto* action = dialog.findChild<QPushButton*>("actionButton");
    EXPECT_EQ(action->text(), QStringLiteral("삭제"));
    EXPECT_EQ(action->property("kind").toString(), QStringLiteral("danger"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("cancelButton")->text(), QStringLiteral("취소"));
}
