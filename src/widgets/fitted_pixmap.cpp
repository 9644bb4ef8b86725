#include "widgets/fitted_pixmap.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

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

namespace {
// Each pixel of `size` takes, channel by channel, the strongest premultiplied value of the
// pixels of `source` it covers: a stroke narrower than a pixel keeps its full darkness.
QImage strongestOf(const QImage& source, const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const double fx = double(source.width()) / size.width(), fy = double(source.height()) / size.height();
    for (int y = 0; y < size.height(); ++y) {
        const int y0 = int(y * fy), y1 = std::max(y0 + 1, int(std::ceil((y + 1) * fy)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int x0 = int(x * fx), x1 = std::max(x0 + 1, int(std::ceil((x + 1) * fx)));
            int a = 0, r = 0, g = 0, b = 0;
            for (int sy = y0; sy < std::min(y1, source.height()); ++sy) {
                const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
                for (int sx = x0; sx < std::min(x1, source.width()); ++sx) {
                    const QRgb p = from[sx];
                    a = std::max(a, qAlpha(p));
                    r = std::max(r, qRed(p));
                    g = std::max(g, qGreen(p));
                    b = std::max(b, qBlue(p));
                }
            }
            line[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
        }
    }
    return out;
}

// Each pixel takes the strongest value of itself and its eight neighbours.
QImage thickened(const QImage& image)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(image.height() - 1, y + 1); ++ny) {
                const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(ny));
                for (int nx = std::max(0, x - 1); nx <= std::min(image.width() - 1, x + 1); ++nx) {
                    a = std::max(a, qAlpha(from[nx]));
                    r = std::max(r, qRed(from[nx]));
                    g = std::max(g, qGreen(from[nx]));
                    b = std::max(b, qBlue(from[nx]));
                }
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}
} // namespace

QPixmap inkedPixmap(const QImage& drawing, const QSize& room, qreal ratio)
{
    if (drawing.isNull() || room.isEmpty())
        return {};
    const qreal scale = ratio > 0 ? ratio : 1.0;
    const QSize pixels = drawing.size().scaled(QSize(qCeil(room.width() * scale), qCeil(room.height() * scale)),
                                               Qt::KeepAspectRatio);
    // Drawn on a grid of two cells per screen pixel, each stroke at least a cell wide and then
    // a cell thicker all round, so at least a pixel and a half on the screen once halved.
    const QSize grid = pixels * 2;
    const QImage thick = thickened(strongestOf(drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied), grid));
    QPixmap pixmap = QPixmap::fromImage(thick.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace veltaro
