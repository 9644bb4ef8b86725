#include "widgets/svg_icon.h"

#include "widgets/icon_cache.h"
#include "widgets/image_store.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace veltaro {

namespace {
QImage drawSvg(const QString& name, const QColor& color, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    QPainter painter(&image);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}
} // namespace

QImage svgImage(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    static ImageStore drawn;
    const int pixels = qCeil(size * devicePixelRatio);
    const QString key = QStringLiteral("%1/%2/%3").arg(name).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(pixels);
    return drawn.get(key, [&] { return drawSvg(name, color, pixels); });
}

QPixmap svgPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pixmap = QPixmap::fromImage(svgImage(name, color, size, devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon svgIcon(const QString& name, const QColor& color, int size)
{
    const QString key = QStringLiteral("svg/%1/%2/%3").arg(name).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(size);
    return sharedIcon(key, [&] { return QIcon(svgPixmap(name, color, size)); });
}

} // namespace veltaro
