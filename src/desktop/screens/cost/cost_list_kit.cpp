#include "desktop/screens/cost/cost_list_kit.h"

#include "desktop/widgets/core/doc_list_kit.h"

namespace veltaro::costlist {

bool inMonth(const QString& yearMonth, const QDate& month)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    bool yearOk = false, monthOk = false;
    const int year = parts[0].toInt(&yearOk), number = parts[1].toInt(&monthOk);
    return yearOk && monthOk && year == month.year() && number == month.month();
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

bool matches(const CostStatementHeader& statement, const QString& round, const QDate& month, const QString& search)
{
    if (statement.round != round || !inMonth(statement.yearMonth, month))
        return false;
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    const QString text = statement.yearMonth + QLatin1Char(' ') + statement.projectName.value_or(QString()) +
                         QLatin1Char(' ') + statement.companyName.value_or(QString());
    return text.toLower().contains(wanted);
}

QString subtitle(const CostStatementHeader& statement)
{
    return DocListKit::metaLine({statement.projectName, statement.companyName});
}

} // namespace veltaro::costlist
