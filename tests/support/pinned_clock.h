#pragma once

#include <QDateTime>

namespace veltaro::test {

// The time Clock::instance() reads from now on. A test that only pins the time calls these
// instead of including the clock's header, which most of the program reads.
void pinClock(const QDateTime& at);
// `start`, one second further at every reading (TickingClock).
void pinTickingClock(const QDateTime& start);
// The system clock again.
void unpinClock();

} // namespace veltaro::test
