// The baseline of the start-up benchmark: a bare Qt window of the program's size that
// reports its first painted frame the same way the program does.
#include "desktop/startup_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1440, 900);
    window.setWindowTitle(QStringLiteral("bare"));
    veltaro::installStartupProbe(&window);
    window.show();
    return app.exec();
}
