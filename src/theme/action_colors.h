#pragma once

#include <QColor>

namespace veltaro::AppColors {
// Download and export actions that stand out on the primary blue.
inline const QColor gold{0xC9, 0xA2, 0x27};
} // namespace veltaro::AppColors
