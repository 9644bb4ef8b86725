#pragma once

#include <QString>
#include <QTime>

#include <functional>
#include <optional>

class QWidget;

namespace veltaro {

// The time picker dialog titled `title`, opened on `initial` (hours and minutes).
// Answers the chosen time, or nothing when cancelled.
std::optional<QTime> pickTime(QWidget* parent, const QString& title, QTime initial);

// Tests answer the picker themselves; an empty function restores the dialog.
using TimePickerFunction = std::function<std::optional<QTime>(QWidget*, const QString& title, QTime initial)>;
void setTimePicker(TimePickerFunction picker);

} // namespace veltaro
