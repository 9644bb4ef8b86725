#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace veltaro::test {

// The text of the toast on `page`'s window; "" when none is shown or there is no page.
QString toastText(QWidget* page);

// The texts of the labels below `root` that would be visible with it.
QStringList visibleLabelTexts(QWidget* root);

// A widget as a failure names it: its class, what it shows (a label's or button's text, a
// button's tooltip when it has none, a field's placeholder) and the nearest named widget
// it sits in; "nothing" for none.
std::string describeWidget(const QWidget* w);

} // namespace veltaro::test
