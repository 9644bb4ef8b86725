#include "widgets/fitted_pixmap.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace veltaro {
namespace {

TEST(FittedPixmap, FitsTheRoomWithAScreenPixelForEachImagePixel)
{
    struct Case {
        QSize image;
        QSize room;
        qreal ratio;
        QSize pixels;
    } cases[] = {
        {{457, 217}, {80, 34}, 1.0, {71, 34}},
        {{457, 217}, {80, 34}, 1.5, {107, 51}}, // not 71 x 34 scaled up once more on the screen
        {{457, 217}, {80, 34}, 2.0, {143, 68}},
        {{457, 217}, {40, 34}, 1.25, {50, 23}}, // the width decides
        {{20, 10}, {80, 34}, 1.5, {102, 51}},   // a small image is made larger
    };
    for (const Case& c : cases) {
        QImage image(c.image, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        const QPixmap shown = fittedPixmap(image, c.room, c.ratio);
        EXPECT_EQ(shown.size(), c.pixels) << c.ratio;
        EXPECT_EQ(shown.devicePixelRatio(), c.ratio);
        EXPECT_LE(shown.deviceIndependentSize().width(), c.room.width() + 0.5);
        EXPECT_LE(shown.deviceIndependentSize().height(), c.room.height() + 0.5);
    }
    EXPECT_TRUE(fittedPixmap(QImage(), {80, 34}, 1.5).isNull());
    EXPECT_TRUE(fittedPixmap(QImage(10, 10, QImage::Format_ARGB32), {0, 34}, 1.5).isNull());
}

// The darkest a column of `image` gets, and how many of its pixels are at least half dark.
std::pair<int, int> darkestAndWidth(const QImage& image, int x)
{
    int darkest = 0, wide = 0;
    for (int y = 0; y < image.height(); ++y) {
        const int alpha = qAlpha(image.pixel(x, y));
        darkest = std::max(darkest, alpha);
        wide += alpha >= 128 ? 1 : 0;
    }
    return {darkest, wide};
}

// A sign pad's stroke (2.8 pixels in a 457 x 217 drawing) shrunk into a 34-high cell: plainly
// fitted it is a faint grey hair; inked it is black and a logical pixel or more wide, at 100 %
// and at 150 % alike, as the text beside it.
TEST(InkedPixmap, AShrunkSignatureStaysAsDarkAndThickAsText)
{
    QImage drawn(457, 217, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 100), QPointF(430, 112));
    painter.end();
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage plain = fittedPixmap(drawn, {200, 34}, ratio).toImage();
        const QPixmap inked = inkedPixmap(drawn, {200, 34}, ratio);
        EXPECT_EQ(inked.size(), plain.size());
        EXPECT_EQ(inked.devicePixelRatio(), ratio);
        const int x = inked.width() / 2;
        const auto [plainDark, plainWide] = darkestAndWidth(plain, x);
        const auto [inkDark, inkWide] = darkestAndWidth(inked.toImage(), x);
        EXPECT_LT(plainDark, 200) << "the fault shown: grey";
        EXPECT_GE(inkDark, 250);
        EXPECT_GE(inkWide, qCeil(ratio)) << "at least a logical pixel";
        EXPECT_LE(inkWide, qCeil(3 * ratio)) << "not a smear";
        EXPECT_EQ(qAlpha(inked.toImage().pixel(x, 0)), 0) << "the ground stays clear";
    }
    EXPECT_TRUE(inkedPixmap(QImage(), {80, 34}, 1.5).isNull());
}

} // namespace
} // namespace veltaro
