/*
 * Checks how background work reports back. runAsync runs a function on another thread and hands
 * its result or exception to a callback on the thread of the guard object, or drops it once the
 * guard is destroyed; runAsyncOn does the same on a given pool. Further tests cover the text
 * errorText shows for backend refusals and the wait for unfinished work at quit.
 */
#include "platform/async/async.h"
#include "platform/backend/backend_errors.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

using namespace veltaro;

TEST(RunAsync, DeliversResultOnTheGuardsThread)
{
    QObject guard;
    QThread* workThread = nullptr;
    QThread* deliveryThread = nullptr;
    int result = 0;
    runAsync(
        &guard,
        [&] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            deliveryThread = QThread::currentThread();
            result = value;
        },
        [](std::exception_ptr) { FAIL(); });
    // The guard lives on this thread, so the callback needs this thread's events to be processed
    // while waiting.
    ASSERT_TRUE(test::waitUntil([&] { return result == 42; }));
    EXPECT_NE(workThread, guard.thread());
    EXPECT_EQ(deliveryThread, guard.thread());
}

TEST(RunAsync, DeliversExceptionWithoutExceptionPrefix)
{
    QObject guard;
    QString message;
    runAsync(
        &guard, []() -> int { throw std::runtime_error("Exception: 저장할 수 없습니다"); }, [](int) { FAIL(); },
        [&](std::exception_ptr error) { message = errorText(error); });
    ASSERT_TRUE(test::waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("저장할 수 없습니다"));
}

TEST(RunAsync, DropsResultWhenGuardIsGone)
{
    auto guard = std::make_unique<QObject>();
    // Holds the work back until the guard has been destroyed. Without it the work could finish
    // first and the test would cover a different case.
    QSemaphore release;
    bool delivered = false;
    runAsync(
        guard.get(), [&] { release.acquire(); }, [&] { delivered = true; },
        [&](std::exception_ptr) { delivered = true; });
    guard.reset();
    release.release();
    ASSERT_TRUE(test::settle()); // the work is over and whatever it answered is handled
    EXPECT_FALSE(delivered);
}

// The page dies after the work has finished but before its answer is handled: the answer
// is dropped on the page's thread and nothing touches the dead page.
TEST(RunAsync, DropsAnAnswerAlreadyOnItsWayWhenTheGuardDies)
{
    // With a pool of its own, waitForDone() waits for this one piece of work and nothing else.
    QThreadPool pool;
    auto guard = std::make_unique<QObject>();
    bool delivered = false;
    runAsyncOn(
        pool, guard.get(), [] { return 1; }, [&](int) { delivered = true; },
        [&](std::exception_ptr) { delivered = true; });
    pool.waitForDone(); // the answer is posted, not yet handled
    guard.reset();
    // Runs whatever is still queued for this thread. Without it, delivered would stay false merely
    // because no event was handled.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(RunAsync, AnswersOnTheThreadOfAGuardLivingElsewhere)
{
    QThread owner;
    owner.start();
    auto* guard = new QObject;
    guard->moveToThread(&owner);
    // Written on the owner thread and read on the test's thread, hence atomic.
    std::atomic<QThread*> answeredOn{nullptr};
    // The guard has been moved, so this lambda, and with it the call to runAsync, runs on the
    // owner thread.
    QMetaObject::invokeMethod(guard, [guard, &answeredOn] {
        runAsync(
            guard, [] { return 7; }, [&answeredOn](int) { answeredOn = QThread::currentThread(); },
            [](std::exception_ptr) {});
    });
    ASSERT_TRUE(test::waitUntil([&] { return answeredOn.load() != nullptr; }));
    EXPECT_EQ(answeredOn.load(), &owner);
    // The guard is deleted on its own thread, and the call blocks until that is done. It has to
    // come before quit(): with the event loop stopped, the deletion would not run and this call
    // would not return.
    QMetaObject::invokeMethod(
        guard, [guard] { delete guard; }, Qt::BlockingQueuedConnection);
    owner.quit();
    owner.wait();
}

// What a person reads after a refused request: Korean, whatever the backend said.
TEST(ErrorText, BackendRefusalsReadInKorean)
{
    // Exception pointers let one table hold both error classes. A known code or status selects the
    // sentence and the English message is not shown; the unknown "XX000" falls back to the HTTP
    // status, and a message already in Korean passes through.
    const struct {
        std::exception_ptr error;
        const char* shown;
    } cases[] = {
        {std::make_exception_ptr(PostgrestError("Cannot coerce the result to a single JSON object", "PGRST116",
                                                "The result contains 0 rows", {}, 406)),
         "해당 자료를 찾을 수 없습니다"},
        {std::make_exception_ptr(
             PostgrestError("duplicate key value violates unique constraint", "23505", {}, {}, 409)),
         "이미 같은 자료가 있습니다"},
        {std::make_exception_ptr(PostgrestError("invalid input syntax for type date", "22007", {}, {}, 400)),
         "입력 형식이 올바르지 않습니다"},
        {std::make_exception_ptr(PostgrestError("permission denied for table sites", "42501", {}, {}, 403)),
         "권한이 없습니다"},
        {std::make_exception_ptr(PostgrestError("database is locked", "55P03", {}, {}, 503)),
         "다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요"},
        {std::make_exception_ptr(PostgrestError("prepare: no such column", "XX000", {}, {}, 500)),
         "서버 오류로 요청을 처리하지 못했습니다 (HTTP 500)"},
        {std::make_exception_ptr(PostgrestError("변경된 행이 없습니다", {}, {}, {}, 200)), "변경된 행이 없습니다"},
        {std::make_exception_ptr(StorageError("The resource already exists", 409, "Duplicate")),
         "같은 이름의 파일이 이미 있습니다"},
        {std::make_exception_ptr(StorageError("Object not found", 404)), "파일을 찾을 수 없습니다"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorText(c.error), QString::fromUtf8(c.shown)) << c.shown;
}

// At quit the program waits for what is still running: a save, and the upload it started.
TEST(BackgroundWork, WaitingEndsOnlyAfterSavesAndTheWorkTheyStarted)
{
    std::atomic<int> finished{0};
    // Starts at zero, which fixes the order. The save waits for the release from the detached job
    // below, then starts its own job, which can go on only after the save has counted itself and
    // released the gate. A count of 2 therefore needs a wait that also covers work started during
    // the wait.
    QSemaphore gate;
    savePool().start([&] {
        gate.acquire();
        runDetached([&] {
            gate.acquire();
            ++finished;
        });
        ++finished;
        gate.release();
    });
    runDetached([&] { gate.release(); });
    waitForBackgroundWork();
    EXPECT_EQ(finished.load(), 2);
}
