/*
 * Keeps a widget's role and flags as dynamic Qt properties, which the style sheet's attribute
 * selectors match. The public setters, setTextStyle and styledLabel included, all end in
 * setStyleProperty, which restyles a widget that already has its look.
 */
#include "theme/theme_roles.h"

#include "theme/text_style.h"

#include <QLabel>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace veltaro {

namespace {
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    // A polished widget keeps its old look until it is polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // Rules are matched during polish, so the property must hold its new value by now. A
        // widget not yet polished needs none of this: its first polish reads the property.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
} // namespace

void setRole(QWidget* widget, const char* role) { setStyleProperty(widget, "role", QString::fromLatin1(role)); }

void setRoleFlag(QWidget* widget, const char* name, bool value) { setStyleProperty(widget, name, value); }

// A widget that was never given a role yields an empty string.
QString roleOf(const QWidget* widget) { return widget->property("role").toString(); }

// The label has no parent, so the caller owns it until a layout or parent takes it.
QLabel* styledLabel(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    setRole(label, role);
    return label;
}

const char* textStyleRole(TextStyle style)
{
    switch (style) {
    case TextStyle::headlineLarge: return "headlineLarge";
    case TextStyle::headlineMedium: return "headlineMedium";
    case TextStyle::titleLarge: return "titleLarge";
    case TextStyle::titleMedium: return "titleMedium";
    case TextStyle::bodyLarge: return "bodyLarge";
    case TextStyle::bodyMedium: return "bodyMedium";
    case TextStyle::bodySmall: return "bodySmall";
    case TextStyle::labelLarge: return "labelLarge";
    case TextStyle::labelMedium: return "labelMedium";
    case TextStyle::labelSmall: return "labelSmall";
    }
    return "bodyMedium";
}

void setTextStyle(QWidget* widget, TextStyle style) { setRole(widget, textStyleRole(style)); }

} // namespace veltaro
