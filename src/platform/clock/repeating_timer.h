#pragma once

#include <functional>
#include <memory>

namespace veltaro {

// A timer that calls back every `intervalMs` until stopped; behind an interface so tests
// can drive long periods without waiting.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // The first call comes one interval after start.
    virtual void start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

// A QTimer on the calling thread's event loop.
std::unique_ptr<RepeatingTimer> makeRepeatingTimer();

} // namespace veltaro
