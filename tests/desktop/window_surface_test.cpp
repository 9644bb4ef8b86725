#include <gtest/gtest.h>

#include "desktop/window_surface.h"
#include "support/wait.h"

#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace veltaro {
namespace {

const uchar* surfacePixels(QWidget& window)
{
    if (!window.backingStore())
        return nullptr;
    QPaintDevice* device = window.backingStore()->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->constBits()
                                                           : nullptr;
}

// The surface made before the window shows is the one its first paint draws on: made
// again at the paint, the helper's writing would be lost.
TEST(WindowSurface, TheFirstPaintDrawsOnTheSurfaceMadeAhead)
{
    QWidget window;
    (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("안전")));
    window.resize(640, 480);
    const WindowSurface surface(window);
    const uchar* madeAhead = surfacePixels(window);
    ASSERT_NE(madeAhead, nullptr);
    EXPECT_EQ(window.backingStore()->size(), QSize(640, 480));

    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    window.repaint();
    EXPECT_EQ(surfacePixels(window), madeAhead);
}

} // namespace
} // namespace veltaro
