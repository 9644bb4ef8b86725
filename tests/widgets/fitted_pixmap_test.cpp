#include "widgets/fitted_pixmap.h"

#include <gtest/gtest.h>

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
        {{457, 217}, {80, 34}, 1.5, {107, 51}},   // not 71 x 34 scaled up once more on the screen
        {{457, 217}, {80, 34}, 2.0, {143, 68}},
        {{457, 217}, {40, 34}, 1.25, {50, 23}},   // the width decides
        {{20, 10}, {80, 34}, 1.5, {102, 51}},     // a small image is made larger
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

} // namespace
} // namespace veltaro
