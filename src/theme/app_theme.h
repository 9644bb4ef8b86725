#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace veltaro {

// Text styles of the theme, by their role.
enum class TextStyle {
    headlineLarge, headlineMedium, titleLarge, titleMedium,
    bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall,
};

struct DesktopTheme {
    QPalette palette;
    QString styleSheet;
};

class AppTheme {
public:
    // Built anew on each call; callers need not cache it.
    static DesktopTheme desktopTheme();
    static void apply(QApplication& app);
    // The same with the style sheet's rules made beforehand (appStyleSheetRules()), for
    // a start that registers the fonts on a worker meanwhile: no text may be laid out
    // before they are registered.
    static void applyWhileFontsRegister(QApplication& app, const QString& styleSheetRules);
    // Puts in the whole style sheet where apply() was given the first page's rules.
    static void completeStyle(QApplication& app, const QString& allRules);

    // Font of a text style (NanumGothic) and its colour as a style-sheet value.
    static QFont font(TextStyle style);
    static QString textColor(TextStyle style);
    // A ready "font: ...; color: ...;" fragment for a label of that style.
    static QString css(TextStyle style);

    // Loads NanumGothic Regular and Bold from the resources once; returns the family name.
    static QString ensureFonts();
};

} // namespace veltaro
