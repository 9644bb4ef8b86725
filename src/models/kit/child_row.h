#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace veltaro {

// How a reader treats a present value of the wrong type: `strict` fails the row with
// json::RowFormatError, `lenient` reads what it can (a number as text, "2" as 2) and
// takes the fallback for the rest. The id and the parent key are always required text.
enum class RowReading { strict, lenient };

// The readers and writers behind ChildRowSpec's columns, out of line so that the spec's
// readers need not read the JSON helpers.
namespace child_column {
QString requiredText(const QJsonObject& row, const char* name);
std::optional<QString> optText(const QJsonObject& row, const char* name, RowReading reading);
// "" when absent or null.
QString text(const QJsonObject& row, const char* name, RowReading reading);
std::optional<int> whole(const QJsonObject& row, const char* name, RowReading reading);
std::optional<double> real(const QJsonObject& row, const char* name, RowReading reading);
// false when absent.
bool flag(const QJsonObject& row, const char* name, RowReading reading);
QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<double>& value);
} // namespace child_column

// The columns of one kind of child row, declared once. The record's reader, its insert map
// and its write through replaceChildRecords (services/kit/row_writes.h) all follow from it:
//
//   const ChildRowSpec<TbmPair>& TbmPair::rows()
//   {
//       using C = ChildRowSpec<TbmPair>;
//       static const C spec{QStringLiteral("tbm_pairs"), RowReading::strict,
//                           {C::id(&TbmPair::id), C::parent("tbm_log_id", &TbmPair::tbmLogId),
//                            C::text("cause", &TbmPair::cause), C::order(&TbmPair::sortOrder)}};
//       return spec;
//   }
template <typename Record>
class ChildRowSpec {
public:
    enum class Role { id, parent, value, order };

    struct Column {
        QString name;
        Role role = Role::value;
        std::function<void(const QJsonObject&, RowReading, Record&)> read;
        std::function<void(const Record&, QJsonObject&)> write; // empty for the id
    };

    ChildRowSpec(QString table, RowReading reading, QList<Column> columns)
        : table_(std::move(table)), reading_(reading), columns_(std::move(columns))
    {
        for (const Column& column : columns_) {
            if (column.role == Role::parent)
                parentKey_ = column.name;
            numbered_ = numbered_ || column.role == Role::order;
        }
    }

    // ---- columns ----

    // "id": required text, never written (the backend assigns it).
    static Column id(QString Record::*field)
    {
        return {QStringLiteral("id"),
                Role::id,
                [field](const QJsonObject& row, RowReading, Record& r) {
                    r.*field = child_column::requiredText(row, "id");
                },
                {}};
    }
    // The parent's key, e.g. "tbm_log_id": required text.
    static Column parent(const char* name, QString Record::*field)
    {
        return {QLatin1String(name), Role::parent,
                [name, field](const QJsonObject& row, RowReading, Record& r) {
                    r.*field = child_column::requiredText(row, name);
                },
                [name, field](const Record& r, QJsonObject& out) { out.insert(QLatin1String(name), r.*field); }};
    }
    // An optional text; none is written as null, or left out with `omitWhenNone`.
    static Column text(const char* name, std::optional<QString> Record::*field, bool omitWhenNone = false)
    {
        return {QLatin1String(name), Role::value,
                [name, field](const QJsonObject& row, RowReading reading, Record& r) {
                    r.*field = child_column::optText(row, name, reading);
                },
                [name, field, omitWhenNone](const Record& r, QJsonObject& out) {
                    if (r.*field || !omitWhenNone)
                        out.insert(QLatin1String(name), child_column::orNull(r.*field));
                }};
    }
    // A text that reads as "" when absent or null.
    static Column text(const char* name, QString Record::*field)
    {
        return {QLatin1String(name), Role::value,
                [name, field](const QJsonObject& row, RowReading reading, Record& r) {
                    r.*field = child_column::text(row, name, reading);
                },
                [name, field](const Record& r, QJsonObject& out) { out.insert(QLatin1String(name), r.*field); }};
    }
    // A whole number (any number keeps its integer part); `fallback` when absent.
    static Column number(const char* name, int Record::*field, int fallback = 0)
    {
        return {QLatin1String(name), Role::value, wholeReader(name, field, fallback),
                [name, field](const Record& r, QJsonObject& out) { out.insert(QLatin1String(name), r.*field); }};
    }
    // An optional number kept as a double (an integer 31 reads as 31.0); none is written as null.
    static Column real(const char* name, std::optional<double> Record::*field)
    {
        return {QLatin1String(name), Role::value,
                [name, field](const QJsonObject& row, RowReading reading, Record& r) {
                    r.*field = child_column::real(row, name, reading);
                },
                [name, field](const Record& r, QJsonObject& out) {
                    out.insert(QLatin1String(name), child_column::orNull(r.*field));
                }};
    }
    // "sort_order": a whole number, 0 when absent; replaceChildRecords numbers it.
    static Column order(int Record::*field)
    {
        Column column = number("sort_order", field);
        column.role = Role::order;
        return column;
    }
    // A flag, false when absent.
    static Column flag(const char* name, bool Record::*field)
    {
        return {QLatin1String(name), Role::value,
                [name, field](const QJsonObject& row, RowReading reading, Record& r) {
                    r.*field = child_column::flag(row, name, reading);
                },
                [name, field](const Record& r, QJsonObject& out) { out.insert(QLatin1String(name), r.*field); }};
    }

    // ---- what follows from the columns ----

    const QString& table() const { return table_; }
    const QString& parentKey() const { return parentKey_; }
    // Whether the rows carry "sort_order".
    bool numbered() const { return numbered_; }

    // Throws json::RowFormatError without a text id or parent key, and (strict) with a
    // present value of the wrong type.
    Record read(const QJsonObject& row) const
    {
        Record record{};
        for (const Column& column : columns_)
            column.read(row, reading_, record);
        return record;
    }
    // Every column but the id, nulls included.
    QJsonObject insertMap(const Record& record) const { return written(record, true); }
    // The insert map without what replaceChildRecords fills in (parent key and sort_order).
    QJsonObject childColumns(const Record& record) const { return written(record, false); }

private:
    static std::function<void(const QJsonObject&, RowReading, Record&)> wholeReader(const char* name,
                                                                                    int Record::*field, int fallback)
    {
        return [name, field, fallback](const QJsonObject& row, RowReading reading, Record& r) {
            r.*field = child_column::whole(row, name, reading).value_or(fallback);
        };
    }

    QJsonObject written(const Record& record, bool withFilledIn) const
    {
        QJsonObject out;
        for (const Column& column : columns_) {
            const bool filledIn = column.role == Role::parent || column.role == Role::order;
            if (column.write && (withFilledIn || !filledIn))
                column.write(record, out);
        }
        return out;
    }

    QString table_;
    QString parentKey_;
    RowReading reading_;
    bool numbered_ = false;
    QList<Column> columns_;
};

// The records with `field` reset, e.g. attendees copied without their signatures.
template <typename Record, typename Field>
QList<Record> withCleared(QList<Record> records, std::optional<Field> Record::*field)
{
    for (Record& record : records)
        (record.*field).reset();
    return records;
}

} // namespace veltaro
