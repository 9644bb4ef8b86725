#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>

namespace veltaro {

// A stored row a list could not read (a field of the wrong shape, written over REST or by an
// older version): the list shows it marked, so the rows beside it stay reachable.
struct UnreadableRow {
    QString id;      // empty when even the id is not text
    QString field;   // the field that could not be read; empty when not known
    QJsonObject row; // as stored, for what can still be read of it (its date)
};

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
