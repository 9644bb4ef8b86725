#pragma once

#include <QString>

#include <optional>

class QLabel;

namespace veltaro {

// Colours a level label by the level's name: "주의" yellow, "경고" orange, "위험" red,
// anything else white (the style sheet's heatLevel and heatLevelChip rules).
void setHeatLevel(QLabel* label, const std::optional<QString>& level);

} // namespace veltaro
