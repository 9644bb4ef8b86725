/*
 * Turns typed text into numbers, numbers into shown text, and "year-month" texts into labels and
 * dates. Typed figures pass through two kinds of function: the refusals return a message, or empty
 * text when the input is taken, and the accepted readers call a refusal first and hand the text to
 * parse only when that message is empty. On the way out, grouped does the range check and the
 * rounding, and won and wonOrBlank build on it. Nothing here keeps state, so the calls may come in
 * any order.
 */
#include "models/cost/cost_money.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace veltaro::costmoney {

namespace {
bool inRange(double value) { return std::isfinite(value) && std::fabs(value) <= maxWon; }

// The typed text without its thousands separators and end blanks.
QString plainText(const QString& typed) { return QString(typed).remove(QLatin1Char(',')).trimmed(); }

// A typed plain decimal (no exponent), none when the text is no such number.
std::optional<double> typedDecimal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    return value;
}
} // namespace

QString grouped(double amount)
{
    if (!inRange(amount))
        return outOfRange;
    // The range check must come first: llround has no defined result for a value that long long
    // cannot hold.
    const long long whole = std::llround(amount);
    // The sign is set aside so that the separators count digits only; -123456 becomes "123,456"
    // and then "-123,456".
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Working from the right keeps the positions still to come valid: "1234567" gets a comma at 4,
    // then at 1, giving "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString won(double amount)
{
    const QString shown = grouped(amount);
    return shown == outOfRange ? shown : shown + QStringLiteral("원");
}

QString wonOrBlank(std::optional<double> amount)
{
    if (!amount || *amount == 0)
        return {};
    return won(*amount);
}

// Checks neither sign nor range: "-5" gives -5. Sums that must leave out refused input go through
// the accepted readers instead.
double parse(const QString& typed)
{
    QString text = typed;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

double acceptedWon(const QString& typed) { return wonRefusal(typed).isEmpty() ? parse(typed) : 0; }

double acceptedQuantity(const QString& typed) { return quantityRefusal(typed).isEmpty() ? parse(typed) : 0; }

double acceptedRate(const QString& typed) { return rateRefusal(typed).isEmpty() ? parse(typed) : 0; }

// Fifteen significant digits hide the binary remainder of a decimal, so 0.1 + 0.2 shows as "0.3".
QString plainNumber(double value) { return inRange(value) ? QString::number(value, 'g', 15) : outOfRange; }

QString wonRefusal(const QString& typed)
{
    const QString text = plainText(typed);
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('-')))
        return QStringLiteral("금액은 0 이상으로 입력하세요");
    // Compared with '0' to '9' because QChar::isDigit also takes the digits of other scripts. A
    // decimal point is refused here too, so "1234.5" is not a won amount.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("금액은 원 단위 숫자로만 입력하세요");
    // maxWon itself has 16 digits, so a longer text is refused by its length alone, leading zeros
    // included.
    if (text.size() > 16 || text.toDouble() > maxWon)
        return QStringLiteral("금액은 1,000조 원 이하로 입력하세요");
    return {};
}

QString quantityRefusal(const QString& typed)
{
    const QString text = plainText(typed);
    if (text.isEmpty())
        return {};
    const std::optional<double> value = typedDecimal(text);
    if (!value)
        return QStringLiteral("수량은 숫자로만 입력하세요");
    if (*value < 0)
        return QStringLiteral("수량은 0 이상으로 입력하세요");
    if (*value > maxWon)
        return QStringLiteral("수량이 너무 큽니다");
    return {};
}

QString rateRefusal(const QString& typed)
{
    const QString text = plainText(typed);
    if (text.isEmpty())
        return {};
    const std::optional<double> value = typedDecimal(text);
    if (!value)
        return QStringLiteral("공정율은 숫자로만 입력하세요");
    // Both ends are allowed: "0" and "100" are taken.
    if (*value < 0 || *value > 100)
        return QStringLiteral("공정율은 0부터 100까지 입력하세요");
    return {};
}

QString yearRefusal(const QString& typed)
{
    const QString text = typed.trimmed();
    // Unlike the amounts, an empty year is refused, and commas are not removed first. A full year
    // such as "2025" fails on its length.
    const bool digits = !text.isEmpty() && text.size() <= 2 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isDigit() && c.unicode() < 128;
    });
    return digits ? QString() : QStringLiteral("연도는 두 자리 숫자로 입력하세요");
}

QString monthRefusal(const QString& typed)
{
    bool ok = false;
    const int month = typed.trimmed().toInt(&ok);
    return ok && month >= 1 && month <= 12 ? QString() : QStringLiteral("월은 1부터 12까지 입력하세요");
}

QString titleYearMonth(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return {};
    const QString year = parts[0].size() > 2 ? parts[0].right(2) : parts[0];
    return year + QStringLiteral("년 ") + parts[1] + QStringLiteral("월");
}

std::optional<QDate> monthOf(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    bool yearOk = false, monthOk = false;
    const int year = parts[0].toInt(&yearOk), month = parts[1].toInt(&monthOk);
    if (!yearOk || !monthOk)
        return std::nullopt;
    // The month is added to January because QDate(2025, 13, 1) would be invalid. "2025-00" goes
    // back one month, to December 2024.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    if (!first.isValid())
        return std::nullopt;
    return first;
}

QString nextYearMonth(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return yearMonth;
    int year = parts[0].toInt(), month = parts[1].toInt();
    // toInt gives 0 for a text that is no number, so this one test covers both that case and a
    // real zero.
    if (year == 0 || month == 0)
        return yearMonth;
    if (++month > 12) {
        month = 1;
        ++year;
    }
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString monthLabel(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return {};
    bool ok = false;
    const int month = parts[1].toInt(&ok);
    return (ok ? QString::number(month) : parts[1]) + QStringLiteral("월");
}

} // namespace veltaro::costmoney
