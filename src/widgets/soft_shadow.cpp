#include "widgets/soft_shadow.h"

#include "widgets/image_store.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QVBoxLayout>
#include <QtWidgets/qdrawutil.h>

#include <algorithm>
#include <vector>

namespace veltaro {

namespace {
// Three box blurs of the alpha channel in each direction: close to a Gaussian. The tile is
// the same mirrored left to right and top to bottom, and so is every pass's result: each pass
// blurs the first half of its lines and copies them to their mirror lines.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    const int box = std::max(1, radius / 3);
    // The pixels are addressed directly: scanLine() checks for a shared copy on every call,
    // which made this blur a good part of the sign-in page's first frame.
    uchar* const alpha = image.bits() + 3;
    const qsizetype stride = image.bytesPerLine();
    const int width = 2 * box + 1;
    auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h, count = horizontal ? h : w;
        const qsizetype step = horizontal ? 4 : stride;
        const qsizetype across = horizontal ? stride : 4;
        for (int i = 0; i < (count + 1) / 2; ++i) {
            uchar* const start = alpha + i * across;
            uchar* at = start;
            for (int k = 0; k < length; ++k, at += step)
                line[size_t(k)] = *at;
            int sum = 0;
            for (int k = -box; k <= box; ++k)
                sum += line[size_t(std::clamp(k, 0, length - 1))];
            at = start;
            uchar* mirror = alpha + (count - 1 - i) * across;
            for (int k = 0; k < length; ++k, at += step, mirror += step) {
                *at = *mirror = uchar(sum / width);
                sum += line[size_t(std::min(k + box + 1, length - 1))] - line[size_t(std::max(k - box, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

// The coverage of the top left quarter given to the other three, so the tile is exactly
// symmetric whatever the rasterizer rounded.
void mirrorQuarter(QImage& image)
{
    const int side = image.width();
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(y, side - 1 - y)));
        for (int x = 0; x < side; ++x)
            row[x] = from[std::min(x, side - 1 - x)];
    }
}

QImage shadowTile(const SoftShadow::Style& style, int inner)
{
    const int side = inner + 2 * style.blur;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(style.blur, style.blur, inner, inner), style.cornerRadius, style.cornerRadius);
        p.fillPath(box, QColor(0, 0, 0, 255));
    }
    mirrorQuarter(image);
    blurAlpha(image, style.blur);
    // Colour the blurred coverage with the shadow colour.
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    const int red = style.color.red(), green = style.color.green(), blue = style.color.blue();
    const int opacity = style.color.alpha();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int a = src[x * 4 + 3] * opacity / 255;
            dst[x] = qPremultiply(qRgba(red, green, blue, a));
        }
    }
    return tinted;
}

QString keyOf(const SoftShadow::Style& style)
{
    return QStringLiteral("veltaro-shadow-%1-%2-%3")
        .arg(style.blur)
        .arg(style.cornerRadius)
        .arg(style.color.rgba(), 8, 16, QLatin1Char('0'));
}

// The blurred tile of a style, made once on whichever thread asks first.
QImage tileImageFor(const SoftShadow::Style& style)
{
    static ImageStore tiles;
    // Past two blurs and a corner from each end the shadow no longer changes along an
    // edge: that middle strip is what gets stretched.
    return tiles.get(keyOf(style), [&] { return shadowTile(style, 2 * (style.blur + style.cornerRadius) + 4); });
}

// A page of cards shares one tile per style: blurring it for every card cost the home
// page a good part of its first frame.
QPixmap tileFor(const SoftShadow::Style& style)
{
    const QString key = keyOf(style);
    QPixmap tile;
    if (!QPixmapCache::find(key, &tile)) {
        tile = QPixmap::fromImage(tileImageFor(style));
        QPixmapCache::insert(key, tile);
    }
    return tile;
}

// The whole shadow of a card of `size`, cut from the tile once: the cards of a page are of
// a few sizes, and each paint is then one plain draw instead of nine stretched ones.
QPixmap shadowOfSize(const SoftShadow::Style& style, const QPixmap& tile, QSize size)
{
    const QString key = keyOf(style) + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    QPixmap whole;
    if (QPixmapCache::find(key, &whole))
        return whole;
    whole = QPixmap(size + QSize(2 * style.blur, 2 * style.blur));
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        const int edge = 2 * style.blur + style.cornerRadius;
        qDrawBorderPixmap(&painter, whole.rect(), QMargins(edge, edge, edge, edge), tile);
    }
    QPixmapCache::insert(key, whole);
    return whole;
}

void paintShadow(QPainter& painter, const QRect& card, const SoftShadow::Style& style, const QPixmap& tile)
{
    if (card.isEmpty())
        return;
    painter.drawPixmap(card.topLeft() + style.offset - QPoint(style.blur, style.blur),
                       shadowOfSize(style, tile, card.size()));
}

// Follows the card to whichever parent it is given and paints its shadow there.
class ParentPaintedShadow : public QObject {
public:
    ParentPaintedShadow(QWidget* card, SoftShadow::Style style, std::function<qreal()> strength)
        : QObject(card), card_(card), style_(style), tile_(tileFor(style)), strength_(std::move(strength))
    {
        card->installEventFilter(this);
        attach();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == card_ && event->type() == QEvent::ParentChange) {
            attach();
        } else if (watched == parent_ && event->type() == QEvent::Paint && card_->isVisible()) {
            const qreal strength = strength_ ? strength_() : 1.0;
            if (strength > 0) {
                QPainter painter(parent_);
                painter.setOpacity(strength);
                paintShadow(painter, card_->geometry(), style_, tile_);
            }
        }
        return false;
    }

private:
    void attach()
    {
        if (parent_)
            parent_->removeEventFilter(this);
        parent_ = card_->parentWidget();
        if (parent_)
            parent_->installEventFilter(this);
    }

    QWidget* card_;
    QPointer<QWidget> parent_;
    SoftShadow::Style style_;
    QPixmap tile_;
    std::function<qreal()> strength_;
};
} // namespace

void SoftShadow::prepare(const Style& style) { tileImageFor(style); }

QMargins SoftShadow::reach(const Style& style)
{
    const int b = style.blur;
    return {b - style.offset.x(), b - style.offset.y(), b + style.offset.x(), b + style.offset.y()};
}

void SoftShadow::under(QWidget* card, Style style) { new ParentPaintedShadow(card, style, {}); }

void SoftShadow::under(QWidget* card, Style style, std::function<qreal()> strength)
{
    new ParentPaintedShadow(card, style, std::move(strength));
}

SoftShadow::SoftShadow(QWidget* child, Style style, QWidget* parent) : QWidget(parent), child_(child), style_(style)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(reach(style_));
    layout->addWidget(child_);
    tile_ = tileFor(style_);
}

void SoftShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShadow(painter, child_->geometry(), style_, tile_);
}

} // namespace veltaro
