#include "desktop/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace veltaro {

namespace {
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget* page, bool quit) : QObject(page), quit_(quit) { page->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            watched->removeEventFilter(this);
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
