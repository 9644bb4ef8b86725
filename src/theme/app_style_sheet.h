#pragma once

#include <QString>

namespace veltaro {

// The one application style sheet: every colour, size, radius and text style of the
// screens, by role (QWidget[role="..."]) or object name, with the colours of AppColors.
QString appStyleSheet();

// The same in two steps, the first of which needs no application object: the rules with
// their colours put in, and then the font family, known once the fonts are registered.
// Parsing the whole sheet is a good part of a start, so a start first sets only the rules
// its first page needs (the sign-in page's, or the shell's and the home page's, with the
// controls'), and the whole sheet once that page is painted (AppTheme::setStyleRules).
enum class StyleRules { signInPage, homePage, all };
QString appStyleSheetRules(StyleRules which);
QString withFontFamily(QString rules, const QString& family);

} // namespace veltaro
