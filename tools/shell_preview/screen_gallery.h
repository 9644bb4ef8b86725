#pragma once

#include <QDir>

namespace veltaro {

// Writes screen-*.png: every built screen and dialog over a sample embedded project, at a
// fixed date, so that two builds can be compared picture by picture.
void renderScreenGallery(const QDir& out);

} // namespace veltaro
