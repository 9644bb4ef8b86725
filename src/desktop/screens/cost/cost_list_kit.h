#pragma once

#include "models/cost/cost_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace veltaro::costlist {

// The rules of the cost statement lists, apart from their widgets.

// Whether "2025-03" (or "2025-3") lies in the month of `month`.
bool inMonth(const QString& yearMonth, const QDate& month);
// The month after: "2025-12" -> "2026-01"; a text that is not two numbers joined by "-", or
// has a zero year or month, stays as it is.
QString nextYearMonth(const QString& yearMonth);
// Shown under the round and month when the search (trimmed, lower-cased) is in
// "<year_month> <project> <company>".
bool matches(const CostStatementHeader& statement, const QString& round, const QDate& month, const QString& search);
// "공사명   ·   업체명", leaving out blank parts.
QString subtitle(const CostStatementHeader& statement);

} // namespace veltaro::costlist
