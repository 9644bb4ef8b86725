/*
 * Turns counted failures into waiting times, from two tables of the same shape, one by account and
 * one by address. waitSeconds() only reads them. They change when the caller reports an outcome
 * through failed() or succeeded().
 */
#include "platform/embedded/sign_in_throttle.h"

#include <algorithm>

namespace veltaro::embedded {

namespace {

// Guessing through endless made-up accounts must not grow the tables without end.
constexpr qsizetype kPruneAbove = 10'000;

} // namespace

qint64 SignInThrottle::waitFor(const QHash<QString, Record>& records, const QString& key, int free, qint64 now)
{
    const auto it = records.constFind(key);
    if (it == records.constEnd() || it->failures < free || now - it->last >= kForgetAfterSecs)
        return 0;
    // An account's fifth failure gives a wait of 1 second (1 << 0), the sixth 2, and the fifteenth
    // would give 1024 but is held at 900. Stopping at 20 doublings keeps the shift in range
    // however many failures follow.
    const int doublings = std::min(it->failures - free, 20);
    const qint64 delay = std::min<qint64>(qint64(1) << doublings, kMaxDelaySecs);
    return std::max<qint64>(0, it->last + delay - now);
}

void SignInThrottle::add(QHash<QString, Record>& records, const QString& key, qint64 now)
{
    if (records.size() > kPruneAbove)
        records.removeIf([now](const auto& entry) { return now - entry.value().last >= kForgetAfterSecs; });
    Record& record = records[key];
    if (now - record.last >= kForgetAfterSecs)
        record.failures = 0;
    ++record.failures;
    record.last = now;
}

qint64 SignInThrottle::waitSeconds(const QString& account, const QString& address, qint64 now) const
{
    return std::max(waitFor(accounts_, account, kFreeAccountFailures, now),
                    waitFor(addresses_, address, kFreeAddressFailures, now));
}

void SignInThrottle::failed(const QString& account, const QString& address, qint64 now)
{
    add(accounts_, account, now);
    add(addresses_, address, now);
}

// The address keeps its count, so signing in to one account does not reset the wait for guessing
// at others.
void SignInThrottle::succeeded(const QString& account) { accounts_.remove(account); }

} // namespace veltaro::embedded
