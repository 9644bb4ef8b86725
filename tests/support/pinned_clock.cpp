/*
 * Swaps the process-wide Clock instance for a fixed or a ticking one; unpinClock() passes null to
 * end the replacement.
 */
#include "support/pinned_clock.h"

#include "platform/clock/clock.h"
#include "support/ticking_clock.h"

namespace veltaro::test {

void pinClock(const QDateTime& at) { Clock::setInstance(std::make_shared<FixedClock>(at)); }

void pinTickingClock(const QDateTime& start) { Clock::setInstance(std::make_shared<TickingClock>(start)); }

void unpinClock() { Clock::setInstance(nullptr); }

} // namespace veltaro::test
