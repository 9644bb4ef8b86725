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

// The generator of missing daily documents for sites in automatic mode.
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
