#pragma once

#include "theme/style_scope.h"

#include <QString>

class QColor;
class QWidget;

namespace veltaro {

// The one application style sheet: every colour, size, radius and text style of the
// screens, by role (QWidget[role="..."]) or object name, with the colours of AppColors.
QString appStyleSheet();

// A colour as the style sheets write it: #rrggbb, or #aarrggbb when it is not opaque.
QString styleSheetColor(const QColor& color);

// Made once per scope and kept; any thread may ask (a start makes its first page's on a
// worker).
QString appStyleSheetRules(StyleScope scope);

// A window or overlay a page opens over the whole window (a side sheet, a dialog parented
// to the window) is no descendant of the page: it takes the page's rules. Call before it
// is shown.
void styleLikePage(QWidget* window, const QWidget* page);

} // namespace veltaro
