#pragma once

#include "models/workplan/work_plan.h"

#include <QList>

#include <optional>

namespace veltaro {

// Reads of `work_plan_logs`. Errors reach the caller.
class WorkPlanService {
public:
    // Live plans (of one site when given), newest write date first, then newest created.
    static QList<WorkPlanLog> list(const std::optional<QString>& siteId = std::nullopt);
};

} // namespace veltaro
