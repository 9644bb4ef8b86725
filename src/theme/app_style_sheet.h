#pragma once

#include <QString>

namespace veltaro {

// The one application style sheet: every colour, size, radius and text style of the
// screens, by role (QWidget[role="..."]) or object name, with the colours of AppColors.
QString appStyleSheet();

} // namespace veltaro
