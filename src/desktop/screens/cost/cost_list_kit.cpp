#include "desktop/screens/cost/cost_list_kit.h"

#include "desktop/widgets/core/doc_list_kit.h"

namespace veltaro::costlist {

std::optional<QDate> monthOf(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    bool yearOk = false, monthOk = false;
    const int year = parts[0].toInt(&yearOk), month = parts[1].toInt(&monthOk);
    const QDate first(year, month, 1);
    if (!yearOk || !monthOk || !first.isValid())
        return std::nullopt;
    return first;
}

QString nextYearMonth(const QString& yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return yearMonth;
    int year = parts[0].toInt(), month = parts[1].toInt();
    if (year == 0 || month == 0)
        return yearMonth;
    if (++month > 12) {
        month = 1;
        ++year;
    }
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QStringList searchKeys(const CostStatementHeader& statement)
{
    return {statement.yearMonth, statement.projectName.value_or(QString()), statement.companyName.value_or(QString())};
}

QString subtitle(const CostStatementHeader& statement)
{
    return DocListKit::metaLine({statement.projectName, statement.companyName});
}

} // namespace veltaro::costlist
