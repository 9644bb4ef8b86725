#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace veltaro::pickdialog {

// The pieces of the small picking dialogs (ad-hoc hazard lines, the day's logs to copy).

// A check row: the box, a title and a grey subtitle below it (none when empty).
QWidget* checkRow(QCheckBox* box, const QString& title, const QString& subtitle);
// The filled button that closes the dialog with its choice ("actionButton").
QPushButton* confirmButton(const QString& label);
// The plain button that closes it with nothing ("cancelButton").
QPushButton* cancelButton(const QString& label);
// A scrolling list; `rows` is set to the layout its rows go in.
QScrollArea* scrollOf(QVBoxLayout*& rows);
// Empties the list.
void clearRows(QVBoxLayout* rows);
// The parts that are not empty, joined by " · " (a row's subtitle).
QString joinFilled(const QStringList& parts);

} // namespace veltaro::pickdialog
