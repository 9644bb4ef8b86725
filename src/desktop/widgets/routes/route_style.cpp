/*
 * Builds the Qt style sheet for the route pages as one string. A template holds the rules with
 * named colour marks between percent signs, and each mark is then swapped for the hex form of a
 * theme colour. A widget gets its look through its object name or its routeRole property, so those
 * strings have to match the ones set on the widgets. A mark without its own replace call would
 * stay in the text as an invalid colour, so the template and the replacements change together.
 */
#include "desktop/widgets/routes/route_style.h"

#include "theme/app_colors.h"

namespace veltaro {

namespace {
// Gives the #rrggbb form that style sheets accept. HexRgb leaves out alpha, so a translucent theme
// colour would come out opaque here.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }
} // namespace

QString routesStyleSheet()
{
    // Selectors such as [marked="true"] and [ticked="true"] compare with dynamic properties of the
    // widget. Qt does not reapply a sheet by itself when such a property changes, so code that
    // flips one at run time has to polish the widget again. The extra attribute makes these rules
    // more specific than the plain ones, which is why they win. The disabled save button repeats
    // the normal colours, so it does not turn grey.
    QString css = QStringLiteral(R"(
QFrame#routePanel { background: white; border: 1px solid %BORDER%; border-radius: 12px; }
QFrame#routePanel QScrollArea, QScrollArea#routeGridScroll { background: transparent; border: none; }
QWidget#routeGrid, QScrollArea#routeGridScroll QWidget#qt_scrollarea_viewport { background: transparent; }
QWidget#routePanelBody, QFrame#routePanel QWidget#qt_scrollarea_viewport { background: transparent; }
QLabel[routeRole="heading"] { font-size: 12px; font-weight: bold; color: %SECONDARY%; }
QLabel[routeRole="label"] { font-size: 11px; color: %SECONDARY%; }
QLabel[routeRole="hint"] { font-size: 12px; color: %SECONDARY%; }
QLabel[routeRole="note"] { font-size: 11px; color: %SECONDARY%; }
QLabel[routeRole="small"] { font-size: 10px; color: %SECONDARY%; }
QLabel[routeRole="propLabel"] { font-size: 12px; color: %TEXT%; }
QLabel[routeRole="value"] { font-size: 12px; font-weight: bold; color: %STRONG%; }
QLabel[routeRole="tileName"] { font-size: 8px; color: %TEXT%; }
QLineEdit#routeName { background: white; font-size: 13px; padding: 7px 9px; border: 1px solid %BORDER%; border-radius: 8px; }
QLineEdit#routeName:focus { border: 1.5px solid %PRIMARY%; }
QPushButton[routeRole="outlined"] { font-size: 13px; color: %PRIMARY%; background: white; border: 1px solid %BORDER%;
  border-radius: 8px; padding: 6px 10px; }
QPushButton[routeRole="outlined"]:disabled { color: %HINT%; }
QPushButton[routeRole="danger"] { font-size: 13px; color: %ERROR%; background: white; border: 1px solid %ERROR_BORDER%;
  border-radius: 8px; padding: 6px 10px; }
QPushButton[routeRole="textDanger"] { font-size: 13px; color: %ERROR%; background: transparent; border: none;
  border-radius: 8px; padding: 6px 8px; }
QPushButton[routeRole="mini"] { font-size: 11px; font-weight: bold; color: %STRONG%; background: white;
  border: 1px solid %BORDER%; border-radius: 8px; padding: 4px 6px; min-height: 22px; }
QPushButton[routeRole="chip"] { font-size: 11px; color: %TEXT%; background: white; border: 1px solid %BORDER%;
  border-radius: 7px; padding: 4px 9px; }
QPushButton[routeRole="chip"][marked="true"] { color: %STRONG%; font-weight: bold; background: %TINT%;
  border: 1px solid %PRIMARY%; }
QPushButton[routeRole="save"] { font-size: 14px; font-weight: bold; color: white; background: %PRIMARY%; border: none;
  border-radius: 8px; padding: 0; }
QPushButton[routeRole="save"]:disabled { background: %PRIMARY%; color: white; }
QLabel[routeRole="saveText"] { font-size: 14px; font-weight: bold; color: white; background: transparent; }
QFrame#routeHeader { background: %PRIMARY%; }
QLabel#routeHeaderTitle { font-size: 18px; font-weight: 900; color: white; }
QLabel#routeHeaderPath { font-size: 11px; color: %SECONDARY%; }
QToolButton#routeBack { border: none; background: transparent; }
QFrame#routeCard { background: white; border: 1px solid %BORDER%; border-radius: 12px; }
QFrame#routeCard[ticked="true"] { border: 2px solid %PRIMARY%; }
QLabel#routeCardName { font-size: 14px; font-weight: bold; color: %TEXT%; }
QLabel#routeCardDate { font-size: 12px; color: %SECONDARY%; }
QPushButton[routeRole="act"] { font-size: 11px; font-weight: 600; color: %PRIMARY%; background: transparent; border: none;
  padding: 2px 4px; }
QPushButton[routeRole="act"][danger="true"] { color: %ERROR%; }
QPushButton[routeRole="new"] { font-size: 14px; font-weight: bold; color: white; background: %PRIMARY%; border: none;
  border-radius: 10px; padding: 8px 14px; }
QLabel[routeRole="count"] { font-size: 13px; color: %SECONDARY%; }
QFrame#routeSelectionBar { background: %TINT%; border-radius: 10px; }
QLabel[routeRole="selection"] { font-size: 13px; color: %STRONG%; font-weight: bold; }
QPushButton#routeIconPlace { border: none; padding: 0; background: transparent; }
QPushButton#routeIconDelete { background: %ERROR%; border: none; border-radius: 8px; padding: 0; }
)");
    // The closing percent sign belongs to the mark, so the order of these calls does not matter:
    // replacing %ERROR% cannot touch %ERROR_BORDER%, where an underscore follows the word. The
    // inserted hex values hold no percent sign and so cannot form a new mark.
    css.replace(QStringLiteral("%BORDER%"), hex(AppColors::border));
    css.replace(QStringLiteral("%SECONDARY%"), hex(AppColors::secondaryText));
    css.replace(QStringLiteral("%TEXT%"), hex(AppColors::text));
    css.replace(QStringLiteral("%STRONG%"), hex(AppColors::primaryStrong));
    css.replace(QStringLiteral("%PRIMARY%"), hex(AppColors::primary));
    css.replace(QStringLiteral("%TINT%"), hex(AppColors::primaryTint));
    css.replace(QStringLiteral("%ERROR%"), hex(AppColors::error));
    css.replace(QStringLiteral("%ERROR_BORDER%"), hex(AppColors::errorBorder));
    css.replace(QStringLiteral("%HINT%"), hex(AppColors::hint));
    return css;
}

} // namespace veltaro
