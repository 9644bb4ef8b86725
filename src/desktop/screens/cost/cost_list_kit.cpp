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
    if (!yearOk || !monthOk)
        return std::nullopt;
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    if (!first.isValid())
        return std::nullopt;
    return first;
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
