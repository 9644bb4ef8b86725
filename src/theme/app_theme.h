#pragma once

#include "theme/text_style.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace veltaro {

enum class StyleScope; // theme/app_style_sheet.h

struct DesktopTheme {
    QPalette palette;
    QString styleSheet;
};

class AppTheme {
public:
    // Built anew on each call; callers need not cache it.
    static DesktopTheme desktopTheme();
    // The whole sheet by default (widgets made outside any page, as in tests, look as in
    // the program); the program sets the window's rules and each page its own.
    static void apply(QApplication& app);
    static void apply(QApplication& app, StyleScope rules);
    // The same in two steps, for a start that registers the fonts on a worker meanwhile
    // (no text may be laid out before they are registered): the font and the palette,
    // then style rules made beforehand by appStyleSheetRules().
    static void applyWhileFontsRegister(QApplication& app);
    static void setStyleRules(QApplication& app, const QString& rules);

    // Font of a text style (NanumGothic) and its colour as a style-sheet value.
    static QFont font(TextStyle style);
    static QString textColor(TextStyle style);
    // A ready "font: ...; color: ...;" fragment for a label of that style.
    static QString css(TextStyle style);

    // Has NanumGothic Regular and Bold at hand once (from the resources where the system
    // lacks them); returns the family name.
    static QString ensureFonts();
    // The same, and has Qt read the list of installed fonts now, on the calling thread: the
    // first text laid out would otherwise read it (a good part of a start's first page).
    static QString ensureFontsListed();
};

} // namespace veltaro
