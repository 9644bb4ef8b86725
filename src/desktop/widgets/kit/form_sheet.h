#pragma once

#include <QMargins>
#include <QString>

class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace veltaro {

// The column an editor lays its printed form out in, at most `maxWidth` wide.
struct FormSheet {
    QWidget* form = nullptr;
    QVBoxLayout* column = nullptr;
};
FormSheet formSheet(int maxWidth, const QMargins& margins, int spacing);

// The band over a form's title: the form's name on the left (it takes the room) and its
// legal basis on the right. Without `margins` the layout keeps the style's.
QFrame* formBand(const QString& objectName, QLabel* name, QLabel* basis, const QMargins* margins = nullptr);

// The form centred across a plain scroll area that takes the page's width.
QScrollArea* centredFormScroll(QWidget* form);

// A label of `role` centred in its row.
QLabel* centredLabel(const QString& text, const char* role);

} // namespace veltaro
