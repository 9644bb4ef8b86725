#pragma once

#include "models/kit/child_row.h"
#include "services/kit/unreadable_rows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace veltaro {

// What a write that reached no row says: the row is gone, or the backend's rules hide it.
inline const QString noRowChangedMessage = QStringLiteral("이미 삭제되었거나 변경할 권한이 없는 자료입니다");

// Thrown by such a write, so callers tell it from other failures by its type.
class NoRowChangedError : public std::runtime_error {
public:
    NoRowChangedError() : std::runtime_error(noRowChangedMessage.toStdString()) {}
};

// Writes of one row by id that must reach it: a write that changed nothing throws
// noRowChangedMessage instead of passing for success.
class RowWrites {
public:
    static void update(const QString& table, const QString& id, const QJsonObject& values);
    // Sets deleted_at to the current time, in UTC (ISO-8601 with "Z"): a local time without
    // its offset would be read as UTC, hours off.
    static void softDelete(const QString& table, const QString& id);
    // Makes the row under an id the caller chose beforehand, or rewrites it with `values` when
    // it is there: a create whose answer was lost, sent again, makes no second row. Answers
    // the stored row.
    static QJsonObject createUnder(const QString& table, const QString& id, QJsonObject values);
    // Deletes the row outright.
    static void remove(const QString& table, const QString& id);
};

// The child rows of one parent row: the table and the parent's key columns with their
// values, e.g. {.table = "tbm_pairs", .parent = {{"tbm_log_id", logId}}}.
struct ChildRows {
    QString table;
    QJsonObject parent;
    // Numbers the new rows 0, 1, 2, ... in "sort_order"; off for tables without that column.
    bool numbered = true;
};

// `rows` as the parent's child rows: without their ids, with the parent columns and, when
// numbered, "sort_order" filled in.
QJsonArray childRowsOf(const ChildRows& children, const QJsonArray& rows);

// Replaces the parent's child rows with `rows` (parent columns and sort_order are filled in)
// and answers the stored rows. One request, one transaction on either transport
// (replace_children): a failure or a kill at any moment leaves the old rows or the new, never
// both and never neither. Throws what the backend throws.
QJsonArray replaceChildren(const ChildRows& children, const QJsonArray& rows);

// The parent's child rows in "sort_order", rows without one last.
QJsonArray listChildren(const ChildRows& children);

// Rows read into records with `Record::fromMap`; an unreadable row is set aside while a
// list's UnreadableRows is open (services/kit/unreadable_rows.h).
template <typename Record>
QList<Record> recordsOf(const QJsonArray& rows)
{
    return readRecords<Record>(rows, [](const QJsonObject& row) { return Record::fromMap(row); });
}

// The live rows (deleted_at null) of one site, or of every site without one, newest
// `orderColumn` first, those without it last.
QJsonArray liveSiteRows(const QString& table, const std::optional<QString>& siteId, const QString& orderColumn);

// The child records of one parent, read and written as their ChildRowSpec declares
// (`Record::rows()`, models/kit/child_row.h).

// The parent's records in "sort_order"; throws json::RowFormatError for a malformed row.
template <typename Record>
QList<Record> childRecords(const QString& parentId)
{
    const auto& spec = Record::rows();
    QList<Record> records;
    for (const QJsonValue& row : listChildren({.table = spec.table(), .parent = {{spec.parentKey(), parentId}}}))
        records.append(spec.read(row.toObject()));
    return records;
}

// Replaces the parent's records through replaceChildren and answers them as stored, in order.
template <typename Record>
QList<Record> replaceChildRecords(const QString& parentId, const QList<Record>& records)
{
    const auto& spec = Record::rows();
    QJsonArray rows;
    for (const Record& record : records)
        rows.append(spec.childColumns(record));
    const QJsonArray stored = replaceChildren(
        {.table = spec.table(), .parent = {{spec.parentKey(), parentId}}, .numbered = spec.numbered()}, rows);
    QList<Record> answer;
    for (const QJsonValue& row : stored)
        answer.append(spec.read(row.toObject()));
    if constexpr (requires(Record r) { r.sortOrder; })
        std::stable_sort(answer.begin(), answer.end(),
                         [](const Record& a, const Record& b) { return a.sortOrder < b.sortOrder; });
    return answer;
}

} // namespace veltaro
