#include "desktop/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace veltaro {

namespace {
// Watches every widget's paint events, not only the root's: a root covered by opaque
// children (a scroll area's viewport) gets none of its own.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* root, std::function<void()> then) : QObject(root), root_(root), then_(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == root_ || root_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            QCoreApplication::instance()->removeEventFilter(this);
            // The backing store is flushed right after the paint events of this pass.
            QTimer::singleShot(0, this, [this] {
                then_();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* root_;
    std::function<void()> then_;
};
} // namespace

void afterFirstPaint(QWidget* root, std::function<void()> then)
{
    if (root)
        new FirstPaintWatch(root, std::move(then));
}

} // namespace veltaro
