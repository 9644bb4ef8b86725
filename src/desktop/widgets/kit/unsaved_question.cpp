/*
 * Asks what to do with unsaved work through one replaceable, process-wide object. The slot starts
 * out with the dialog version, and a mutex guards reading and replacing it. The dialog's result is
 * mapped to save, discard or cancel.
 */
#include "desktop/widgets/kit/unsaved_question.h"

#include "widgets/confirm_dialog.h"

#include <QMutex>
#include <QPushButton>

namespace veltaro {

namespace {
QMutex questionMutex;

std::shared_ptr<UnsavedQuestion>& questionSlot()
{
    static std::shared_ptr<UnsavedQuestion> question = std::make_shared<UnsavedDialogQuestion>();
    return question;
}

// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), or the switch in ask() could
// not tell the buttons apart.
constexpr int kDiscarded = 2;
} // namespace

UnsavedQuestion& UnsavedQuestion::instance()
{
    QMutexLocker lock(&questionMutex);
    return *questionSlot();
}

void UnsavedQuestion::setInstance(std::shared_ptr<UnsavedQuestion> question)
{
    QMutexLocker lock(&questionMutex);
    questionSlot() = question ? std::move(question) : std::make_shared<UnsavedDialogQuestion>();
}

UnsavedChoice UnsavedDialogQuestion::ask(QWidget* parent, UnsavedOffer offer)
{
    if (offer == UnsavedOffer::discardOnly)
        return ConfirmDialog::ask(parent, QString::fromUtf8(title), QString::fromUtf8(discardMessage),
                                  QStringLiteral("버리기"))
                   ? UnsavedChoice::discard
                   : UnsavedChoice::cancel;
    ConfirmDialog dialog(parent, QString::fromUtf8(title), QString::fromUtf8(message), QStringLiteral("저장"),
                         ConfirmDialog::Action::primary);
    QPushButton* discard = dialog.addAlternative(QStringLiteral("저장 안 함"), kDiscarded);
    discard->setObjectName(QStringLiteral("discardButton"));
    switch (dialog.exec()) {
    case QDialog::Accepted: return UnsavedChoice::save;
    case kDiscarded: return UnsavedChoice::discard;
    // Escape or closing the window ends the dialog as rejected, so it counts as cancel and no work
    // is dropped.
    default: return UnsavedChoice::cancel;
    }
}

} // namespace veltaro
