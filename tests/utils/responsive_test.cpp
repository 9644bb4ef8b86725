/*
 * Pins the numbers Responsive derives from a window size. The shorter side divided by 400, held
 * between 1.0 and 1.3, gives the scale; fs multiplies a font size by it and holds the result
 * between 13 and 40. A shorter side of 600 or more counts as a tablet, and only then is there a
 * maxFormWidth.
 */
#include "utils/responsive.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace veltaro {
namespace {

TEST(ResponsiveTest, MinimumWindowIsATabletAtFullScale)
{
    const Responsive r(QSizeF(1200, 760));
    EXPECT_DOUBLE_EQ(r.shortest(), 760);
    // 760 / 400 is 1.9, cut to 1.3.
    EXPECT_DOUBLE_EQ(r.uiScale(), 1.3);
    EXPECT_TRUE(r.isTablet());
    EXPECT_EQ(r.maxFormWidth(), 760.0);
    EXPECT_NEAR(r.fs(14), 18.2, 1e-9);
    EXPECT_NEAR(r.inputFs(), 20.8, 1e-9);
    EXPECT_NEAR(r.btnFs(), 19.5, 1e-9);
    EXPECT_DOUBLE_EQ(r.fs(40), 40); // upper clamp
}

TEST(ResponsiveTest, ClampsAtBothEnds)
{
    struct Case {
        QSizeF window;
        double uiScale;
        bool tablet;
    };
    const Case cases[] = {
        {{300, 500}, 1.0, false}, // below 400: never shrinks
        {{480, 900}, 1.2, false},
        {{600, 1000}, 1.3, true}, // 1.5 clamped; 600 is a tablet
        {{599, 599}, 1.3, false},
    };
    // 599 / 400 is about 1.5, so that row reaches full scale yet stays one short of a tablet.
    for (const Case& c : cases) {
        const Responsive r(c.window);
        EXPECT_NEAR(r.uiScale(), c.uiScale, 1e-9) << c.window.width();
        EXPECT_EQ(r.isTablet(), c.tablet) << c.window.width();
        EXPECT_EQ(r.maxFormWidth().has_value(), c.tablet);
        // Even at full scale 8 * 1.3 is 10.4, still under 13.
        EXPECT_DOUBLE_EQ(r.fs(8), 13); // lower clamp at any size
        EXPECT_GE(r.inputFs(), 16);
        EXPECT_GE(r.btnFs(), 15);
    }
}

TEST(ResponsiveTest, ReadsTheWidgetsWindow)
{
    QWidget window;
    window.resize(500, 450);
    QWidget child(&window);
    // The child is never resized, so 450 can only come from its window's height.
    EXPECT_DOUBLE_EQ(Responsive::of(&child).shortest(), 450);
}

} // namespace
} // namespace veltaro
