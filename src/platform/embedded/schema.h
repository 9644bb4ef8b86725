#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace veltaro::embedded {

enum class ColumnType { Text, Uuid, Integer, BigInt, Numeric, Boolean, Date, Timestamptz, Jsonb };

QString columnTypeName(ColumnType type);

// What a column gets when an insert leaves it out.
struct ColumnDefault {
    // CurrentUser: the id of the account that inserts (auth.uid()), null for the anon key.
    enum class Kind { None, Literal, RandomUuid, Now, CurrentUser };
    Kind kind = Kind::None;
    QVariant literal; // already converted to the column's storage form; invalid = NULL
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    ColumnDefault defaultValue;
    // The server writes it: an insert by anyone but the administrator gets the default
    // (now), and an update keeps the stored value ("created_at" of rows others send).
    bool stampedByServer = false;
};

struct ForeignKey {
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onDelete; // "cascade", "set null", ... or empty
};

struct Table {
    QString name;
    // For a read-only view: the one table it selects from (its rows follow that table's
    // access rule). Empty for a table.
    QString viewOf;
    QStringList viewReads; // a view: the columns of its table that it reads
    QList<Column> columns;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys; // the primary key is not repeated here
    QList<ForeignKey> foreignKeys;

    const Column* column(const QString& name) const;
    bool hasConflictTarget(const QStringList& columns) const;
};

struct Bucket {
    QString id;
    bool isPublic = false;
};

// An access rule as a migration declares it (vocabulary: access_rule.h).
struct DeclaredRule {
    QString target; // a table name, or bucketTarget(id)
    QString text;
    QString source; // "file:line"
};

// A reference that stays in its site: a non-null `column` of `table` names a row of
// `target` (by its key) whose site_id is the row's own site_id.
struct SiteLink {
    QString table;
    QString column;
    QString target;
    QString source; // "file:line"
};

// A bound on a jsonb column: its text at most `maxBytes` bytes, and the list under
// `listKey` at most `maxItems` entries.
struct JsonLimit {
    QString table;
    QString column;
    qint64 maxBytes = 0;
    QString listKey;
    qint64 maxItems = 0;
};

// A bound on what people type into a table: every text column, and every string inside
// its jsonb columns, at most `maxChars` characters.
struct TextLimit {
    QString table;
    qint64 maxChars = 0;
};

inline QString bucketTarget(const QString& bucketId) { return QStringLiteral("bucket:") + bucketId; }

// Everything the migrations declare, in declaration order.
class Schema {
public:
    const Table* table(const QString& name) const;
    Table* mutableTable(const QString& name);
    void addTable(const Table& table);
    const QList<Table>& tables() const { return tables_; }
    // A view replaces an earlier one of the same name.
    void setView(const Table& view);
    const Table* view(const QString& name) const;
    const QList<Table>& views() const { return views_; }
    // A table, or else a view, of that name.
    const Table* relation(const QString& name) const;

    std::optional<Bucket> bucket(const QString& id) const;
    void setBucket(const Bucket& bucket);
    QList<Bucket> buckets() const { return buckets_.values(); }

    // A later declaration of the same target replaces the earlier one.
    void declareRule(const DeclaredRule& rule);
    const DeclaredRule* declaredRule(const QString& target) const;
    const QList<DeclaredRule>& declaredRules() const { return rules_; }

    // Checked when declared: both tables with a site_id, the column, the target's one key.
    void declareSiteLink(const SiteLink& link);
    const QList<SiteLink>& siteLinks() const { return links_; }
    void declareJsonLimit(const JsonLimit& limit);
    const QList<JsonLimit>& jsonLimits() const { return limits_; }
    void declareTextLimit(const TextLimit& limit);
    const QList<TextLimit>& textLimits() const { return textLimits_; }

private:
    QList<Table> tables_;
    QList<Table> views_;
    QMap<QString, Bucket> buckets_;
    QList<DeclaredRule> rules_;
    QList<SiteLink> links_;
    QList<JsonLimit> limits_;
    QList<TextLimit> textLimits_;
};

// The hidden column of a view that carries its base table's rowid.
inline const QString kViewRowid = QStringLiteral("__base_rowid");

// SQL identifiers are always quoted; names come from the schema, never from requests.
QByteArray quoteIdent(const QString& name);

} // namespace veltaro::embedded
