#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

// What a write that reached no row says: the row is gone, or the backend's rules hide it.
inline const QString noRowChangedMessage = QStringLiteral("변경된 행이 없습니다 (권한/RLS 또는 컬럼 확인 필요)");

// Writes of one row by id that must reach it: a write that changed nothing throws
// noRowChangedMessage instead of passing for success.
class RowWrites {
public:
    static void update(const QString& table, const QString& id, const QJsonObject& values);
    // Sets deleted_at to the current local time (ISO-8601).
    static void softDelete(const QString& table, const QString& id);
};

// The child rows of one parent row: the table and the parent's key columns with their
// values, e.g. {.table = "tbm_pairs", .parent = {{"tbm_log_id", logId}}}.
struct ChildRows {
    QString table;
    QJsonObject parent;
    // Numbers the new rows 0, 1, 2, ... in "sort_order"; off for tables without that column.
    bool numbered = true;
};

// Replaces the parent's child rows with `rows` (parent columns and sort_order are filled in)
// and answers the stored rows. The new rows are inserted before the old ones are deleted, so
// a failure leaves the old rows, or old and new together, which the next call cleans up;
// never a parent without children. Throws what the backend throws.
QJsonArray replaceChildren(const ChildRows& children, const QJsonArray& rows);

// The parent's child rows in "sort_order", rows without one last.
QJsonArray listChildren(const ChildRows& children);

// replaceChildren and listChildren for records with `table`, `toInsert()` and `fromMap()`.
template <typename Record>
void replaceChildRecords(const QJsonObject& parent, const QList<Record>& records)
{
    QJsonArray rows;
    for (const Record& record : records)
        rows.append(record.toInsert());
    replaceChildren({.table = Record::table, .parent = parent}, rows);
}

template <typename Record>
QList<Record> childRecords(const QJsonObject& parent)
{
    const QJsonArray rows = listChildren({.table = Record::table, .parent = parent});
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue& row : rows)
        records.append(Record::fromMap(row.toObject()));
    return records;
}

} // namespace veltaro
