#pragma once

#include "models/workplan/work_permit.h"

#include <QList>

#include <optional>

namespace veltaro {

// Reads of `work_permit_logs`. Errors reach the caller.
class WorkPermitService {
public:
    // Live permits (of one site when given), newest permit date first, undated last.
    static QList<WorkPermitLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
};

} // namespace veltaro
