#pragma once

#include <QString>

#include <optional>

namespace veltaro::costmoney {

// The amount rounded to a whole number (halves away from zero) with thousands separators:
// 1234.5 -> "1,235", 0 -> "0".
QString grouped(double amount);
// An amount as printed and shown: "" for none and 0, else grouped(amount) + "원".
QString wonOrBlank(std::optional<double> amount);
// A typed number: commas removed, ends trimmed, an integer or a decimal; 0 when it is none.
double parse(const QString& typed);
// A plain decimal without trailing zeros: 45 -> "45", 12.5 -> "12.5".
QString plainNumber(double value);

// "2025-03" -> "25년 03월"; "" when the text is not two parts joined by "-".
QString titleYearMonth(const QString& yearMonth);
// "2025-03" -> "3월" (a month part that is no number is kept as it is); "" when the text is
// not two parts joined by "-".
QString monthLabel(const QString& yearMonth);

} // namespace veltaro::costmoney
