#include "support/focus_marks.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace veltaro::test {

namespace {

// Where a text input draws its text cursor, in its own coordinates (a cursor is no mark).
QRect textCursorOf(QWidget* w)
{
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w))
        return {};
    return w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

// What a control and the few pixels around it show, its text cursor left out.
QImage lookOf(QWidget* w)
{
    QWidget* holder = w->parentWidget();
    const QPoint origin = w->mapTo(holder, QPoint());
    const QRect at = QRect(origin, w->size()).adjusted(-3, -3, 3, 3).intersected(holder->rect());
    QImage shot = holder->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
    if (const QRect cursor = textCursorOf(w); cursor.isValid()) {
        const QRect masked = cursor.translated(origin - at.topLeft()).adjusted(-2, -2, 2, 2);
        for (int y = masked.top(); y <= masked.bottom(); ++y)
            for (int x = masked.left(); x <= masked.right(); ++x)
                if (shot.rect().contains(x, y))
                    shot.setPixel(x, y, 0);
    }
    return shot;
}

// Pixels that differ by `by` or more in a channel.
int pixelsChanged(const QImage& a, const QImage& b, int by)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            changed += most >= by ? 1 : 0;
        }
    return changed;
}

} // namespace

bool showsFocus(QWidget* w, QWidget* elsewhere, bool strong)
{
    // As after Tab, whose marks a style draws only while the keyboard moves the focus; not by
    // Tab itself, where a text field selects its text, which is no mark either.
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
    elsewhere->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage without = lookOf(w);
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage with = lookOf(w);
    return strong ? pixelsChanged(without, with, 96) >= 40 : pixelsChanged(without, with, 24) >= 6;
}

} // namespace veltaro::test
