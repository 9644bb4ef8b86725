#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace veltaro {

// Text of a caught exception, fit for a toast (no "Exception: " prefix).
QString errorText(const std::exception_ptr& error);

// Runs `work` on the global thread pool and hands its result (or its exception)
// back on `guard`'s thread, but only while `guard` still exists. Screens use
// this for every service call so the UI thread never blocks.
template <typename Work, typename OnDone, typename OnError>
void runAsync(QObject* guard, Work work, OnDone onDone, OnError onError)
{
    using Result = std::invoke_result_t<Work>;
    QPointer<QObject> alive(guard);
    QThreadPool::globalInstance()->start([alive, work = std::move(work), onDone = std::move(onDone),
                                          onError = std::move(onError)]() mutable {
        std::exception_ptr error;
        std::function<void()> deliver;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                deliver = [onDone]() mutable { onDone(); };
            } else {
                deliver = [onDone, result = work()]() mutable { onDone(std::move(result)); };
            }
        } catch (...) {
            error = std::current_exception();
            deliver = [onError, error]() mutable { onError(error); };
        }
        QObject* target = alive.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(target, [alive, deliver = std::move(deliver)]() mutable {
            if (alive)
                deliver();
        }, Qt::QueuedConnection);
    });
}

// Fire-and-forget work whose outcome nobody waits for (archive uploads, error reports).
void runDetached(std::function<void()> work);

// From any thread: runs `step` later on the application's thread, only while `guard`
// still exists then. Take the QPointer on the guard's own thread, before the work starts;
// a long job uses this to report each finished step to its page, which may be gone.
template <typename T>
void postWhileAlive(const QPointer<T>& guard, std::function<void()> step)
{
    void postToApplication(std::function<void()> call);
    postToApplication([guard, step = std::move(step)] {
        if (guard)
            step();
    });
}

// From any thread: runs `call` later on the application's thread.
void postToApplication(std::function<void()> call);

} // namespace veltaro
