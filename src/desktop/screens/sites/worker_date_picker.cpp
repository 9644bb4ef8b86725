/*
 * Keeps one replaceable date picker for the whole program and falls back to the calendar dialog
 * while none is installed.
 */
#include "desktop/screens/sites/worker_date_picker.h"

#include "widgets/date_picker.h"

namespace veltaro {

namespace {
WorkerDatePicker& installed()
{
    static WorkerDatePicker picker;
    return picker;
}

} // namespace

std::optional<QDate> pickWorkerDate(QWidget* parent, const QDate& initial)
{
    // The two limits go to the dialog alone; an installed picker does not receive them.
    return installed() ? installed()(parent, initial) : pickDate(parent, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
}

void setWorkerDatePicker(WorkerDatePicker picker) { installed() = std::move(picker); }

} // namespace veltaro
