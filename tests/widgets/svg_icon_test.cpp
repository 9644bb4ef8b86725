#include <gtest/gtest.h>

#include "widgets/svg_icon.h"

#include <QGuiApplication>
#include <QtMath>

#include <future>

namespace veltaro {
namespace {

// A start draws the first page's icons on workers; the page then takes them from the
// same store. Each colour and size is an icon of its own.
TEST(SvgIcon, IconsDrawnOnWorkersAreTheOnesThePageGets)
{
    const QColor blue(0x30, 0x68, 0xf0);
    auto a = std::async(std::launch::async, [&] { return svgImage(QStringLiteral("home"), blue, 18, 2); });
    auto b = std::async(std::launch::async, [&] { return svgImage(QStringLiteral("home"), blue, 18, 2); });
    const QImage drawn = a.get();
    EXPECT_EQ(drawn, b.get());
    ASSERT_EQ(drawn.size(), QSize(36, 36));

    const QPixmap shown = svgPixmap(QStringLiteral("home"), blue, 18, 2);
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(18, 18));
    EXPECT_EQ(shown.toImage().convertToFormat(drawn.format()), drawn);

    EXPECT_NE(svgImage(QStringLiteral("home"), Qt::white, 18, 2), drawn);
    EXPECT_EQ(svgImage(QStringLiteral("home"), blue, 28, 2).size(), QSize(56, 56));
}

// Drawn at the screens' ratio, not more: the pixels a screen shows, at the logical size
// asked, for a whole ratio and a fraction alike; a worker takes the ratio the GUI thread read.
TEST(SvgIcon, IconsAreDrawnAtTheScreensRatio)
{
    const qreal screens = iconRatio();
    EXPECT_EQ(screens, qMax<qreal>(1, qGuiApp->devicePixelRatio()));
    EXPECT_EQ(svgImage(QStringLiteral("home"), Qt::black, 18).width(), qCeil(18 * screens));
    EXPECT_EQ(std::async(std::launch::async, [] { return iconRatio(); }).get(), screens);

    const struct {
        qreal ratio;
        int pixels;
    } cases[] = {{1, 18}, {1.25, 23}, {1.5, 27}, {2, 36}};
    for (const auto& c : cases) {
        const QPixmap shown = svgPixmap(QStringLiteral("home"), Qt::black, 18, c.ratio);
        EXPECT_EQ(shown.width(), c.pixels) << c.ratio;
        EXPECT_DOUBLE_EQ(shown.deviceIndependentSize().width(), 18) << c.ratio;
    }
}

} // namespace
} // namespace veltaro
