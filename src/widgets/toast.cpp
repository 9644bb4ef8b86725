#include "widgets/toast.h"

#include "platform/async/async.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace veltaro {

QString failureMessage(const QString& action, const QString& errorText)
{
    QString text = errorText;
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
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
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (action)
                action();
            hide();
            deleteLater();
        });
        layout->addWidget(button);
    }
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    window->installEventFilter(this);
}

Toast* Toast::show(QWidget* page, const QString& text, int durationMs, const QString& actionLabel,
                   std::function<void()> action)
{
    if (!page)
        return nullptr;
    QWidget* window = page->window();
    if (Toast* previous = current(window)) {
        previous->hide();
        previous->deleteLater();
    }
    auto* toast = new Toast(window, text, actionLabel, std::move(action));
    if (page != window)
        connect(page, &QObject::destroyed, toast, [toast] {
            toast->hide();
            toast->deleteLater();
        });
    toast->place();
    toast->QFrame::show();
    toast->raise();
    toast->timer_->start(durationMs);
    return toast;
}

Toast* Toast::showFailure(QWidget* page, const QString& action, const std::exception_ptr& error)
{
    return show(page, failureMessage(action, error));
}

Toast* Toast::current(QWidget* window)
{
    if (!window)
        return nullptr;
    const auto toasts = window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    for (Toast* toast : toasts) {
        if (toast->isVisible())
            return toast;
    }
    return nullptr;
}

QString Toast::text() const
{
    return label_->text();
}

void Toast::place()
{
    QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 48);
    setFixedWidth(qMax(200, width));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - 24);
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace veltaro
