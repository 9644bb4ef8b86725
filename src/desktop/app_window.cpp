#include "desktop/app_window.h"

#include "desktop/widgets/kit/form_guard.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace veltaro {

QString AppWindow::title() { return QStringLiteral("VELTARO 안전관리 (데스크톱)"); }

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) { setObjectName(QStringLiteral("appWindow")); }

AppWindow::Placement AppWindow::placeIn(const QRect& available, const QMargins& frame)
{
    const QSize inside = available.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    Placement placement;
    placement.size = openingSize.boundedTo(inside);
    placement.minimum = smallestSize.boundedTo(inside);
    placement.frame = QRect(QPoint(), placement.size).marginsAdded(frame);
    placement.frame.moveCenter(available.center());
    // Centred by its frame; where the frame is the area's size to the pixel, centring may
    // round it off by one.
    placement.frame.moveTopLeft(
        QPoint(std::max(placement.frame.left(), available.left()), std::max(placement.frame.top(), available.top())));
    return placement;
}

void AppWindow::prepare()
{
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const Placement placement = placeIn(screen->availableGeometry(), reservedFrame);
        setMinimumSize(placement.minimum);
        resize(placement.size);
        move(placement.frame.topLeft()); // a window's position is its frame's
    } else {
        setMinimumSize(smallestSize);
        resize(openingSize);
    }
    setWindowTitle(title());
    followScreenWhenShown_ = true;
}

void AppWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!followScreenWhenShown_ || !windowHandle())
        return;
    followScreenWhenShown_ = false;
    connect(windowHandle(), &QWindow::screenChanged, this, &AppWindow::followScreen);
    followScreen(windowHandle()->screen());
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    // The whole window: a side sheet sits beside the central widget, over it.
    if (editorsSettled_ || !unsavedFormsIn(this)) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // Asked after this close has ended: a close from inside it would be ignored.
    QTimer::singleShot(0, this, [this] {
        leaveFormsIn(this, [self = QPointer<AppWindow>(this)] {
            if (!self)
                return;
            self->editorsSettled_ = true;
            self->close();
        });
    });
}

void AppWindow::followScreen(QScreen* screen)
{
    disconnect(screenArea_);
    if (!screen)
        return;
    // The same minimum as prepare() set while the screen stays as it was (an unchanged
    // minimum is not sent to the window system again).
    const auto fitMinimum = [this, screen] {
        setMinimumSize(placeIn(screen->availableGeometry(), reservedFrame).minimum);
    };
    fitMinimum();
    screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this, fitMinimum);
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
