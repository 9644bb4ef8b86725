#pragma once

#include "models/cost/cost_statement.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace veltaro {

// Reads of the two monthly cost statement tables. Errors reach the caller.
class SafetyHealthCostService {
public:
    // Live statements (of the given sites when passed; an empty list gives none), newest
    // month first; within a month the newest created first.
    static QList<SafetyHealthCost> list(const std::optional<QStringList>& siteIds = std::nullopt);
};

class EnvironmentalCostService {
public:
    static QList<EnvironmentalCost> list(const std::optional<QStringList>& siteIds = std::nullopt);
};

} // namespace veltaro
