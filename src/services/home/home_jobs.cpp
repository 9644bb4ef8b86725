/*
 * Holds the state the home pages share across the process: the two registered jobs behind one
 * mutex, and an atomic busy flag that needs no lock. A getter hands out its own shared pointer, so
 * replacing a registration leaves a run already started with the job it began with.
 */
#include "services/home/home_jobs.h"

#include <atomic>
#include <mutex>

namespace veltaro {

namespace {
struct Registry {
    std::mutex mutex;
    std::shared_ptr<AutoLogJob> autoLog;
    std::shared_ptr<AutoAttendanceJob> autoAttendance;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::atomic<bool>& autoLogBusy()
{
    static std::atomic<bool> flag{false};
    return flag;
}
} // namespace

// exchange() sets the flag and returns its old value in one step, so of two threads calling at the
// same moment on a free flag just one gets true.
bool AutoLogBusy::tryTake() { return !autoLogBusy().exchange(true); }

void AutoLogBusy::release() { autoLogBusy() = false; }

bool AutoLogBusy::isSet() { return autoLogBusy().load(); }

std::optional<QString> autoAttendanceToast(const AutoAttendanceOutcome& outcome)
{
    switch (outcome.mode) {
    case AutoAttendanceMode::tbm: return QStringLiteral("출역현황 자동 반영 완료 (TBM %1건)").arg(outcome.count);
    case AutoAttendanceMode::carriedOver: return QStringLiteral("출역현황 전일 명단 반영");
    case AutoAttendanceMode::none: break;
    }
    return std::nullopt;
}

void HomeJobs::setAutoLog(std::shared_ptr<AutoLogJob> job)
{
    std::lock_guard lock(registry().mutex);
    registry().autoLog = std::move(job);
}

void HomeJobs::setAutoAttendance(std::shared_ptr<AutoAttendanceJob> job)
{
    std::lock_guard lock(registry().mutex);
    registry().autoAttendance = std::move(job);
}

std::shared_ptr<AutoLogJob> HomeJobs::autoLog()
{
    std::lock_guard lock(registry().mutex);
    return registry().autoLog;
}

std::shared_ptr<AutoAttendanceJob> HomeJobs::autoAttendance()
{
    std::lock_guard lock(registry().mutex);
    return registry().autoAttendance;
}

} // namespace veltaro
