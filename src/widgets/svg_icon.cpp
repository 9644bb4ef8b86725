#include "widgets/svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace veltaro {

QPixmap svgPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    const int pixels = qCeil(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    QPainter painter(&image);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon svgIcon(const QString& name, const QColor& color, int size)
{
    return QIcon(svgPixmap(name, color, size));
}

} // namespace veltaro
