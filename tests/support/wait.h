#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class QWidget;

namespace veltaro::test {

// How long a wait may take before the test calls it hung. The waits end on the event they
// wait for; this only has to outlast the slowest machine under load (four times as many
// busy processes as cores), so no test names a time of its own.
constexpr int hangGuardMs = 120000;

// Runs the event loop until `done` holds or the guard passes; returns whether it held.
// Use it for results that arrive through the event loop (runAsync, timers, queued signals).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = hangGuardMs)
{
    if (done())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(5);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}

// Lets the background tasks of the shared pool (runAsync, page rendering) finish and
// delivers what they posted, until nothing more is under way: a delivered answer may start
// the next task. Use it before showing that something did NOT happen, instead of waiting
// for a while. Answers false when the work did not end before the guard.
inline bool settle(int timeoutMs = hangGuardMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QThreadPool* pool = QThreadPool::globalInstance();
    do {
        if (!pool->waitForDone(static_cast<int>(deadline.remainingTime())))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0 && !deadline.hasExpired());
    return pool->activeThreadCount() == 0;
}

// Runs the event loop until `widget`'s window has no layout pass pending and has painted
// since its last one. What a screen shows of what it loaded (an elided label's text, which
// it fits to the width its layout gives it; a row's place) is read only then: a load that
// has ended may still leave those passes to come. False when the widget is not shown or
// the guard passed.
bool waitUntilLaidOut(QWidget* widget, int timeoutMs = hangGuardMs);

} // namespace veltaro::test
