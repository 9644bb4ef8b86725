#include "desktop/window_surface.h"

#include "platform/system/freed_memory.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace veltaro {

namespace {
// Scaled, Qt paints on an image of its own that exists only while it paints, and asks the
// platform's surface for its device without checking that there is one.
bool everyScreenUnscaled()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::all_of(screens.begin(), screens.end(),
                       [](const QScreen* screen) { return screen->devicePixelRatio() == 1.0; });
}
} // namespace

WindowSurface::WindowSurface(QWidget& window)
{
    if (!everyScreenUnscaled())
        return;
    window.winId();  // makes the native window, which owns the surface
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    // The size the first paint asks for, so it keeps this surface.
    store->resize(window.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    // constBits: bits() could copy the image.
    void* pixels = const_cast<uchar*>(image->constBits());
    const auto bytes = std::size_t(image->sizeInBytes());
    written_ = std::async(std::launch::async, [pixels, bytes] { writeEveryPage(pixels, bytes); });
    // Every paint, and every new surface, begins with one of these events, sent or posted.
    QCoreApplication::instance()->installEventFilter(this);
}

WindowSurface::~WindowSurface()
{
    waitForHelper();
}

bool WindowSurface::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
        waitForHelper();
    return false;
}

void WindowSurface::waitForHelper()
{
    if (!written_.valid())
        return;
    written_.wait();
    written_ = {};
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

} // namespace veltaro
