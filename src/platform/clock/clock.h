#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace veltaro {

// Local wall-clock time. Everything that reads "now" or "today" goes through
// Clock::instance(), so tests can pin the time with a FixedClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // Now in the sites' zone (siteTimeZone), whatever the machine's zone.
    QDateTime siteNow() const;

    static const Clock& instance();
    // Replaces the process-wide clock; pass nullptr to restore the system clock.
    static void setInstance(std::shared_ptr<const Clock> clock);
};

// The zone of the sites: Korea (Asia/Seoul, no daylight saving). Jobs that serve a site's
// calendar (the automatic documents) count its days and hours there.
QTimeZone siteTimeZone();

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }

private:
    QDateTime at_;
};

} // namespace veltaro
