#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace veltaro::costmoney {

// The largest amount a money input takes, in won: it fits every amount column on both
// transports, and sums of many lines stay exact in a double.
constexpr double maxWon = 1e15;
// What stands for a stored amount out of range (another client's 1e308, not a number).
inline const QString outOfRange = QStringLiteral("—");

// The amount rounded to a whole number (halves away from zero) with thousands separators:
// 1234.5 -> "1,235", 0 -> "0"; outOfRange beyond ±maxWon or for no finite number.
QString grouped(double amount);
// Why a typed amount of won is refused (whole, not negative, at most maxWon; commas and
// blanks at the ends allowed), or "" when it is taken. Empty text is taken as none.
QString wonRefusal(const QString& typed);
// Why a typed quantity is refused (a number, not negative, at most maxWon), or "".
QString quantityRefusal(const QString& typed);
// Why a typed progress rate is refused (a number from 0 to 100 percent), or "". Empty text
// is taken as none.
QString rateRefusal(const QString& typed);
// Why the title's typed year is refused (one or two digits), or "".
QString yearRefusal(const QString& typed);
// Why a typed month is refused (1 to 12), or "".
QString monthRefusal(const QString& typed);
// grouped(amount) + "원"; outOfRange alone for an amount out of range.
QString won(double amount);
// An amount as printed and shown: "" for none and 0, else won(amount).
QString wonOrBlank(std::optional<double> amount);
// A typed number: commas removed, ends trimmed, an integer or a decimal; 0 when it is none.
double parse(const QString& typed);
// A typed amount, quantity or rate as sums count it: parse(typed), and 0 while its refusal
// (wonRefusal, quantityRefusal, rateRefusal) refuses it, so a refused "-5" is never summed.
double acceptedWon(const QString& typed);
double acceptedQuantity(const QString& typed);
double acceptedRate(const QString& typed);
// A plain decimal without trailing zeros: 45 -> "45", 12.5 -> "12.5"; outOfRange beyond
// ±maxWon or for no finite number.
QString plainNumber(double value);

// "2025-03" -> "25년 03월"; "" when the text is not two parts joined by "-".
QString titleYearMonth(const QString& yearMonth);
// The month "2025-03" (or "2025-3") files a statement under, as its first day; a month out of
// range counts on from the year's January, as the archive dates it ("2025-13" is January
// 2026), so another client's statement can still be listed and mended. None when the text is
// not two numbers joined by "-". The lists show a statement in this month, and a copy never
// lands in a month that holds one of its site and round.
std::optional<QDate> monthOf(const QString& yearMonth);
// The month after: "2025-12" -> "2026-01"; a text that is not two numbers joined by "-", or
// has a zero year or month, stays as it is.
QString nextYearMonth(const QString& yearMonth);
// "2025-03" -> "3월" (a month part that is no number is kept as it is); "" when the text is
// not two parts joined by "-".
QString monthLabel(const QString& yearMonth);

} // namespace veltaro::costmoney
