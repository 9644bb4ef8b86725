/*
 * Keeps the tables, views, buckets, rules and limits of a schema in plain lists and answers
 * lookups by walking them for an exact name. Links and limits are checked against the tables
 * already added, and site links also against the declared rules, so tables and rules must come
 * first. A refused declaration throws std::runtime_error, and one with the same key as an earlier
 * one takes its place in the list. siteOfRowSql builds on sitePath to turn the way from a row to
 * its site into nested subqueries.
 */
#include "platform/embedded/schema.h"

#include "platform/embedded/access_rule.h"

#include <algorithm>
#include <stdexcept>

namespace veltaro::embedded {

QString columnTypeName(ColumnType type)
{
    // Without a default label a compiler can warn when a new type has no name here; the return
    // below the switch serves only values outside the enum.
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

// The pointer goes into `columns` and holds only as long as that list is not changed.
const Column* Table::column(const QString& name) const
{
    for (const auto& column : columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

// Compares as sets, against the primary key first and then each unique key: wanted (b, a) matches
// a key (a, b), while (a) alone fails on the size, since part of a key does not make a row unique.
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
    // The non-const loop detaches the list from any copy of this schema, so changes through the
    // returned pointer stay in this one. The pointer is good until the next addTable, which may
    // move the tables.
    for (auto& table : tables_) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

void Schema::addTable(const Table& table) { tables_.append(table); }

void Schema::setView(const Table& view)
{
    // Replacing in place keeps the view's position in the declaration order.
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
    // Tables come first, so a view with the name of a table is not found here.
    const Table* found = table(name);
    return found ? found : view(name);
}

std::optional<Bucket> Schema::bucket(const QString& id) const
{
    // value() alone would return a default bucket for an unknown id, which a caller could not tell
    // from a declared private one.
    if (!buckets_.contains(id))
        return std::nullopt;
    return buckets_.value(id);
}

void Schema::setBucket(const Bucket& bucket) { buckets_.insert(bucket.id, bucket); }

// Climbs from a table to its parent until one has a site_id, noting each step. If c reads as a
// child of b through b_id and b has a site_id, c gives the one step {b_id, b} and b gives an empty
// list.
std::optional<QList<SiteStep>> Schema::sitePath(const QString& name) const
{
    QList<SiteStep> steps;
    QString at = name;
    // Four tables are looked at, the first included, so a path has at most three steps. The bound
    // also ends the walk when rules name each other in a circle.
    for (int depth = 0; depth < 4; ++depth) { // deeper nesting than the program has is no site table
        const Table* t = table(at);
        if (!t)
            return std::nullopt;
        // Tested before the rule, so a table with its own site_id needs no declared rule.
        if (t->column("site_id"))
            return steps;
        const DeclaredRule* rule = declaredRule(at);
        if (!rule)
            return std::nullopt;
        AccessWho reader;
        // Rules are stored unparsed, so a bad text can first show up here; it counts as having no
        // path.
        try {
            reader = parseAccessRule(rule->text)[AccessOp::Read];
        } catch (const AccessRuleError&) {
            return std::nullopt;
        }
        // Only a single parent with an empty kind gives a definite next table to climb to.
        if (reader.kind != AccessWho::Kind::Child || reader.parents.size() != 1 || !reader.parents[0].kind.isEmpty())
            return std::nullopt;
        steps.append({reader.column, reader.parents[0].table});
        at = reader.parents[0].table;
    }
    return std::nullopt;
}

void Schema::declareSiteLink(const SiteLink& link)
{
    // The target needs a one-column key because the link holds a single value. sitePath reads the
    // declared rules, so the rule of a child table has to be declared before its links.
    const Table* from = table(link.table);
    const Table* to = table(link.target);
    if (!from || !to || !from->column(link.column) || !sitePath(link.table) || !sitePath(link.target)
        || to->primaryKey.size() != 1)
        throw std::runtime_error(QString("%1: site link %2.%3 -> %4: expected two site tables (a site_id, or a "
                                         "parent's through their rule), the column and a one-column key")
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
    // A missing table also ends up as a null column, so the one test below covers both.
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
    const Table* t = table(limit.table);
    // `c` stays null for a limit on the whole table, which the check below accepts when the column
    // name is empty.
    const Column* c = t && !limit.column.isEmpty() ? t->column(limit.column) : nullptr;
    if (!t || limit.maxChars <= 0
        || (!limit.column.isEmpty() && (!c || (c->type != ColumnType::Text && c->type != ColumnType::Jsonb))))
        throw std::runtime_error(QString("text limit %1%2: expected a table, a text or jsonb column of it and a "
                                         "positive bound")
                                     .arg(limit.table, limit.column.isEmpty() ? QString() : "." + limit.column)
                                     .toStdString());
    // declareUnboundedText makes the same check from its side, so the two conflict in either
    // order. A whole-table limit passes, as it may stand beside unbounded columns.
    for (const UnboundedText& named : unbounded_) {
        if (!limit.column.isEmpty() && named.table == limit.table && named.column == limit.column)
            throw std::runtime_error(QString("text limit %1.%2: the column is named unbounded")
                                         .arg(limit.table, limit.column)
                                         .toStdString());
    }
    // An empty column equals only another empty one, so a table's limit and its columns' limits
    // never replace each other.
    for (TextLimit& existing : textLimits_) {
        if (existing.table == limit.table && existing.column == limit.column) {
            existing = limit;
            return;
        }
    }
    textLimits_.append(limit);
}

void Schema::declareUnboundedText(const UnboundedText& named)
{
    const Table* t = table(named.table);
    const Column* c = t ? t->column(named.column) : nullptr;
    // A reason of blanks alone is refused like a missing one.
    if (!c || (c->type != ColumnType::Text && c->type != ColumnType::Jsonb) || named.reason.trimmed().isEmpty())
        throw std::runtime_error(QString("unbounded text %1.%2: expected a text or jsonb column and a reason")
                                     .arg(named.table, named.column)
                                     .toStdString());
    for (const TextLimit& limit : textLimits_) {
        if (limit.table == named.table && limit.column == named.column)
            throw std::runtime_error(
                QString("unbounded text %1.%2: the column has a bound").arg(named.table, named.column).toStdString());
    }
    for (UnboundedText& existing : unbounded_) {
        if (existing.table == named.table && existing.column == named.column) {
            existing = named;
            return;
        }
    }
    unbounded_.append(named);
}

std::optional<qint64> Schema::textBound(const QString& tableName, const QString& column) const
{
    // The table's limit is only remembered during the loop, because the column's own may come
    // later in the list. With 1000 for the table and 50 for column a, a gets 50, a column named
    // unbounded gets none and any other gets 1000.
    std::optional<qint64> whole;
    for (const TextLimit& limit : textLimits_) {
        if (limit.table != tableName)
            continue;
        if (limit.column == column)
            return limit.maxChars;
        if (limit.column.isEmpty())
            whole = limit.maxChars;
    }
    for (const UnboundedText& named : unbounded_) {
        if (named.table == tableName && named.column == column)
            return std::nullopt;
    }
    return whole;
}

// The text is neither parsed nor checked against the tables here, so a rule may precede its table.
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

// For a table c with alias t and the step {b_id, b}, where b has the key id, the result is (SELECT
// t_site0.site_id FROM "b" t_site0 WHERE t_site0."id" = t."b_id"). Without steps it is just
// t.site_id. The alias goes in unquoted, so it must be a plain SQL name.
QByteArray siteOfRowSql(const Schema& schema, const QString& table, const QByteArray& alias)
{
    const std::optional<QList<SiteStep>> path = schema.sitePath(table);
    if (!path)
        throw std::logic_error(QString("%1 belongs to no site").arg(table).toStdString());
    // Each parent looked up by its key from the row before it; the last one has the site_id.
    QByteArray from = alias;
    QList<QByteArray> lookups;
    for (qsizetype i = 0; i < path->size(); ++i) {
        const SiteStep& step = path->at(i);
        // Numbered aliases keep the levels apart even when a table occurs twice on the path.
        const QByteArray parent = alias + "_site" + QByteArray::number(i);
        // The table pointer is not null: sitePath returns a path only after it has found each
        // table on it.
        lookups << "SELECT %1 FROM " + quoteIdent(step.table) + " " + parent + " WHERE " + parent + "."
                       + quoteIdent(schema.table(step.table)->primaryKey.value(0)) + " = " + from + "."
                       + quoteIdent(step.column);
        from = parent;
    }
    QByteArray sql = from + ".site_id";
    // Runs from the last parent outwards, each lookup taking the expression so far as its selected
    // value, so the row's direct parent ends up outermost.
    for (qsizetype i = lookups.size() - 1; i >= 0; --i)
        sql = "(" + QByteArray(lookups[i]).replace("%1", sql) + ")";
    return sql;
}

QByteArray quoteIdent(const QString& name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    QByteArray out = "\"";
    out += name.toUtf8().replace("\"", "\"\"");
    out += "\"";
    return out;
}

} // namespace veltaro::embedded
