#include "desktop/startup_probe.h"

#include "desktop/first_paint.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace veltaro {

void installStartupProbe(QWidget* page)
{
    const QByteArray mode = qgetenv("VELTARO_STARTUP_PROBE");
    if (mode.isEmpty() || !page)
        return;
    afterFirstPaint(page, [quit = mode == "quit"] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        if (quit)
            QCoreApplication::exit(0);
    });
}

} // namespace veltaro
