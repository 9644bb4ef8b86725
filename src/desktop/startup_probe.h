#pragma once

class QWidget;

namespace veltaro {

// For the start-up benchmark (benchmarks/startup): when VELTARO_STARTUP_PROBE is set,
// prints "first-frame <CLOCK_MONOTONIC nanoseconds>" on standard output once `page` (or
// a widget in it) has been painted and its frame handed to the window system; with the
// value "quit" the program then ends. Without the variable nothing is installed.
//
// With VELTARO_STARTUP_CLICK=<text> as well, the first frame is followed by
// "click-target <x> <y>", the screen point of the visible label or button reading <text>,
// and, once a click has made a new page and that page is painted, "page-frame <ns>"; the
// program then ends only after the page frame.
void installStartupProbe(QWidget* page);

} // namespace veltaro
