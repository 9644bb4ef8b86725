#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace veltaro {

// Our icons are drawn in one colour; these paint them in any colour at any size, by default
// at iconRatio(). `name` is the file name under ":/icons/" without ".svg".
QPixmap svgPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
// The same as an image, drawn once per name, colour, size and ratio, on any thread: a
// start draws the first page's icons on a worker while the window is made.
QImage svgImage(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
// The highest pixel ratio among the screens, so that an icon is drawn at the pixels it
// shows on any of them and no more. Read on the GUI thread; other threads take the value
// last read there (2 before any was).
qreal iconRatio();
QIcon svgIcon(const QString& name, const QColor& color, int size);

} // namespace veltaro
