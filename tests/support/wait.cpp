#include "support/wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace veltaro::test {

namespace {

// Counts the layout passes and the paints of one window's widgets as they are delivered.
class LayoutAndPaintWatch : public QObject {
public:
    explicit LayoutAndPaintWatch(QWidget* window) : window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LayoutAndPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    int layouts = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::LayoutRequest || type == QEvent::Paint) && object->isWidgetType() && window_) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget == window_ || window_->isAncestorOf(widget))
                ++(type == QEvent::Paint ? paints : layouts);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

bool waitUntilLaidOut(QWidget* widget, int timeoutMs)
{
    if (!widget || !widget->isVisible())
        return false;
    QPointer<QWidget> window = widget->window();
    LayoutAndPaintWatch watch(window);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A paint of the whole window is asked for, so that one comes even where nothing
        // changes; the layout passes posted before it run first.
        const int layouts = watch.layouts;
        const int paints = watch.paints;
        window->update();
        if (!waitUntil([&] { return !window || watch.paints > paints; }, int(deadline.remainingTime())) || !window)
            return false;
        // A pass posted during the paint (a fitted text asking for another size) runs now;
        // after a whole round without one, the window shows everything in its final place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (watch.layouts == layouts)
            return true;
    }
    return false;
}

} // namespace veltaro::test
