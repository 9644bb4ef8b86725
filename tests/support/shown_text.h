#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace veltaro::test {

// The text of the toast on `page`'s window; "" when none is shown or there is no page.
QString toastText(QWidget* page);

// The texts of the labels below `root` that would be visible with it.
QStringList visibleLabelTexts(QWidget* root);

} // namespace veltaro::test
