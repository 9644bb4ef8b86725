#include "desktop/app_window.h"

#include <gtest/gtest.h>

using namespace veltaro;

TEST(AppWindow, OpensAtItsSizeWithTitleAndMinimum)
{
    AppWindow window;
    window.setWindowState(Qt::WindowMaximized);
    window.prepare();
    window.showAndFocus();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VELTARO 안전관리 (데스크톱)"));
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.minimumSize(), QSize(1200, 760));
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    window.resize(800, 600);
    EXPECT_EQ(window.size(), QSize(1200, 760));
}
