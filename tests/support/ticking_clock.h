#pragma once

#include "platform/clock/clock.h"

#include <atomic>

namespace veltaro::test {

// A clock that moves one second further at every reading, so rows written one after the
// other get distinct created_at values while "today" stays put.
class TickingClock final : public Clock {
public:
    explicit TickingClock(QDateTime start) : start_(std::move(start)) {}
    QDateTime now() const override { return start_.addSecs(ticks_++); }

private:
    QDateTime start_;
    mutable std::atomic<qint64> ticks_{0};
};

} // namespace veltaro::test
