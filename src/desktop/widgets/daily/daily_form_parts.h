#pragma once

#include <QList>
#include <QString>

#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace veltaro {

// The printed-form pieces the daily editors share: numbered bands, bordered grids whose
// cells draw their right and bottom lines, label cells and borderless inputs.
namespace DailyForm {
// A section: its band with the title and `trailing` at the right end, then its body.
QWidget* section(const QString& title, QWidget* body, const QList<QWidget*>& trailing = {});
// A small outlined button for a band ("＋ 추가").
QPushButton* bandButton(const QString& text, QObject* receiver, std::function<void()> onClick);
// A filled label cell, centred, `width` wide.
QLabel* labelCell(const QString& text, int width);
// A borderless input for a grid cell.
QLineEdit* cellInput(const QString& hint = {});
// A frame with its top and left lines, holding a grid without spacing.
QFrame* gridFrame(QGridLayout** grid);
} // namespace DailyForm

} // namespace veltaro
