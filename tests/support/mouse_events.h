#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

#include <QList>

#include <initializer_list>

namespace veltaro::test {

// Left-button mouse events delivered straight to `widget`, at points in its own coordinates.
inline void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, const QPointF& at)
{
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

inline void moveHeld(QWidget* widget, const QPointF& to) { sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton); }

inline void release(QWidget* widget, const QPointF& at)
{
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

inline void click(QWidget* widget, const QPointF& at)
{
    press(widget, at);
    release(widget, at);
}

// The same at a fixed point of the screen, for widgets that move under the pointer.
inline void sendMouseAtGlobal(QWidget* widget, QEvent::Type type, const QPointF& global, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press at the first point, move through the others, release at the last.
inline void drag(QWidget* widget, std::initializer_list<QPointF> points)
{
    const QPointF* p = points.begin();
    press(widget, *p);
    for (++p; p != points.end(); ++p)
        moveHeld(widget, *p);
    release(widget, *(points.end() - 1));
}

// Like drag(), with the points given in `widget`'s coordinates at the start and then
// held fixed on the screen while the widget moves.
inline void dragOnScreen(QWidget* widget, std::initializer_list<QPointF> points)
{
    QList<QPointF> global;
    for (const QPointF& p : points)
        global.append(widget->mapToGlobal(p));
    sendMouseAtGlobal(widget, QEvent::MouseButtonPress, global.first(), Qt::LeftButton);
    for (qsizetype i = 1; i < global.size(); ++i)
        sendMouseAtGlobal(widget, QEvent::MouseMove, global[i], Qt::LeftButton);
    sendMouseAtGlobal(widget, QEvent::MouseButtonRelease, global.last(), Qt::NoButton);
}

} // namespace veltaro::test
