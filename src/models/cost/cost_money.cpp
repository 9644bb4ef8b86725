#include "models/cost/cost_money.h"

#include <QStringList>

#include <cmath>

namespace veltaro::costmoney {

QString grouped(double amount)
{
    const long long whole = std::llround(amount);
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString wonOrBlank(std::optional<double> amount)
{
    if (!amount || *amount == 0)
        return {};
    return grouped(*amount) + QStringLiteral("원");
}

double parse(const QString& typed)
{
    QString text = typed;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

QString titleYearMonth(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return {};
    const QString year = parts[0].size() > 2 ? parts[0].right(2) : parts[0];
    return year + QStringLiteral("년 ") + parts[1] + QStringLiteral("월");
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
