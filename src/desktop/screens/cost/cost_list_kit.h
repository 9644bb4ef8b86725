#pragma once

#include "models/cost/cost_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro::costlist {

// The rules of the cost statement lists, apart from their widgets.

// The month "2025-03" (or "2025-3") files a statement under; none when the text is not two
// numbers joined by "-" or names no month.
std::optional<QDate> monthOf(const QString& yearMonth);
// The month after: "2025-12" -> "2026-01"; a text that is not two numbers joined by "-", or
// has a zero year or month, stays as it is.
QString nextYearMonth(const QString& yearMonth);
// What the search looks in: "<year_month> <project> <company>".
QStringList searchKeys(const CostStatementHeader& statement);
// "공사명   ·   업체명", leaving out blank parts.
QString subtitle(const CostStatementHeader& statement);

} // namespace veltaro::costlist
