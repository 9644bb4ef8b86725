#pragma once

#include <QString>

namespace veltaro {

// The kinds of record that carry photo attachments (stored in photo_sheet_items.owner_type).
namespace PhotoOwnerType {
inline const QString independent = QStringLiteral("independent");
inline const QString heatIndex = QStringLiteral("heat_index");
inline const QString meeting = QStringLiteral("meeting");
inline const QString tbm = QStringLiteral("tbm");
inline const QString safetyCouncil = QStringLiteral("safety_council");
inline const QString workPlan = QStringLiteral("work_plan");
} // namespace PhotoOwnerType

} // namespace veltaro
