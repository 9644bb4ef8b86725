#include "platform/async/async.h"

#include "platform/async/user_errors.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

QString errorText(const std::exception_ptr& error) { return userErrorText(error); }

namespace detail {

QObject* deliveryContext(QObject* guard)
{
    auto* context = new QObject;
    if (guard && context->thread() != guard->thread())
        context->moveToThread(guard->thread());
    return context;
}

void deliverThrough(QObject* context, QPointer<QObject> alive, std::function<void()> deliver)
{
    QMetaObject::invokeMethod(
        context,
        [context, alive, deliver = std::move(deliver)] {
            // Re-checked here, on the guard's own thread, where it cannot die meanwhile.
            if (alive)
                deliver();
            context->deleteLater();
        },
        Qt::QueuedConnection);
}

} // namespace detail

void runDetached(std::function<void()> work)
{
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        try {
            work();
        } catch (...) {
            qWarning().noquote() << "백그라운드 작업 실패:" << errorText(std::current_exception());
        }
    });
}

QThreadPool& savePool()
{
    static QThreadPool pool;
    static const bool serial = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(serial);
    return pool;
}

void waitForBackgroundWork()
{
    // A save may start a detached archive upload and an upload nothing more: saves first.
    savePool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

void postToApplication(std::function<void()> call)
{
    // The application object outlives every page, so the call always has a receiver.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace veltaro
