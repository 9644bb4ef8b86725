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

// A drawing of thin strokes on a transparent ground (a signature from the sign pad) fitted as
// fittedPixmap does, its strokes kept as dark and about as thick as the text beside them: a
// 2.8-pixel pen shrunk four to six times would otherwise show as a faint grey hair. Every
// stroke comes out at least a logical pixel wide, whatever the screen's ratio.
QPixmap inkedPixmap(const QImage& drawing, const QSize& room, qreal ratio);

} // namespace veltaro
