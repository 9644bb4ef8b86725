#pragma once

#include <QString>

namespace veltaro {

// The one application style sheet: every colour, size, radius and text style of the
// screens, by role (QWidget[role="..."]) or object name, with the colours of AppColors.
QString appStyleSheet();

// The same, or only the rules a start's first page needs, made without an application
// object (a start makes them on a worker). Parsing the whole sheet is a good part of a
// start, so a start first sets the rules of its first page (the sign-in page's, or the
// shell's and the home page's, with the controls') and the whole sheet once that page is
// painted (AppTheme::setStyleRules).
enum class StyleRules { signInPage, homePage, all };
QString appStyleSheetRules(StyleRules which);

} // namespace veltaro
