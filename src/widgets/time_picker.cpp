/*
 * Asks for a time in a modal dialog, or through a replacement function while one is installed;
 * pickTime() decides on each call.
 */
#include "widgets/time_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Returned by reference, so that setTimePicker() assigns the same object pickTime() tests and
// calls.
TimePickerFunction& installedPicker()
{
    static TimePickerFunction picker;
    return picker;
}

std::optional<QTime> showTimeDialog(QWidget* parent, const QString& title, QTime initial)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    // Made without a parent: adding it to the dialog's layout hands it to the dialog, which
    // destroys it on return.
    auto* edit = new QTimeEdit(initial);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setMinimumWidth(160);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Rebuilt from hours and minutes, so seconds that came in with `initial` are dropped: 09:30:45
    // is answered as 09:30:00.
    return QTime(edit->time().hour(), edit->time().minute());
}
} // namespace

std::optional<QTime> pickTime(QWidget* parent, const QString& title, QTime initial)
{
    if (installedPicker())
        return installedPicker()(parent, title, initial);
    return showTimeDialog(parent, title, initial);
}

void setTimePicker(TimePickerFunction picker) { installedPicker() = std::move(picker); }

} // namespace veltaro
