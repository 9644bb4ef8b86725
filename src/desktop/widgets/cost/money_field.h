#pragma once

#include <QString>

class QLineEdit;

namespace veltaro {

// The money cells of the cost statements: what the user types keeps only its digits 0 to 9,
// regrouped as "#,###" with the caret at the end; nothing left empties the cell.
QString thousandsText(const QString& typed);
// Keeps `field` to thousandsText on every edit (typing and pasting alike).
void keepThousands(QLineEdit* field);

} // namespace veltaro
