#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace veltaro::test {

// A key pressed and released where the keyboard focus is, as a keyboard does: a key the
// focused widget leaves goes on to its parents (a dialog's Enter and Esc). Answers false
// when no widget has the focus.
inline bool pressKey(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (QWidget* now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(now, &release);
    }
    return true;
}

inline void typeText(const QString& text)
{
    for (const QChar c : text)
        pressKey(c == QLatin1Char(' ') ? int(Qt::Key_Space) : 0, QString(c));
}

// Shows `window` and makes it the active one, so that the focus it gives is the keyboard's.
inline void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

} // namespace veltaro::test
