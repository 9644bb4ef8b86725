#pragma once

#include <QDate>
#include <QDateTime>

#include <memory>

namespace veltaro {

// Local wall-clock time. Everything that reads "now" or "today" goes through
// Clock::instance(), so tests can pin the time with a FixedClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    static const Clock& instance();
    // Replaces the process-wide clock; pass nullptr to restore the system clock.
    static void setInstance(std::shared_ptr<const Clock> clock);
};

// ISO-8601 with milliseconds and the local offset ("2026-03-05T00:30:00.000+09:00"), for
// timestamp columns whose day must not shift when a server in another zone reads them.
QString isoWithOffset(const QDateTime& local);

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
