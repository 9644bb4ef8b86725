#include "platform/async/async.h"

#include "platform/backend/backend_errors.h"

#include <QCoreApplication>
#include <QDebug>

#include <stdexcept>

namespace veltaro {

QString errorText(const std::exception_ptr& error)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString text;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PostgrestError& e) {
        text = e.userMessage();  // never the backend's English
    } catch (const StorageError& e) {
        text = e.userMessage();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("알 수 없는 오류");
    }
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    return text;
}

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
    QMetaObject::invokeMethod(context, [context, alive, deliver = std::move(deliver)] {
        // Re-checked here, on the guard's own thread, where it cannot die meanwhile.
        if (alive)
            deliver();
        context->deleteLater();
    }, Qt::QueuedConnection);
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

void postToApplication(std::function<void()> call)
{
    // The application object outlives every page, so the call always has a receiver.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace veltaro
