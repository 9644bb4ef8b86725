#pragma once

#include "models/cost/cost_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro::costlist {

// The rules of the cost statement lists, apart from their widgets.

// The month a statement is listed under is costmoney::monthOf.
// What the search looks in: "<year_month> <project> <company>".
QStringList searchKeys(const CostStatementHeader& statement);
// "공사명   ·   업체명", leaving out blank parts.
QString subtitle(const CostStatementHeader& statement);

} // namespace veltaro::costlist
