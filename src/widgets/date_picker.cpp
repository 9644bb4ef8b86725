#include "widgets/date_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QVBoxLayout>

namespace veltaro {

namespace {
DatePickerFunction& installedPicker()
{
    static DatePickerFunction picker;
    return picker;
}

std::optional<QDate> showCalendarDialog(QWidget* parent, QDate initial, QDate first, QDate last)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("날짜 선택"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget;
    calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}
} // namespace

std::optional<QDate> pickDate(QWidget* parent, QDate initial, QDate first, QDate last)
{
    if (installedPicker())
        return installedPicker()(parent, initial, first, last);
    return showCalendarDialog(parent, initial, first, last);
}

void setDatePicker(DatePickerFunction picker) { installedPicker() = std::move(picker); }

} // namespace veltaro
