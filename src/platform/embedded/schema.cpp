#include "platform/embedded/schema.h"

#include <algorithm>
#include <stdexcept>

namespace veltaro::embedded {

QString columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Text: return "text";
    case ColumnType::Uuid: return "uuid";
    case ColumnType::Integer: return "integer";
    case ColumnType::BigInt: return "bigint";
    case ColumnType::Numeric: return "numeric";
    case ColumnType::Boolean: return "boolean";
    case ColumnType::Date: return "date";
    case ColumnType::Timestamptz: return "timestamp with time zone";
    case ColumnType::Jsonb: return "jsonb";
    }
    return "text";
}

const Column* Table::column(const QString& name) const
{
    for (const auto& column : columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

bool Table::hasConflictTarget(const QStringList& wanted) const
{
    auto sameSet = [&](const QStringList& key) {
        if (key.size() != wanted.size())
            return false;
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& c) { return key.contains(c); });
    };
    return sameSet(primaryKey) || std::any_of(uniqueKeys.begin(), uniqueKeys.end(), sameSet);
}

const Table* Schema::table(const QString& name) const
{
    for (const auto& table : tables_) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

Table* Schema::mutableTable(const QString& name)
{
    for (auto& table : tables_) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

void Schema::addTable(const Table& table) { tables_.append(table); }

void Schema::setView(const Table& view)
{
    for (Table& existing : views_) {
        if (existing.name == view.name) {
            existing = view;
            return;
        }
    }
    views_.append(view);
}

const Table* Schema::view(const QString& name) const
{
    for (const Table& v : views_)
        if (v.name == name)
            return &v;
    return nullptr;
}

const Table* Schema::relation(const QString& name) const
{
    const Table* found = table(name);
    return found ? found : view(name);
}

std::optional<Bucket> Schema::bucket(const QString& id) const
{
    if (!buckets_.contains(id))
        return std::nullopt;
    return buckets_.value(id);
}

void Schema::setBucket(const Bucket& bucket) { buckets_.insert(bucket.id, bucket); }

void Schema::declareSiteLink(const SiteLink& link)
{
    const Table* from = table(link.table);
    const Table* to = table(link.target);
    if (!from || !to || !from->column(link.column) || !from->column("site_id") || !to->column("site_id")
        || to->primaryKey.size() != 1)
        throw std::runtime_error(QString("%1: site link %2.%3 -> %4: expected two tables with site_id, the column and "
                                         "a one-column key")
                                     .arg(link.source, link.table, link.column, link.target)
                                     .toStdString());
    for (SiteLink& existing : links_) {
        if (existing.table == link.table && existing.column == link.column) {
            existing = link;
            return;
        }
    }
    links_.append(link);
}

void Schema::declareJsonLimit(const JsonLimit& limit)
{
    const Table* t = table(limit.table);
    const Column* c = t ? t->column(limit.column) : nullptr;
    if (!c || c->type != ColumnType::Jsonb || limit.maxBytes <= 0 || limit.maxItems <= 0)
        throw std::runtime_error(QString("json limit %1.%2: expected a jsonb column and positive bounds")
                                     .arg(limit.table, limit.column)
                                     .toStdString());
    for (JsonLimit& existing : limits_) {
        if (existing.table == limit.table && existing.column == limit.column) {
            existing = limit;
            return;
        }
    }
    limits_.append(limit);
}

void Schema::declareTextLimit(const TextLimit& limit)
{
    if (!table(limit.table) || limit.maxChars <= 0)
        throw std::runtime_error(
            QString("text limit %1: expected a table and a positive bound").arg(limit.table).toStdString());
    for (TextLimit& existing : textLimits_) {
        if (existing.table == limit.table) {
            existing = limit;
            return;
        }
    }
    textLimits_.append(limit);
}

void Schema::declareRule(const DeclaredRule& rule)
{
    for (DeclaredRule& existing : rules_) {
        if (existing.target == rule.target) {
            existing = rule;
            return;
        }
    }
    rules_.append(rule);
}

const DeclaredRule* Schema::declaredRule(const QString& target) const
{
    for (const DeclaredRule& rule : rules_) {
        if (rule.target == target)
            return &rule;
    }
    return nullptr;
}

QByteArray quoteIdent(const QString& name)
{
    QByteArray out = "\"";
    out += name.toUtf8().replace("\"", "\"\"");
    out += "\"";
    return out;
}

} // namespace veltaro::embedded
