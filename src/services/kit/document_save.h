#pragma once

#include "services/kit/row_writes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace veltaro {

// A new row id made here rather than by the backend, so that a document's first save is one
// request too (the row and its children together). Kept by the editor from then on: a save
// retried after a lost answer writes the same row.
QString newRowId();

// The writes of one save, sent as one request (save_document) that the backend applies in
// one transaction in the order added: a failure or a kill at any moment leaves the old
// document or the new, never a mix. Each add answers the index of its stored rows in run()'s
// answer.
//
//   DocumentSave save;
//   save.put(TbmLog::table, ensureId(newRowId), log.toInsert());
//   const int pairs = save.replaceRecords(id, form.pairs);
//   const QJsonArray stored = save.run();
//   const QList<TbmPair> storedPairs = DocumentSave::records<TbmPair>(stored, pairs);
class DocumentSave {
public:
    // The document's row: updated with `values`, or, when there is none yet, inserted with
    // `id` as `row` (`values` when not given).
    int put(const QString& table, const QString& id, const QJsonObject& values,
            const std::optional<QJsonObject>& row = std::nullopt);
    // Another row by id, which must exist and be reachable; else the whole save fails.
    int update(const QString& table, const QString& id, const QJsonObject& values);
    // The parent's child rows replaced by `rows` (parent columns and sort_order filled in).
    int replace(const ChildRows& children, const QJsonArray& rows);

    template <typename Record>
    int replaceRecords(const QString& parentId, const QList<Record>& records)
    {
        const auto& spec = Record::rows();
        QJsonArray rows;
        for (const Record& record : records)
            rows.append(spec.childColumns(record));
        return replace({.table = spec.table(), .parent = {{spec.parentKey(), parentId}}, .numbered = spec.numbered()},
                       rows);
    }

    bool isEmpty() const { return ops_.isEmpty(); }

    // Sends the writes; answers one entry per add: the row (put, update) or the stored rows
    // (replace). Throws what the backend throws; nothing is stored then.
    QJsonArray run() const;

    // The child records a replace stored, in order.
    template <typename Record>
    static QList<Record> records(const QJsonArray& answer, int index)
    {
        const auto& spec = Record::rows();
        QList<Record> stored;
        for (const QJsonValue& row : answer.at(index).toArray())
            stored.append(spec.read(row.toObject()));
        if constexpr (requires(Record r) { r.sortOrder; })
            std::stable_sort(stored.begin(), stored.end(),
                             [](const Record& a, const Record& b) { return a.sortOrder < b.sortOrder; });
        return stored;
    }

private:
    int add(QJsonObject op);
    QJsonArray ops_;
};

} // namespace veltaro
