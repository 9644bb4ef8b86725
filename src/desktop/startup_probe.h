#pragma once

class QWidget;

namespace veltaro {

// For the start-up benchmark (benchmarks/startup): when VELTARO_STARTUP_PROBE is set,
// prints "first-frame <CLOCK_MONOTONIC nanoseconds>" on standard output once `page` (or
// a widget in it) has been painted and its frame handed to the window system; with the
// value "quit" the program then ends. Without the variable nothing is installed.
void installStartupProbe(QWidget* page);

} // namespace veltaro
