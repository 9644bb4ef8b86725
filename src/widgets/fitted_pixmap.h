#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace veltaro {

// `image` fitted into `room` (logical pixels, aspect kept, made larger or smaller) with
// `ratio` device pixels to the logical pixel: on a 150 % screen a signature's strokes show
// as sharp as the text beside them, not scaled up once more by the screen. Null for a null
// image or an empty room.
QPixmap fittedPixmap(const QImage& image, const QSize& room, qreal ratio);

} // namespace veltaro
