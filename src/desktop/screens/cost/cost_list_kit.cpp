/*
 * Turns a statement's header into the strings a list row shows and is searched by; an absent
 * project or company becomes an empty search key.
 */
#include "desktop/screens/cost/cost_list_kit.h"

#include "desktop/widgets/kit/doc_list_kit.h"

namespace veltaro::costlist {

QStringList searchKeys(const CostStatementHeader& statement)
{
    return {statement.yearMonth, statement.projectName.value_or(QString()), statement.companyName.value_or(QString())};
}

QString subtitle(const CostStatementHeader& statement)
{
    return DocListKit::metaLine({statement.projectName, statement.companyName});
}

} // namespace veltaro::costlist
