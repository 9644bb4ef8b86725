#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace veltaro::test {

// Runs the event loop until `done` holds or the deadline passes; returns whether it held.
// Use it for results that arrive through the event loop (runAsync, timers, queued signals).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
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

} // namespace veltaro::test
