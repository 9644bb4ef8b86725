#pragma once

#include <QObject>

#include <future>

class QWidget;

namespace veltaro {

// A window's drawing surface is made at its first paint, which then writes each new page of
// it first: about 1,300 pages at the opening size, each a trap to the hypervisor where the
// program runs in a virtual machine. Made here, before the window is shown, its pages are
// written by a helper while the start goes on. The helper is waited for before anything
// paints or the surface could be made again, and at the latest when this goes.
class WindowSurface : public QObject {
public:
    explicit WindowSurface(QWidget& window);
    ~WindowSurface() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitForHelper();

    std::future<void> written_;
};

} // namespace veltaro
