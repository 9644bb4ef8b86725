#pragma once

#include <QString>

namespace veltaro {

// What the heat index and protective gear pages share.
// How a day is shown: "2026-07-01".
inline const QString heatDayFormat = QStringLiteral("yyyy-MM-dd");
// The widest an editor's form grows.
inline constexpr int heatFormWidth = 820;

} // namespace veltaro
