#pragma once

#include <QList>
#include <QString>

#include <utility>

class QLineEdit;
class QWidget;

class QLineEdit;

namespace veltaro {

// The money cells of the cost statements: what the user types keeps only its digits 0 to 9,
// regrouped as "#,###" with the caret at the end; nothing left empties the cell.
QString thousandsText(const QString& typed);
// Keeps `field` to thousandsText on every edit (typing and pasting alike).
void keepThousands(QLineEdit* field);

// The first field whose reason is not empty: its reason shown on `page` and the cursor put in
// it. True when one was refused.
bool refuseFirstField(QWidget* page, const QList<std::pair<QLineEdit*, QString>>& checks);

} // namespace veltaro
