#include "platform/async/async.h"

#include "platform/backend/backend_errors.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {
// What a person reads after a refused request: Korean, from the code or status; the
// backend's own text only when it is Korean already.
bool isKorean(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

const QString kBusy = QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요");
const QString kDenied = QStringLiteral("권한이 없습니다");

QString userMessage(const PostgrestError& e)
{
    if (e.code() == QLatin1String("PGRST116"))
        return e.details().contains(QLatin1String(" 0 rows")) || e.details().isEmpty()
                   ? QStringLiteral("해당 자료를 찾을 수 없습니다")
                   : QStringLiteral("같은 조건의 자료가 여러 개 있습니다");
    if (e.code() == QLatin1String("23505"))
        return QStringLiteral("이미 같은 자료가 있습니다");
    if (e.code() == QLatin1String("23503"))
        return QStringLiteral("연결된 자료가 없거나 다른 자료가 아직 쓰고 있습니다");
    if (e.code() == QLatin1String("23502"))
        return QStringLiteral("필수 항목이 비어 있습니다");
    if (e.code() == QLatin1String("23514"))
        return QStringLiteral("입력값이 허용 범위를 벗어났습니다");
    if (e.code().startsWith(QLatin1String("22")))
        return QStringLiteral("입력 형식이 올바르지 않습니다");
    if (e.code() == QLatin1String("42501") || e.code().startsWith(QLatin1String("PGRST3")) || e.httpStatus() == 401
        || e.httpStatus() == 403)
        return kDenied;
    if (e.httpStatus() == 503 || e.code() == QLatin1String("55P03"))
        return kBusy;
    if (isKorean(e.message()))
        return e.message();
    if (e.httpStatus() >= 500 || e.httpStatus() == 0)
        return QStringLiteral("서버 오류로 요청을 처리하지 못했습니다") + (e.httpStatus() ? QStringLiteral(" (HTTP %1)").arg(e.httpStatus()) : QString());
    return QStringLiteral("요청을 처리하지 못했습니다") + (e.code().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.code()));
}

QString userMessage(const StorageError& e)
{
    if (isKorean(e.message()))
        return e.message();
    switch (e.httpStatus()) {
    case 400: return QStringLiteral("파일 이름이나 내용이 올바르지 않습니다");
    case 401:
    case 403: return kDenied;
    case 404: return QStringLiteral("파일을 찾을 수 없습니다");
    case 409: return QStringLiteral("같은 이름의 파일이 이미 있습니다");
    case 413: return QStringLiteral("파일이 너무 큽니다");
    case 503: return kBusy;
    default: return QStringLiteral("파일 저장소 오류") + (e.httpStatus() ? QStringLiteral(" (HTTP %1)").arg(e.httpStatus()) : QString());
    }
}

} // namespace

QString errorText(const std::exception_ptr& error)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString text;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PostgrestError& e) {
        text = userMessage(e);  // never the backend's English
    } catch (const StorageError& e) {
        text = userMessage(e);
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
