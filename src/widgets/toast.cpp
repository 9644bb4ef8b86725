/*
 * Shows a message bar near the bottom of a window, as a child of that window rather than of the
 * page that asked for it. show() and showPersistent() both go through raise(), which closes the
 * visible toast first, and then place and show the new one. The timer, the close button, a
 * replacement and a vanished page all end in closeWithout(), which runs the dismissal notice at
 * most once; the action button bypasses it. place() runs again when the window is resized and
 * moves the bar above widgets marked by keepClearOf().
 */
#include "widgets/toast.h"

#include "platform/async/async.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>

namespace veltaro {

namespace {
constexpr const char* keepClearProperty = "toastKeepsClear";
std::atomic<bool> timedToastsClose{true};
} // namespace

QString failureMessage(const QString& action, const QString& errorText)
{
    QString text = errorText;
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    // With the action "저장", the error "Exception: timeout" reads "저장 실패: timeout"; only a leading
    // prefix is cut.
    return action + QStringLiteral(" 실패: ") + text;
}

QString failureMessage(const QString& action, const std::exception_ptr& error)
{
    return failureMessage(action, errorText(error));
}

Toast::Toast(QWidget* window, const QString& text, const QString& actionLabel, std::function<void()> action)
    : QFrame(window)
{
    setObjectName(QStringLiteral("toast"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    layout->addWidget(label_, 1);
    if (!actionLabel.isEmpty()) {
        auto* button = new QPushButton(actionLabel, this);
        button->setObjectName(QStringLiteral("toastAction"));
        connect(button, &QPushButton::clicked, this, [this, action] {
            // Set before the action runs, since the action may raise another toast: raise() then
            // finds this one still visible, and closeWithout() returns at once.
            closed_ = true; // acted on: no dismissal notice
            if (action)
                action();
            hide();
            deleteLater();
        });
        layout->addWidget(button);
    }
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Toast::closeWithout);
    window->installEventFilter(this);
}

Toast* Toast::raise(QWidget* page, const QString& text, const QString& actionLabel, std::function<void()> action)
{
    QWidget* window = page->window();
    // The flag goes first because closeWithout() may run the previous toast's dismissal notice
    // before it returns.
    if (Toast* previous = current(window)) {
        previous->replaced_ = true;
        previous->closeWithout();
    }
    auto* toast = new Toast(window, text, actionLabel, std::move(action));
    toast->page_ = page;
    // A toast whose page is the window itself is destroyed with it as its child. Otherwise the
    // toast outlives the page and must be told; as the connection's context, it also ends the
    // connection when it goes first.
    if (page != window)
        connect(page, &QObject::destroyed, toast, [toast] {
            toast->onDismissed_ = {}; // the page is gone: nothing left to finish
            toast->closeWithout();
        });
    return toast;
}

Toast* Toast::show(QWidget* page, const QString& text, int durationMs, const QString& actionLabel,
                   std::function<void()> action)
{
    if (!page)
        return nullptr;
    Toast* toast = raise(page, text, actionLabel, std::move(action));
    toast->place();
    // Qualified because the static show() and raise() of this class hide the inherited ones.
    toast->QFrame::show();
    toast->QWidget::raise();
    if (durationMs != untilReplaced && timedToastsClose)
        toast->timer_->start(durationMs);
    return toast;
}

Toast* Toast::showPersistent(QWidget* page, const QString& text, Persistent options)
{
    if (!page)
        return nullptr;
    Toast* toast = raise(page, text, options.actionLabel, std::move(options.action));
    toast->onDismissed_ = std::move(options.onDismissed);
    toast->staysUntilClosed_ = true;
    toast->addCloseButton();
    // A bar about an editor's rows means nothing once the editor is put away.
    if (page != page->window())
        page->installEventFilter(toast);
    toast->place();
    toast->QFrame::show();
    toast->QWidget::raise();
    return toast;
}

void Toast::setTimedToastsClose(bool close) { timedToastsClose = close; }

void Toast::addCloseButton()
{
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setToolTip(QStringLiteral("닫기"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &Toast::dismiss);
    layout()->addWidget(close);
}

void Toast::dismiss() { closeWithout(); }

void Toast::closeWithout()
{
    if (closed_)
        return;
    closed_ = true;
    timer_->stop();
    hide();
    deleteLater();
    // Runs last, with the toast already hidden, so a notice that raises a new toast does not find
    // this one through current().
    if (auto notice = std::move(onDismissed_); notice && page_)
        notice();
}

Toast* Toast::showFailure(QWidget* page, const QString& action, const std::exception_ptr& error)
{
    return showFailure(page, failureMessage(action, error));
}

Toast* Toast::showFailure(QWidget* page, const QString& text) { return showPersistent(page, text, {}); }

Toast* Toast::current(QWidget* window)
{
    if (!window)
        return nullptr;
    // A closed toast stays a child of the window until its deferred deletion, so visibility is
    // what tells the live one apart.
    const auto toasts = window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    for (Toast* toast : toasts) {
        if (toast->isVisible())
            return toast;
    }
    return nullptr;
}

QString Toast::text() const { return label_->text(); }

// Only sets a mark; a toast already on screen heeds it the next time place() runs.
void Toast::keepClearOf(QWidget* bar) { bar->setProperty(keepClearProperty, true); }

void Toast::place()
{
    QWidget* window = parentWidget();
    // A window 1000 wide gives 560, one of 400 gives 352, and one of 220 gives 172, which the next
    // line raises to 200.
    const int width = qMin(560, window->width() - 48);
    setFixedWidth(qMax(200, width));
    adjustSize();
    const int left = (window->width() - this->width()) / 2;
    int bottom = window->height() - 24;
    for (const QWidget* bar : window->findChildren<QWidget*>()) {
        if (!bar->property(keepClearProperty).toBool() || !bar->isVisible())
            continue;
        const QRect barRect(bar->mapTo(window, QPoint(0, 0)), bar->size());
        // In a window 700 high the bottom starts at 676. A toast 50 high then spans 626 to 676 and
        // meets a bar whose top is at 640, so the bottom becomes 632 and the toast starts at 582.
        // The outer qMax keeps its top from going above the window.
        if (barRect.intersects(QRect(left, bottom - height(), this->width(), height())))
            bottom = qMax(height(), qMin(bottom, barRect.top() - 8));
    }
    move(left, bottom - height());
}

// Watches the window for every toast, and the page only for those from showPersistent(). A
// spontaneous hide comes from the window system, as when the window is minimised, and leaves the
// toast up.
bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        // Again once the window's layout has placed the page bars for the new size.
        QMetaObject::invokeMethod(this, &Toast::place, Qt::QueuedConnection);
    } else if (watched == page_ && watched != parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        closeWithout();
    return QFrame::eventFilter(watched, event);
}

} // namespace veltaro

#include "moc_toast.cpp"
