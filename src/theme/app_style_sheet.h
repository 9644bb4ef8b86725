#pragma once

#include <QString>

namespace veltaro {

// The one application style sheet: every colour, size, radius and text style of the
// screens, by role (QWidget[role="..."]) or object name, with the colours of AppColors.
QString appStyleSheet();

// The same in two steps, the first of which needs no application object: the rules with
// their colours put in, and then the font family, known once the fonts are registered.
// Parsing the whole sheet is a good part of a start, so a start first sets the rules of
// the controls, the shell, the sign-in page and the home page, and the whole sheet once
// that page is painted (AppTheme::completeStyle).
enum class StyleRules { firstPage, all };
QString appStyleSheetRules(StyleRules which);
QString withFontFamily(QString rules, const QString& family);

} // namespace veltaro
