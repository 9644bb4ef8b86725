#pragma once

#include "models/kit/child_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

class PostgrestQuery;

// A parent row read with one table of its child rows embedded, in "sort_order": one request
// instead of the parent's and then the children's. selectWithChildren sets the read's columns
// ("*,<child table>(*)") and the children's order; childRecordsIn reads them from a parent row.
void selectWithChildren(PostgrestQuery& query, const QString& childTable);

template <typename Record>
QList<Record> childRecordsIn(const QJsonObject& parent)
{
    const auto& spec = Record::rows();
    QList<Record> records;
    for (const QJsonValue& row : parent.value(spec.table()).toArray())
        records.append(spec.read(row.toObject()));
    return records;
}

} // namespace veltaro
