#include "widgets/fitted_pixmap.h"

#include <QtMath>

namespace veltaro {

QPixmap fittedPixmap(const QImage& image, const QSize& room, qreal ratio)
{
    if (image.isNull() || room.isEmpty())
        return {};
    const qreal scale = ratio > 0 ? ratio : 1.0;
    const QSize pixels(qCeil(room.width() * scale), qCeil(room.height() * scale));
    QPixmap pixmap = QPixmap::fromImage(image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace veltaro
