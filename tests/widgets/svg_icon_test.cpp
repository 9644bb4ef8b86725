#include <gtest/gtest.h>

#include "widgets/svg_icon.h"

#include <future>

namespace veltaro {
namespace {

// A start draws the first page's icons on workers; the page then takes them from the
// same store. Each colour and size is an icon of its own.
TEST(SvgIcon, IconsDrawnOnWorkersAreTheOnesThePageGets)
{
    const QColor blue(0x30, 0x68, 0xf0);
    auto a = std::async(std::launch::async, [&] { return svgImage(QStringLiteral("home"), blue, 18); });
    auto b = std::async(std::launch::async, [&] { return svgImage(QStringLiteral("home"), blue, 18); });
    const QImage drawn = a.get();
    EXPECT_EQ(drawn, b.get());
    ASSERT_EQ(drawn.size(), QSize(36, 36));

    const QPixmap shown = svgPixmap(QStringLiteral("home"), blue, 18);
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(18, 18));
    EXPECT_EQ(shown.toImage().convertToFormat(drawn.format()), drawn);

    EXPECT_NE(svgImage(QStringLiteral("home"), Qt::white, 18), drawn);
    EXPECT_EQ(svgImage(QStringLiteral("home"), blue, 28).size(), QSize(56, 56));
}

} // namespace
} // namespace veltaro
