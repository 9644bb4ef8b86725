#pragma once

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

namespace veltaro {

// The date picker dialog: a calendar limited to [first, last], opened on `initial`.
// Answers the chosen day, or nothing when cancelled.
std::optional<QDate> pickDate(QWidget* parent, QDate initial, QDate first, QDate last);

// Tests answer the picker themselves; an empty function restores the dialog.
using DatePickerFunction = std::function<std::optional<QDate>(QWidget*, QDate initial, QDate first, QDate last)>;
void setDatePicker(DatePickerFunction picker);

} // namespace veltaro
