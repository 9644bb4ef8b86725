#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace veltaro {

// How a widget looks is said once, in the application style sheet (theme/app_style_sheet.cpp),
// by the widget's style role or object name; screens never write colours or sizes inline.
//
//   setRole(countLabel, "meta");                 // QLabel[role="meta"] { ... }
//   auto* title = styledLabel(text, "rowTitle");
//   setTextStyle(label, TextStyle::titleLarge);  // the theme's text styles (theme/text_style.h)
//
// Changing a role after the widget is shown restyles it at once.
void setRole(QWidget* widget, const char* role);
QString roleOf(const QWidget* widget);
// A flag beside the role that the sheet matches (QLabel[role="x"][on="true"]); restyles at once.
void setRoleFlag(QWidget* widget, const char* name, bool value);
QLabel* styledLabel(const QString& text, const char* role);

} // namespace veltaro
