#include "desktop/app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace veltaro {

QString AppWindow::title()
{
    return QStringLiteral("VELTARO 안전관리 (데스크톱)");
}

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("appWindow"));
}

void AppWindow::prepare()
{
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    resize(openingSize);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), openingSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setMinimumSize(smallestSize);
    setWindowTitle(title());
}

void AppWindow::showAndFocus()
{
    show();
    // The offscreen platform of headless runs cannot raise or focus windows.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
    }
}

} // namespace veltaro

#include "moc_app_window.cpp"
