#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace veltaro {

// How today's safety work logs were filled by the automatic attendance run.
enum class AutoAttendanceMode { none, tbm, carriedOver };

struct AutoAttendanceOutcome {
    AutoAttendanceMode mode = AutoAttendanceMode::none;
    int count = 0; // TBM logs used, summed over the filled sites

    bool operator==(const AutoAttendanceOutcome&) const = default;
};

// The toast a home page shows for an outcome; none for mode none.
std::optional<QString> autoAttendanceToast(const AutoAttendanceOutcome& outcome);

// The generator's one busy flag for the whole process: set from the moment a run is asked
// for until that run ends, also when it fails. Whoever finds it set starts nothing, so the
// home pages' runs and a direct call never overlap.
class AutoLogBusy {
public:
    // Sets the flag; false when it was set already.
    static bool tryTake();
    static void release();
    static bool isSet();
};

// The generator of missing daily documents for sites in automatic mode. The home page
// calls it holding AutoLogBusy and releases the flag when it returns.
class AutoLogJob {
public:
    virtual ~AutoLogJob() = default;
    virtual void generateDue() = 0;
};

// The once-a-day attendance fill of today's safety work logs from the day's TBM logs.
class AutoAttendanceJob {
public:
    virtual ~AutoAttendanceJob() = default;
    virtual AutoAttendanceOutcome runIfDue(const QStringList& siteIds) = 0;
};

// The two jobs every home page starts. Their owners register them at start-up; a job that
// is not registered is simply not run.
class HomeJobs {
public:
    static void setAutoLog(std::shared_ptr<AutoLogJob> job);
    static void setAutoAttendance(std::shared_ptr<AutoAttendanceJob> job);
    static std::shared_ptr<AutoLogJob> autoLog();
    static std::shared_ptr<AutoAttendanceJob> autoAttendance();
};

} // namespace veltaro
