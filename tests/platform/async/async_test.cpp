#include "platform/async/async.h"
#include "support/wait.h"

#include <gtest/gtest.h>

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
    runAsync(&guard, [&] { workThread = QThread::currentThread(); return 42; },
             [&](int value) { deliveryThread = QThread::currentThread(); result = value; },
             [](std::exception_ptr) { FAIL(); });
    ASSERT_TRUE(test::waitUntil([&] { return result == 42; }));
    EXPECT_NE(workThread, guard.thread());
    EXPECT_EQ(deliveryThread, guard.thread());
}

TEST(RunAsync, DeliversExceptionWithoutExceptionPrefix)
{
    QObject guard;
    QString message;
    runAsync(&guard, []() -> int { throw std::runtime_error("Exception: 저장할 수 없습니다"); },
             [](int) { FAIL(); }, [&](std::exception_ptr error) { message = errorText(error); });
    ASSERT_TRUE(test::waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("저장할 수 없습니다"));
}

TEST(RunAsync, DropsResultWhenGuardIsGone)
{
    auto guard = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    bool delivered = false;
    runAsync(guard.get(), [&] {
        while (!release)
            QThread::msleep(1);
        finished = true;
    }, [&] { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
    guard.reset();
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return finished.load(); }));
    test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(delivered);
}

// The page dies after the work has finished but before its answer is handled: the answer
// is dropped on the page's thread and nothing touches the dead page.
TEST(RunAsync, DropsAnAnswerAlreadyOnItsWayWhenTheGuardDies)
{
    QThreadPool pool;
    auto guard = std::make_unique<QObject>();
    bool delivered = false;
    runAsyncOn(pool, guard.get(), [] { return 1; }, [&](int) { delivered = true; },
               [&](std::exception_ptr) { delivered = true; });
    pool.waitForDone();  // the answer is posted, not yet handled
    guard.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(RunAsync, AnswersOnTheThreadOfAGuardLivingElsewhere)
{
    QThread owner;
    owner.start();
    auto* guard = new QObject;
    guard->moveToThread(&owner);
    std::atomic<QThread*> answeredOn{nullptr};
    QMetaObject::invokeMethod(guard, [guard, &answeredOn] {
        runAsync(guard, [] { return 7; }, [&answeredOn](int) { answeredOn = QThread::currentThread(); },
                 [](std::exception_ptr) {});
    });
    ASSERT_TRUE(test::waitUntil([&] { return answeredOn.load() != nullptr; }));
    EXPECT_EQ(answeredOn.load(), &owner);
    QMetaObject::invokeMethod(guard, [guard] { delete guard; }, Qt::BlockingQueuedConnection);
    owner.quit();
    owner.wait();
}
