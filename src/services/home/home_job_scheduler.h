#pragma once

#include "platform/clock/repeating_timer.h"
#include "services/home/home_jobs.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace veltaro {

// What one home page runs while it is open: the generator at once and then every ten
// minutes, and one attendance fill for the visible sites.
//
// Both jobs go through one process-wide queue that runs one job at a time, so the generator
// and the attendance fill never create the same site's log of the day side by side; the
// attendance fill of a page therefore starts after that page's first generator run. A
// generator call while an earlier run is queued or busy (another page's, or the last tick's)
// is refused.
class HomeJobScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int generatorPeriodMs = 600 * 1000;

    struct Jobs {
        std::shared_ptr<AutoLogJob> autoLog;
        std::shared_ptr<AutoAttendanceJob> autoAttendance;
        // The sites the attendance fill covers (scopedSiteIds in the program); may throw.
        std::function<QStringList()> siteIds;
    };
    // The registered jobs over scopedSiteIds.
    static Jobs programJobs();

    HomeJobScheduler(Jobs jobs, std::unique_ptr<RepeatingTimer> timer, QObject* parent = nullptr);
    // Stops the timer; a run under way goes on to its end.
    ~HomeJobScheduler() override;

    void start();
    static bool generatorBusy();

signals:
    // The outcome's toast, delivered only while this scheduler exists.
    void attendanceReported(const QString& text);

private:
    void runGenerator();
    void runAttendanceFill();

    Jobs jobs_;
    std::unique_ptr<RepeatingTimer> timer_;
};

} // namespace veltaro
