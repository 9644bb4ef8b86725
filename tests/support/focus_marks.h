#pragma once

class QWidget;

namespace veltaro::test {

// Whether `w` looks different once it holds the focus, given by the keyboard (the focus it
// had is moved to `elsewhere` first): a line or a tint on it or the few pixels around it, its
// text cursor and selection aside. A `strong` mark stands out from a dark ground as well.
bool showsFocus(QWidget* w, QWidget* elsewhere, bool strong = false);

} // namespace veltaro::test
