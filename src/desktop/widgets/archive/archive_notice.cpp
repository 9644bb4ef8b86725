/*
 * Turns the archive notifier's signals into toasts on the host's window. Each signal is queued to
 * a later turn of the event loop, then its news goes through tell() into a single waiting slot,
 * which showWaiting() runs at once or holds while another toast that stays until closed is up. The
 * failure bar has a further path: when a newer toast replaces it, returnAfterNewer() waits for
 * that one to go and raises the bar again while runs are still owed.
 */
#include "desktop/widgets/archive/archive_notice.h"

#include "platform/async/async.h"
#include "services/archive/archive_retry.h"
#include "widgets/toast.h"

#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace veltaro {

ArchiveNotice::ArchiveNotice(QWidget* host) : QObject(host), host_(host)
{
    ArchiveRetryNotifier& notifier = ArchiveRetry::notifier();
    // Told after what was already posted: a save's own "저장 완료" first, the failure over it.
    connect(&notifier, &ArchiveRetryNotifier::failed, this,
            [this](const QString& title, const QString& reason, int owed) {
                // The strings are captured by value because the call runs after the signal's
                // references have ended; with `this` as context, it is dropped if the notice is
                // destroyed first.
                QMetaObject::invokeMethod(
                    this, [this, title, reason, owed] { showFailure(title, reason, owed); }, Qt::QueuedConnection);
            });
    connect(&notifier, &ArchiveRetryNotifier::refused, this, [this](const QString& title, const QString& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, title, reason] {
                tell([this, text = refusedText(title, reason)] {
                    if (host_)
                        Toast::showFailure(host_, text);
                });
            },
            Qt::QueuedConnection);
    });
    connect(&notifier, &ArchiveRetryNotifier::allLanded, this, [this](int filed) {
        QMetaObject::invokeMethod(
            this, [this, filed] { showFiled(filed); }, Qt::QueuedConnection);
    });
}

namespace {
// " (why)" without the reason's own closing full stops.
QString becauseOf(const QString& reason)
{
    QString why = reason.trimmed();
    // "timeout.." gives " (timeout)"; a reason of full stops alone ends up empty and adds no
    // brackets.
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why);
}
} // namespace

QString ArchiveNotice::failureText(const QString& title, const QString& reason, int owed)
{
    QString text = QStringLiteral("보관함 반영 실패: %1").arg(title);
    // The title stands for one of the owed runs, so 3 owed reads "외 2건" and 1 owed shows the title
    // alone.
    if (owed > 1)
        text += QStringLiteral(" 외 %1건").arg(owed - 1);
    return text + becauseOf(reason) + QStringLiteral(". 저장은 완료되었으며, 연결되면 자동으로 다시 반영합니다.");
}

// Asking again cannot help: the saved document is filed when an account that may file it
// saves it again or the archive is rebuilt.
QString ArchiveNotice::refusedText(const QString& title, const QString& reason)
{
    return QStringLiteral("보관함 반영 실패: %1").arg(title) + becauseOf(reason)
           + QStringLiteral(". 저장은 완료되었습니다.");
}

Toast* ArchiveNotice::failureBar() const { return bar_; }

QString ArchiveNotice::filedText(int filed) { return QStringLiteral("보관함 반영 완료 (%1건)").arg(filed); }

void ArchiveNotice::tell(std::function<void()> news)
{
    waiting_ = std::move(news);
    showWaiting();
}

void ArchiveNotice::showWaiting()
{
    if (!host_ || !waiting_)
        return;
    // The notice's own bar is excepted, so a newer failure replaces it without waiting, and a
    // toast that closes by itself holds nothing back.
    if (Toast* shown = Toast::current(host_->window()); shown && shown != bar_ && shown->staysUntilClosed()) {
        // News arriving again under the same toast must not connect a second time.
        if (watched_ != shown) {
            watched_ = shown;
            connect(shown, &QObject::destroyed, this,
                    [this] { QMetaObject::invokeMethod(this, &ArchiveNotice::showWaiting, Qt::QueuedConnection); });
        }
        return;
    }
    // The slot is emptied before the call, so the news runs once and anything it puts there
    // survives.
    std::exchange(waiting_, {})();
}

void ArchiveNotice::showFailure(const QString& title, const QString& reason, int owed)
{
    // Kept as a member because raiseBar() reads it when it runs, also when the bar returns later.
    failure_ = failureText(title, reason, owed);
    tell([this] { raiseBar(); });
}

void ArchiveNotice::raiseBar()
{
    if (!host_)
        return;
    bar_ = Toast::showPersistent(host_, failure_,
                                 {.actionLabel = QStringLiteral("다시 시도"),
                                  .action = [] { runDetached([] { ArchiveRetry::retryOwed(); }); },
                                  .onDismissed =
                                      [this] {
                                          // Told while the newer toast is being made: looked at once it is.
                                          if (bar_ && bar_->wasReplaced())
                                              QMetaObject::invokeMethod(this, &ArchiveNotice::returnAfterNewer,
                                                                        Qt::QueuedConnection);
                                      }});
}

void ArchiveNotice::returnAfterNewer()
{
    if (!host_)
        return;
    // With several toasts in a row, each one's end leads back here, until none is left and the bar
    // can be raised directly.
    if (Toast* newer = Toast::current(host_->window())) {
        connect(newer, &QObject::destroyed, this, [this] { returnAfterNewer(); });
        return;
    }
    // Filed meanwhile: its own notice has said so.
    if (ArchiveRetry::owedCount() > 0)
        raiseBar();
}

void ArchiveNotice::showFiled(int filed)
{
    tell([this, filed] {
        if (host_)
            Toast::show(host_, filedText(filed));
    });
}

} // namespace veltaro

#include "moc_archive_notice.cpp"
