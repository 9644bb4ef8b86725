/*
 * Checks where the main window opens and how small it may become. The first test shows a real
 * window on the screen at hand, so it compares with that screen's free area. The second calls
 * placeIn directly with made-up areas and needs no window.
 */
#include "desktop/app_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace veltaro;

TEST(AppWindow, OpensUnmaximisedWithTitleAndKeepsItsMinimum)
{
    AppWindow window;
    // Set beforehand so that prepare() and showAndFocus() have a maximised state to undo.
    window.setWindowState(Qt::WindowMaximized);
    window.prepare();
    window.showAndFocus();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VELTARO 안전관리 (데스크톱)"));
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << "on a screen of " << area.width() << "x" << area.height();
    // Far below the minimum, so the window has to stop at its minimum size.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(window.minimumSize(), AppWindow::placeIn(area, AppWindow::reservedFrame).minimum);
}

// Free areas as a site office has them: task bar 40 high at 100 %, 48 logical at 125 % and
// 150 % (Full HD is then 1536 x 864 or 1280 x 720 logical), with a 32-pixel title bar.
TEST(AppWindow, FitsTheOpeningSizeAndMinimumIntoTheFreeArea)
{
    // The frame takes 2 pixels of width and 32 of height. An area of 1366x728 thus leaves
    // 1364x696, which caps the 1440x900 opening size and lowers the minimum height from 760 to
    // 696.
    const QMargins titleBar(1, 31, 1, 1);
    struct Case {
        const char* screen;
        QRect available;
        QSize size;
        QSize minimum;
    } cases[] = {
        {"Full HD", {0, 0, 1920, 1040}, {1440, 900}, {1200, 760}},
        {"1600x900 exactly holding it", {0, 0, 1600, 932}, {1440, 900}, {1200, 760}},
        {"1366x768", {0, 0, 1366, 728}, {1364, 696}, {1200, 696}},
        {"Full HD at 125 %", {0, 0, 1536, 816}, {1440, 784}, {1200, 760}},
        {"Full HD at 150 %", {0, 0, 1280, 672}, {1278, 640}, {1200, 640}},
        {"a second screen right of the first", {1920, 0, 1366, 728}, {1364, 696}, {1200, 696}},
        {"smaller than the minimum both ways", {0, 0, 1024, 600}, {1022, 568}, {1022, 568}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const AppWindow::Placement placed = AppWindow::placeIn(c.available, titleBar);
        EXPECT_EQ(placed.size, c.size);
        EXPECT_EQ(placed.minimum, c.minimum);
        // The frame is the size plus the margins: 1440x900 becomes 1442x932, which fills a height
        // of 932 exactly.
        EXPECT_EQ(placed.frame.size(), c.size.grownBy(titleBar));
        EXPECT_TRUE(c.available.contains(placed.frame));
        // Centred: the space left and right (and above and below) differs by a pixel at most.
        EXPECT_LE(std::abs((placed.frame.left() - c.available.left()) - (c.available.right() - placed.frame.right())),
                  1);
        // An odd number of spare pixels cannot be halved, hence the tolerance of one.
        EXPECT_LE(std::abs((placed.frame.top() - c.available.top()) - (c.available.bottom() - placed.frame.bottom())),
                  1);
    }
}
