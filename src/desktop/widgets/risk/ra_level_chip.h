#pragma once

#include <QColor>
#include <QLabel>

namespace veltaro {

// The colour of a risk grade: "상" red, "중" amber, "하" green, anything else grey.
QColor raLevelColor(const QString& level);
// The style role of a grade's chip: "raLevelHigh", "raLevelMedium", "raLevelLow" or "raLevelNone".
const char* raLevelRole(const QString& level);

// The grade as a small chip: its text in the grade colour on the same colour at 12 % (31/255).
class RaLevelChip : public QLabel {
    Q_OBJECT
public:
    explicit RaLevelChip(const QString& level, QWidget* parent = nullptr);
};

} // namespace veltaro
