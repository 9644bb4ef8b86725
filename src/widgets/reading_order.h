#pragma once

#include <QList>

class QWidget;

namespace veltaro {

// The controls inside `scope` that Tab stops at, in the order a person reads the page: top to
// bottom, and left to right along a line, whatever order they were made in (rows made as they
// scroll into view, rows rebuilt after a change). Only what is shown and enabled counts.
QList<QWidget*> readingOrderStops(QWidget* scope);

// Tab (`next`) or Shift+Tab from the focused control inside `scope`: on to the next or
// previous of its stops, scrolled into view; from its last or first, on to the window's next
// control outside it. False when the focus is not inside `scope` (Qt's own order then holds).
bool focusInReadingOrder(QWidget* scope, bool next);

} // namespace veltaro
