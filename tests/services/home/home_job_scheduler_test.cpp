/*
 * Checks when a home page's background jobs run: the generator at once and then on a timer, and
 * the attendance fill after it, with a toast for its outcome. The jobs run away from the test
 * thread, so a test holds, releases and waits for them instead of assuming they have finished.
 * Time moves only by hand, through a clock the jobs read and a timer that triggers them. Whether
 * the generator is busy is asked of the scheduler class, not of one scheduler, so pages opened
 * side by side share that state.
 */
#include "platform/clock/clock.h"
#include "services/home/home_job_scheduler.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace veltaro;

namespace {
// A clock the test moves by hand.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(QDateTime start) : now_(std::move(start)) {}
    QDateTime now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advanceMinutes(int minutes)
    {
        std::lock_guard lock(mutex_);
        now_ = now_.addSecs(minutes * 60);
    }

private:
    // Needed because a job reads the time on its own thread while the test moves it.
    mutable std::mutex mutex_;
    QDateTime now_;
};

// The timer the scheduler starts; the test drives its time.
struct ManualTimerState {
    bool running = false;
    int interval = 0;
    qint64 elapsed = 0;
    // The value of elapsed at which the next tick is due; it has a meaning only once a timer was
    // started.
    qint64 nextTick = 0;
    std::function<void()> onTick;

    void advance(qint64 ms)
    {
        elapsed += ms;
        // One long step gives each tick it passes: with an interval of 10 minutes, a step of 25
        // from the start ticks at 10 and 20 and leaves 30 as the next. Checking running each time
        // lets a callback stop the timer midway.
        while (running && elapsed >= nextTick) {
            nextTick += interval;
            onTick();
        }
    }
};

class ManualTimer final : public RepeatingTimer {
public:
    explicit ManualTimer(std::shared_ptr<ManualTimerState> state) : state_(std::move(state)) {}
    void start(int intervalMs, std::function<void()> onTick) override
    {
        state_->running = true;
        state_->interval = intervalMs;
        // Counted from the time already elapsed, so a timer started at minute 25 with a 10-minute
        // interval first ticks at 35.
        state_->nextTick = state_->elapsed + intervalMs;
        state_->onTick = std::move(onTick);
    }
    void stop() override { state_->running = false; }

private:
    // Shared with the test, which goes on driving it after the scheduler that owns the timer is
    // gone.
    std::shared_ptr<ManualTimerState> state_;
};

// Records when it ran, in minutes after the visit began, and can be held busy.
class RecordingGenerator final : public AutoLogJob {
public:
    explicit RecordingGenerator(QDateTime start) : start_(std::move(start)) {}
    void generateDue() override
    {
        std::unique_lock lock(mutex_);
        // Recorded before the wait below, so a test can see that a run has begun while it is still
        // held.
        minutes_.append(static_cast<int>(start_.secsTo(Clock::instance().now()) / 60));
        order.append("generator");
        // Waiting gives up the mutex, which lets minutes, hold and release be called during a held
        // run.
        released_.wait(lock, [this] { return !hold_; });
    }
    void hold()
    {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void release()
    {
        {
            // The flag changes under the mutex so that a run between checking it and falling
            // asleep cannot miss the release. The lock ends before the notify, so the woken run
            // need not wait for it.
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        released_.notify_all();
    }
    QList<int> minutes() const
    {
        std::lock_guard lock(mutex_);
        return minutes_;
    }
    // A FixedAttendance can be given a pointer to this list, so that both jobs write to it and
    // their order shows.
    QStringList order;

private:
    QDateTime start_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool hold_ = false;
    QList<int> minutes_;
};

class FixedAttendance final : public AutoAttendanceJob {
public:
    FixedAttendance(AutoAttendanceOutcome outcome, QStringList* order = nullptr) : outcome_(outcome), order_(order) {}
    AutoAttendanceOutcome runIfDue(const QStringList& siteIds) override
    {
        // A generator run queued or under way at this moment would be one side by side.
        ranBesideGenerator = ranBesideGenerator || HomeJobScheduler::generatorBusy();
        seen = siteIds;
        if (order_)
            order_->append("attendance");
        // Raised last: a test that waits for calls then finds seen and order already written.
        ++calls;
        return outcome_;
    }
    QStringList seen;
    std::atomic<int> calls{0};
    std::atomic<bool> ranBesideGenerator{false};

private:
    AutoAttendanceOutcome outcome_;
    QStringList* order_;
};

class HomeJobSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(clock); }
    void TearDown() override
    {
        // A test may end with the generator still held, and the wait below would then not succeed.
        // The clock is taken away last because a run still under way reads it.
        generator->release();
        test::waitUntil([] { return !HomeJobScheduler::generatorBusy(); });
        Clock::setInstance(nullptr);
    }

    std::unique_ptr<HomeJobScheduler> makeScheduler(std::shared_ptr<AutoAttendanceJob> attendance = nullptr,
                                                    std::function<QStringList()> siteIds = {})
    {
        // Schedulers made in one test share the generator and the timer state, so the latest start
        // of a timer replaces the callback and due time of the one before.
        return std::make_unique<HomeJobScheduler>(
            HomeJobScheduler::Jobs{generator, std::move(attendance), std::move(siteIds)},
            std::make_unique<ManualTimer>(timer));
    }
    // Minute by minute: the clock moves, the timer follows, each run finishes.
    void spendMinutes(int minutes)
    {
        for (int i = 0; i < minutes; ++i) {
            // The clock moves before the timer, so a job started by the tick reads the minute of
            // that tick.
            clock->advanceMinutes(1);
            timer->advance(60 * 1000);
        }
    }
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([] { return !HomeJobScheduler::generatorBusy(); }));
    }

    // Declared first because the clock and the generator below are built from it.
    const QDateTime start{QDate(2026, 3, 5), QTime(9, 0)};
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>(start);
    std::shared_ptr<ManualTimerState> timer = std::make_shared<ManualTimerState>();
    std::shared_ptr<RecordingGenerator> generator = std::make_shared<RecordingGenerator>(start);
};
// The toasts a scheduler reported.
struct Reported {
    explicit Reported(HomeJobScheduler* scheduler)
    {
        // The connection holds a pointer to this object, so it has to stay in place while the
        // scheduler can report.
        QObject::connect(scheduler, &HomeJobScheduler::attendanceReported,
                         [this](const QString& text) { texts << text; });
    }
    int count() const { return static_cast<int>(texts.size()); }
    QStringList texts;
};
} // namespace

TEST_F(HomeJobSchedulerTest, GeneratorRunsAtOnceAndEveryTenMinutesWhileThePageIsOpen)
{
    auto scheduler = makeScheduler();
    scheduler->start();
    settle();
    // Settling after each minute matters: the run reads the clock on its own thread, and without
    // the wait the tick at 10 might be recorded as 11 or later.
    for (int minute = 1; minute <= 25; ++minute) {
        spendMinutes(1);
        settle();
    }
    EXPECT_EQ(generator->minutes(), QList<int>({0, 10, 20})) << "a 25-minute visit";
    EXPECT_EQ(timer->interval, 600 * 1000);

    scheduler.reset(); // the page closes
    // Minutes 25 to 55 would hold the ticks at 30, 40 and 50 if closing had not ended them.
    spendMinutes(30);
    settle();
    EXPECT_EQ(generator->minutes().size(), 3) << "no call after close";
}

TEST_F(HomeJobSchedulerTest, TicksWhileARunIsBusyStartNothing)
{
    generator->hold();
    auto first = makeScheduler();
    first->start();
    ASSERT_TRUE(test::waitUntil([&] { return generator->minutes().size() == 1; }));

    spendMinutes(25);              // ticks at 10 and 20 meet the busy run
    auto second = makeScheduler(); // a new home page meanwhile
    second->start();
    EXPECT_TRUE(HomeJobScheduler::generatorBusy());
    generator->release();
    settle();
    // The ticks and the second page's start were dropped, not put off: nothing is made up for
    // after the release.
    EXPECT_EQ(generator->minutes(), QList<int>({0}));

    // Ten minutes is one full interval, so exactly one tick falls into it whichever page set the
    // timer.
    spendMinutes(10);
    settle();
    EXPECT_EQ(generator->minutes().size(), 2) << "the next tick after the run ended starts one";
}

TEST_F(HomeJobSchedulerTest, AttendanceFillFollowsTheGeneratorAndReportsItsToast)
{
    auto attendance =
        std::make_shared<FixedAttendance>(AutoAttendanceOutcome{AutoAttendanceMode::tbm, 3}, &generator->order);
    generator->hold();
    auto scheduler = makeScheduler(attendance, [] { return QStringList{"s1", "s2"}; });
    Reported reported(scheduler.get());
    scheduler->start();
    ASSERT_TRUE(test::waitUntil([&] { return generator->minutes().size() == 1; }));
    // The generator is known to be inside its run here, so a count of zero is not just a fill that
    // has yet to be reached.
    EXPECT_EQ(attendance->calls, 0) << "not side by side with the generator";
    generator->release();

    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));
    EXPECT_EQ(reported.texts.value(0), "출역현황 자동 반영 완료 (TBM 3건)");
    EXPECT_EQ(attendance->seen, QStringList({"s1", "s2"}));
    EXPECT_EQ(generator->order, QStringList({"generator", "attendance"}));
    EXPECT_FALSE(attendance->ranBesideGenerator) << "the fill waited for the held generator run";
}

TEST_F(HomeJobSchedulerTest, AttendanceFillStaysQuietWithoutSitesOrOutcomeOrAfterClose)
{
    // The default outcome stands for nothing filled, so the job runs but has no toast.
    auto none = std::make_shared<FixedAttendance>(AutoAttendanceOutcome{});
    auto quiet = makeScheduler(none, [] { return QStringList{"s1"}; });
    Reported quietSpy(quiet.get());
    quiet->start();
    ASSERT_TRUE(test::waitUntil([&] { return none->calls == 1; }));

    auto filled = std::make_shared<FixedAttendance>(AutoAttendanceOutcome{AutoAttendanceMode::carriedOver, 0});
    // With no sites the fill is not called at all, and neither is it when the site list throws, as
    // for the next scheduler.
    auto noSites = makeScheduler(filled, [] { return QStringList{}; });
    Reported noSitesSpy(noSites.get());
    noSites->start();
    auto failing = makeScheduler(filled, []() -> QStringList { throw std::runtime_error("scope"); });
    failing->start();

    // A generator run that begins from here waits for the release, which gives the page time to
    // close before its fill.
    generator->hold();
    auto closing = makeScheduler(filled, [] { return QStringList{"s1"}; });
    closing->start();
    closing.reset();
    // A fill queued last: once its toast is here, whatever the jobs before it posted has been delivered.
    auto lastFill = std::make_shared<FixedAttendance>(AutoAttendanceOutcome{AutoAttendanceMode::carriedOver, 0});
    auto last = makeScheduler(lastFill, [] { return QStringList{"s1"}; });
    Reported lastSpy(last.get());
    last->start();
    generator->release();
    ASSERT_TRUE(test::waitUntil([&] { return lastSpy.count() == 1; }));
    // The one call belongs to the closed page; the two schedulers without a usable site list add
    // none.
    EXPECT_EQ(filled->calls, 1) << "the closed page's fill still ran";
    EXPECT_EQ(quietSpy.count(), 0);
    EXPECT_EQ(noSitesSpy.count(), 0);
}

TEST(AutoAttendanceToastTest, TextsOfTheOutcomes)
{
    // Only this text carries the count; the carried-over one leaves it out, and no outcome gives
    // no text.
    EXPECT_EQ(autoAttendanceToast({AutoAttendanceMode::tbm, 12}), "출역현황 자동 반영 완료 (TBM 12건)");
    EXPECT_EQ(autoAttendanceToast({AutoAttendanceMode::carriedOver, 0}), "출역현황 전일 명단 반영");
    EXPECT_EQ(autoAttendanceToast({AutoAttendanceMode::none, 0}), std::nullopt);
}
