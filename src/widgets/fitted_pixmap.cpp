#include "widgets/fitted_pixmap.h"

#include <QList>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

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
// Both filters below work byte by byte on premultiplied ARGB, where every channel's strongest
// value is taken alike; written as plain loops over bytes, they stay quick in any build.
constexpr int kAlpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

inline void takeStronger(uchar* to, const uchar* from)
{
    for (int c = 0; c < 4; ++c)
        if (from[c] > to[c])
            to[c] = from[c];
}

// Each pixel of `size` takes, channel by channel, the strongest premultiplied value of the
// pixels of `source` it covers: a stroke narrower than a pixel keeps its full darkness.
QImage strongestOf(const QImage& source, const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const double fx = double(source.width()) / size.width(), fy = double(source.height()) / size.height();
    // Which source columns each output column covers, worked out once.
    QList<int> firstColumn(size.width()), endColumn(size.width());
    for (int x = 0; x < size.width(); ++x) {
        firstColumn[x] = int(x * fx);
        const int end = int(std::ceil((x + 1) * fx));
        endColumn[x] = std::min(source.width(), end > firstColumn[x] ? end : firstColumn[x] + 1);
    }
    for (int y = 0; y < size.height(); ++y) {
        const int y0 = int(y * fy);
        const int y1 = std::min(source.height(), std::max(y0 + 1, int(std::ceil((y + 1) * fy))));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            uchar strongest[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uchar* from = source.constScanLine(sy);
                for (int sx = firstColumn[x]; sx < endColumn[x]; ++sx)
                    takeStronger(strongest, from + sx * 4);
            }
            // Premultiplied: no colour channel above the alpha.
            for (int c = 0; c < 4; ++c)
                if (c != kAlpha && strongest[c] > strongest[kAlpha])
                    strongest[c] = strongest[kAlpha];
            std::memcpy(line + x * 4, strongest, 4);
        }
    }
    return out;
}

// Each pixel takes the strongest value of itself and its eight neighbours: the strongest of
// its row's three, then of the column's three of those.
QImage thickened(const QImage& image)
{
    const int w = image.width(), h = image.height();
    QImage across(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* from = image.constScanLine(y);
        uchar* to = across.scanLine(y);
        for (int x = 0; x < w; ++x) {
            std::memcpy(to + x * 4, from + x * 4, 4);
            if (x > 0)
                takeStronger(to + x * 4, from + (x - 1) * 4);
            if (x + 1 < w)
                takeStronger(to + x * 4, from + (x + 1) * 4);
        }
    }
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        uchar* to = out.scanLine(y);
        std::memcpy(to, across.constScanLine(y), size_t(w) * 4);
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const uchar* from = across.constScanLine(ny);
            for (int x = 0; x < w * 4; x += 4)
                takeStronger(to + x, from + x);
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
    const QSize pixels =
        drawing.size().scaled(QSize(qCeil(room.width() * scale), qCeil(room.height() * scale)), Qt::KeepAspectRatio);
    // Drawn on a grid of two cells per screen pixel, each stroke at least a cell wide and then
    // a cell thicker all round, so at least a pixel and a half on the screen once halved.
    const QSize grid = pixels * 2;
    const QImage thick = thickened(strongestOf(drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied), grid));
    QPixmap pixmap = QPixmap::fromImage(thick.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace veltaro
