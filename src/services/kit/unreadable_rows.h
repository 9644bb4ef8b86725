#pragma once

#include "services/kit/unreadable_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <exception>

namespace veltaro {

// While one is open on a thread, the list reads on that thread (recordsOf, readRecords) set
// an unreadable row aside here and go on with the next. Without one, such a row fails the
// read as before: a single record's read still says it cannot be read.
class UnreadableRows {
public:
    UnreadableRows();
    ~UnreadableRows();
    UnreadableRows(const UnreadableRows&) = delete;
    UnreadableRows& operator=(const UnreadableRows&) = delete;

    const QList<UnreadableRow>& rows() const { return rows_; }

    // Sets `row` aside when `error` is a row format error and a collector is open on this
    // thread; false otherwise (the caller rethrows).
    static bool setAside(const QJsonObject& row, const std::exception& error);

private:
    UnreadableRows* outer_;
    QList<UnreadableRow> rows_;
};

// Each row read with `read`; an unreadable one is set aside (see above) or fails the read.
template <typename Record, typename Read>
QList<Record> readRecords(const QJsonArray& rows, Read read)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            records.append(read(row.toObject()));
        } catch (const std::exception& error) {
            if (!UnreadableRows::setAside(row.toObject(), error))
                throw;
        }
    }
    return records;
}

} // namespace veltaro
