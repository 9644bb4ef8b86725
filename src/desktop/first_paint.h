#pragma once

#include <functional>

class QWidget;

namespace veltaro {

// Calls `then` once, from the event loop, after `root` or a widget in it is first painted:
// by then the frame has been handed to the window system.
void afterFirstPaint(QWidget* root, std::function<void()> then);

} // namespace veltaro
