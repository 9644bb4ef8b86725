#include "widgets/soft_shadow.h"

#include <gtest/gtest.h>

#include <QImage>

namespace veltaro {
namespace {

// A card's shadow, as painted around a transparent card of `card` size, for the styles the
// program uses: what lies outside the card.
QImage shadowAround(QSize card, SoftShadow::Style style)
{
    auto* child = new QWidget;
    child->setFixedSize(card);
    SoftShadow shadow(child, style);
    shadow.adjustSize();
    QImage image(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shadow.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// The shadow is as wide on the left as on the right, darkest at the card's edge and gone at
// the end of its reach, every corner alike: what its blurred tile, cut and stretched, must give.
TEST(SoftShadow, FadesOutEvenlyOnEverySide)
{
    for (const SoftShadow::Style style : {SoftShadow::Style{.blur = 18, .offset = {0, 0}, .cornerRadius = 16},
                                          SoftShadow::Style{.blur = 12, .offset = {0, 0}, .cornerRadius = 10}}) {
        SCOPED_TRACE(style.blur);
        const QImage image = shadowAround({160, 90}, style);
        ASSERT_EQ(image.size(), QSize(160 + 2 * style.blur, 90 + 2 * style.blur));
        const int w = image.width(), h = image.height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), qAlpha(image.pixel(w - 1 - x, y))) << x << "," << y;
                ASSERT_EQ(qAlpha(image.pixel(x, y)), qAlpha(image.pixel(x, h - 1 - y))) << x << "," << y;
            }
        const int middle = h / 2;
        EXPECT_EQ(qAlpha(image.pixel(0, middle)), 0);
        EXPECT_GT(qAlpha(image.pixel(style.blur, middle)), 0);
        for (int x = 1; x <= style.blur; ++x)
            EXPECT_LE(qAlpha(image.pixel(x - 1, middle)), qAlpha(image.pixel(x, middle))) << x;
    }
}

} // namespace
} // namespace veltaro
