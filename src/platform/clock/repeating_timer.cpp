/*
 * Implements the repeating timer with a QTimer, which ticks only while its thread runs an event
 * loop.
 */
#include "platform/clock/repeating_timer.h"

#include <QTimer>

namespace veltaro {

namespace {
class QtRepeatingTimer final : public RepeatingTimer {
public:
    void start(int intervalMs, std::function<void()> onTick) override
    {
        // Without this a second start would keep the earlier callback connected, and each tick
        // would run both.
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTick));
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
} // namespace

std::unique_ptr<RepeatingTimer> makeRepeatingTimer() { return std::make_unique<QtRepeatingTimer>(); }

} // namespace veltaro
