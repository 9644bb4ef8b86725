#pragma once

#include "models/cost/cost_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro::costlist {

// The rules of the cost statement lists, apart from their widgets.

// The month "2025-03" (or "2025-3") files a statement under; a month out of range counts on
// from the year's January, as the archive dates it ("2025-13" is January 2026), so another
// client's statement can still be listed and mended. None when the text is not two numbers
// joined by "-".
std::optional<QDate> monthOf(const QString& yearMonth);
// What the search looks in: "<year_month> <project> <company>".
QStringList searchKeys(const CostStatementHeader& statement);
// "공사명   ·   업체명", leaving out blank parts.
QString subtitle(const CostStatementHeader& statement);

} // namespace veltaro::costlist
