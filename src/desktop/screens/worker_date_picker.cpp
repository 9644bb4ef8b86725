/*
 * Asks for a date through a picker function that can be replaced at run time, and falls back to a
 * modal calendar while none is installed.
 */
#include "desktop/screens/worker_date_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// The static is returned by reference, so the setter and the caller share one picker; it starts
// empty, which selects the calendar.
WorkerDatePicker& installed()
{
    static WorkerDatePicker picker;
    return picker;
}

std::optional<QDate> calendarDialog(QWidget* parent, const QDate& initial)
{
    QDialog dialog(parent);
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget;
    // The range goes in before the date, so the selection starts within these bounds.
    calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click or Enter on a day confirms it without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Cancelling and closing the window both end as no date.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}
} // namespace

std::optional<QDate> pickWorkerDate(QWidget* parent, const QDate& initial)
{
    return installed() ? installed()(parent, initial) : calendarDialog(parent, initial);
}

void setWorkerDatePicker(WorkerDatePicker picker) { installed() = std::move(picker); }

} // namespace veltaro
