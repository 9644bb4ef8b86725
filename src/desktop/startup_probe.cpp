#include "desktop/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace veltaro {

namespace {
// Watches every widget's paint events, not only the page's: a page covered by opaque
// children (a scroll area's viewport) gets none of its own.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget* page, bool quit) : QObject(page), page_(page), quit_(quit)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported_ && watched->isWidgetType()
            && (watched == page_ || page_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            reported_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The backing store is flushed right after the paint events of this pass.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        if (quit_)
            QCoreApplication::exit(0);
    }

    QWidget* page_;
    bool quit_;
    bool reported_ = false;
};
} // namespace

void installStartupProbe(QWidget* page)
{
    const QByteArray mode = qgetenv("VELTARO_STARTUP_PROBE");
    if (mode.isEmpty() || !page)
        return;
    new FirstPaintProbe(page, mode == "quit");
}

} // namespace veltaro
