#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace veltaro::bench {

struct ClickedStart {
    QString program;
    QStringList args;
    QProcessEnvironment env; // with VELTARO_STARTUP_CLICK naming the entry to click
};

// Runs Google Benchmark over starts of the program and of the bare window, each clicked
// through the X server (XTest) right after its first frame, timed from the start until the
// new page's pixels are on the screen; prints the medians and their ratio. 0 when met.
int runFirstClickBenchmark(int argc, char** argv, const ClickedStart& veltaro, const ClickedStart& bare, int runs,
                           double goal);

} // namespace veltaro::bench
