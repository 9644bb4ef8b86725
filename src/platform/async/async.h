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

namespace detail {
// A small object on `guard`'s thread that outlives the guard: the worker posts the result to
// it, never to the guard itself, so a page deleted while the post is under way is never
// touched. It deletes itself once the result has been handled.
QObject* deliveryContext(QObject* guard);
// Queues `deliver` on `context`'s thread; it runs only if `alive` still points somewhere.
void deliverThrough(QObject* context, QPointer<QObject> alive, std::function<void()> deliver);
} // namespace detail

// Runs `work` on `pool` and hands its result (or its exception) back on `guard`'s thread,
// but only while `guard` still exists. Screens use this for every service call so the UI
// thread never blocks.
template <typename Work, typename OnDone, typename OnError>
void runAsyncOn(QThreadPool& pool, QObject* guard, Work work, OnDone onDone, OnError onError)
{
    using Result = std::invoke_result_t<Work>;
    QPointer<QObject> alive(guard);
    QObject* context = detail::deliveryContext(guard);
    pool.start(
        [alive, context, work = std::move(work), onDone = std::move(onDone), onError = std::move(onError)]() mutable {
            std::function<void()> deliver;
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    deliver = [onDone]() mutable { onDone(); };
                } else {
                    deliver = [onDone, result = work()]() mutable { onDone(std::move(result)); };
                }
            } catch (...) {
                deliver = [onError, error = std::current_exception()]() mutable { onError(error); };
            }
            detail::deliverThrough(context, alive, std::move(deliver));
        });
}

template <typename Work, typename OnDone, typename OnError>
void runAsync(QObject* guard, Work work, OnDone onDone, OnError onError)
{
    runAsyncOn(*QThreadPool::globalInstance(), guard, std::move(work), std::move(onDone), std::move(onError));
}

// Fire-and-forget work whose outcome nobody waits for (archive uploads, error reports).
void runDetached(std::function<void()> work);

// The pool of saves that must finish even when their page is gone. One at a time, so two
// saves of one document never interleave their child-row replacements.
QThreadPool& savePool();

// Waits until every background task (loads, saves, uploads) has ended. Called before the
// application object goes: a late task may still draw a PDF with its fonts, and a save
// under way at quit should still complete.
void waitForBackgroundWork();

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
