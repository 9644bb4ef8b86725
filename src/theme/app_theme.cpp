/*
 * Turns one table of text styles and one palette into what the screens use: fonts, colour values,
 * style-sheet fragments and the application's defaults. The font, colour and fragment getters read
 * the same table entry, so a label styled by font and one styled by sheet agree. Applying the
 * theme registers the fonts, sets the default font, palette and label filter, then sets the rules;
 * the last two steps can also be called separately.
 */
#include "theme/app_theme.h"

#include "platform/pdf/pdf_fonts.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/plain_text_labels.h"

#include <QApplication>
#include <QFontDatabase>

namespace veltaro {

namespace {
// One row of the text style table. Size and letter spacing are in pixels, and the weight is on the
// 100 to 900 scale that both QFont::Weight and style sheets use. An invalid colour means the style
// has none of its own.
struct StyleSpec {
    double size;
    int weight;
    QColor color;
    double letterSpacing;
};

StyleSpec spec(TextStyle style)
{
    switch (style) {
    case TextStyle::headlineLarge: return {28, 500, QColor(0xF5, 0xF0, 0xE1), 3};
    case TextStyle::headlineMedium: return {22, 500, AppColors::text, 1};
    case TextStyle::titleLarge: return {17, 500, AppColors::text, 0};
    case TextStyle::titleMedium: return {16, 500, AppColors::text, 0};
    case TextStyle::bodyLarge: return {15, 400, AppColors::text, 0};
    case TextStyle::bodyMedium: return {16, 400, AppColors::text, 0};
    case TextStyle::bodySmall: return {12, 400, AppColors::secondaryText, 0};
    case TextStyle::labelLarge: return {17, 500, Qt::white, 1};
    case TextStyle::labelMedium: return {13, 500, AppColors::secondaryText, 0};
    // The default-constructed QColor is invalid, so textColor() answers "inherit" and css() writes
    // no colour.
    case TextStyle::labelSmall: return {12, 400, QColor(), 0};
    }
    // Reached only by a value without a case above. With no default label, compilers can warn when
    // a new enumerator is left out of the switch.
    return {14, 400, AppColors::text, 0};
}

QPalette buildPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, AppColors::pageBackground);
    p.setColor(QPalette::WindowText, AppColors::text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, AppColors::pageBackground);
    p.setColor(QPalette::Text, AppColors::text);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, AppColors::primary);
    p.setColor(QPalette::Highlight, AppColors::primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, AppColors::hint);
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, AppColors::text);
    p.setColor(QPalette::Link, AppColors::primary);
    // The calls above without a group set the colour for every group, so these two must follow
    // them, or the disabled colours would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, AppColors::hint);
    return p;
}
} // namespace

QString AppTheme::ensureFonts()
{
    // The documents' registration: the screens use the same two faces.
    return pdf::documentFontFamily();
}

QString AppTheme::ensureFontsListed()
{
    const QString family = ensureFonts();
    // Called only for its effect, so the result is dropped. Registration goes first so that the
    // list already holds the family.
    QFontDatabase::families();
    return family;
}

DesktopTheme AppTheme::desktopTheme() { return {buildPalette(), appStyleSheet()}; }

void AppTheme::apply(QApplication& app) { apply(app, StyleScope::all); }

void AppTheme::apply(QApplication& app, StyleScope rules)
{
    ensureFonts();
    applyWhileFontsRegister(app);
    setStyleRules(app, appStyleSheetRules(rules));
}

void AppTheme::applyWhileFontsRegister(QApplication& app)
{
    // Only names the family. A QFont looks for its face when it is first used, so it can be set
    // before registration has finished.
    QFont base(pdf::documentFontFamilyName());
    base.setPixelSize(15);
    // Unhinted, as in the documents. Light hinting changes no advance (the layout is the
    // same) and hardly a pixel, but runs the auto-hinter over each face and every glyph
    // of each size: a good part of what the first page's text costs.
    base.setHintingPreference(QFont::PreferNoHinting);
    app.setFont(base);
    app.setPalette(buildPalette());
    installPlainTextLabels(app);
}

void AppTheme::setStyleRules(QApplication& app, const QString& rules) { app.setStyleSheet(rules); }

QFont AppTheme::font(TextStyle style)
{
    const StyleSpec s = spec(style);
    QFont f(ensureFonts());
    f.setPixelSize(qRound(s.size));
    f.setWeight(static_cast<QFont::Weight>(s.weight));
    if (s.weight >= 600)
        f.setBold(true);
    if (s.letterSpacing > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing);
    return f;
}

QString AppTheme::textColor(TextStyle style)
{
    const QColor c = spec(style).color;
    return c.isValid() ? styleSheetColor(c) : QStringLiteral("inherit");
}

QString AppTheme::css(TextStyle style)
{
    const StyleSpec s = spec(style);
    // For labelSmall the result is just "font-size: 12px; font-weight: 400;", as it has neither
    // colour nor spacing.
    QString out = QStringLiteral("font-size: %1px; font-weight: %2;").arg(s.size).arg(s.weight);
    if (s.color.isValid())
        out += QStringLiteral(" color: %1;").arg(styleSheetColor(s.color));
    if (s.letterSpacing > 0)
        out += QStringLiteral(" letter-spacing: %1px;").arg(s.letterSpacing);
    return out;
}

} // namespace veltaro
