#pragma once

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

namespace veltaro {

// The date picker of the worker-profile screens: 2000-01-01 to 2100-01-01, starting at
// `initial`; nothing when cancelled. Tests replace it through setWorkerDatePicker.
using WorkerDatePicker = std::function<std::optional<QDate>(QWidget* parent, const QDate& initial)>;

std::optional<QDate> pickWorkerDate(QWidget* parent, const QDate& initial);
// nullptr restores the calendar dialog.
void setWorkerDatePicker(WorkerDatePicker picker);

} // namespace veltaro
