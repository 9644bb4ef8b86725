#include "widgets/svg_icon.h"

#include "widgets/icon_cache.h"
#include "widgets/image_store.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace veltaro {

namespace {
QImage drawSvg(const QString& name, const QColor& color, int pixels)
{
    // An icon is drawn in several sizes and colours: its file is parsed once. A renderer is
    // not to be used from two threads at once, so drawing holds the lock.
    static std::mutex lock;
    static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> parsed;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        std::lock_guard held(lock);
        std::unique_ptr<QSvgRenderer>& renderer = parsed[name];
        if (!renderer) {
            renderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/icons/%1.svg").arg(name));
            renderer->moveToThread(nullptr); // drawn from any thread, kept past the one that parsed it
        }
        renderer->render(&painter);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}
} // namespace

qreal iconRatio()
{
    static std::atomic<double> lastRead{0};
    if (qGuiApp && QThread::currentThread() == qGuiApp->thread()) {
        const qreal ratio = qMax<qreal>(1, qGuiApp->devicePixelRatio());
        lastRead.store(ratio, std::memory_order_relaxed);
        return ratio;
    }
    const double known = lastRead.load(std::memory_order_relaxed);
    return known > 0 ? known : 2.0;
}

QImage svgImage(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    static ImageStore drawn;
    if (devicePixelRatio <= 0)
        devicePixelRatio = iconRatio();
    const int pixels = qCeil(size * devicePixelRatio);
    const QString key = QStringLiteral("%1/%2/%3").arg(name).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(pixels);
    return drawn.get(key, [&] { return drawSvg(name, color, pixels); });
}

QPixmap svgPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        devicePixelRatio = iconRatio();
    QPixmap pixmap = QPixmap::fromImage(svgImage(name, color, size, devicePixelRatio));
    // Whole pixels: the icon is exactly `size` wide whatever the fraction of the ratio.
    pixmap.setDevicePixelRatio(pixmap.width() / qreal(size));
    return pixmap;
}

QIcon svgIcon(const QString& name, const QColor& color, int size)
{
    const QString key = QStringLiteral("svg/%1/%2/%3").arg(name).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(size);
    return sharedIcon(key, [&] { return QIcon(svgPixmap(name, color, size)); });
}

} // namespace veltaro
