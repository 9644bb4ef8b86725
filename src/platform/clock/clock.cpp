/*
 * Keeps one process-wide clock behind an atomically swapped shared pointer, and converts its time
 * to the zone of the sites.
 */
#include "platform/clock/clock.h"

#include <atomic>

namespace veltaro {

namespace {
std::shared_ptr<const Clock>& slot()
{
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

const Clock& Clock::instance() { return *std::atomic_load(&slot()); }

void Clock::setInstance(std::shared_ptr<const Clock> clock)
{
    if (!clock)
        clock = std::make_shared<SystemClock>();
    std::atomic_store(&slot(), std::move(clock));
}

QTimeZone siteTimeZone()
{
    // Built once, on first use. The fallback is a fixed offset of 9 * 60 * 60 = 32400 seconds.
    static const QTimeZone zone = [] {
        const QTimeZone seoul(QByteArrayLiteral("Asia/Seoul"));
        return seoul.isValid() ? seoul : QTimeZone(9 * 60 * 60); // without a zone database
    }();
    return zone;
}

QDateTime Clock::siteNow() const { return now().toTimeZone(siteTimeZone()); }

} // namespace veltaro
