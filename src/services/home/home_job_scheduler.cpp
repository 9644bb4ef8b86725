/*
 * Runs the home page's jobs on one background thread and brings the attendance result back as a
 * signal. start() asks for a generator run, arms the timer for later ones and then queues the
 * attendance fill. The queued lambdas hold the jobs themselves, not the scheduler, so a page may
 * close while its work is still waiting.
 */
#include "services/home/home_job_scheduler.h"

#include "services/sites/site_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <optional>

namespace veltaro {

namespace {
QThreadPool& jobQueue()
{
    // Created once and never deleted: destroying a QThreadPool waits for its running jobs, which
    // would hold up the exit of the process.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

void logFailure(const char* job, const char* what)
{
    qDebug().noquote()
        << QStringLiteral("HomeJobScheduler.%1 실패: %2").arg(QLatin1String(job), QString::fromUtf8(what));
}
} // namespace

HomeJobScheduler::Jobs HomeJobScheduler::programJobs()
{
    return {HomeJobs::autoLog(), HomeJobs::autoAttendance(), [] { return scopedSiteIds(); }};
}

HomeJobScheduler::HomeJobScheduler(Jobs jobs, std::unique_ptr<RepeatingTimer> timer, QObject* parent)
    : QObject(parent), jobs_(std::move(jobs)), timer_(std::move(timer))
{
}

HomeJobScheduler::~HomeJobScheduler() { timer_->stop(); }

bool HomeJobScheduler::generatorBusy() { return AutoLogBusy::isSet(); }

void HomeJobScheduler::start()
{
    runGenerator();
    timer_->start(generatorPeriodMs, [this] { runGenerator(); });
    runAttendanceFill();
}

void HomeJobScheduler::runGenerator()
{
    const std::shared_ptr<AutoLogJob> job = jobs_.autoLog;
    // The job is checked first because tryTake() sets the flag, and without a queued run nothing
    // here would release it.
    if (!job || !AutoLogBusy::tryTake())
        return;
    jobQueue().start([job] {
        try {
            job->generateDue();
        } catch (const std::exception& error) {
            logFailure("generateDue", error.what());
        } catch (...) {
            logFailure("generateDue", "unknown error");
        }
        // Both handlers above fall through to here; a flag left set would refuse every later run.
        AutoLogBusy::release();
    });
}

void HomeJobScheduler::runAttendanceFill()
{
    const std::shared_ptr<AutoAttendanceJob> job = jobs_.autoAttendance;
    if (!job)
        return;
    QPointer<HomeJobScheduler> self(this);
    jobQueue().start([job, siteIds = jobs_.siteIds, self] {
        std::optional<QString> toast;
        try {
            const QStringList ids = siteIds ? siteIds() : QStringList();
            if (!ids.isEmpty())
                toast = autoAttendanceToast(job->runIfDue(ids));
        } catch (...) {
            // The fill reports nothing when it fails.
        }
        if (!toast)
            return;
        // The text goes through the application object's event loop and self is tested there,
        // since the page may have gone while the fill ran.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, text = *toast] {
                if (self)
                    emit self->attendanceReported(text);
            },
            Qt::QueuedConnection);
    });
}

} // namespace veltaro

#include "moc_home_job_scheduler.cpp"
