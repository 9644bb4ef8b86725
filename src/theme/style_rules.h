#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace veltaro {

// One rule of a style sheet for each of its selectors: "A, B { x }" gives "A { x }" and
// "B { x }", which the style ranks alike.
struct StyleRule {
    QString selector;
    QString declarations;
};

// The rules of a sheet in their order, comments left out.
QList<StyleRule> styleRulesOf(QStringView sheet);

// "A { x }" for each rule, in order.
QString sheetOf(const QList<StyleRule>& rules);

// How the style ranks a selector among those matching a widget in one sheet: 0x100 for
// each id, 0x10 for each attribute, pseudo-state or subcontrol, 1 for each class name.
int specificityOf(QStringView selector);

// A class with one attribute or state, as QLabel[role="title"]: the least specific rule a
// part's own sheet may hold.
constexpr int roleOnClassSpecificity = 0x11;

} // namespace veltaro
