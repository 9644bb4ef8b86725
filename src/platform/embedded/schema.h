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
// `target` (by its key) of the row's own site. Either table may be a child table without a
// site_id of its own (Schema::sitePath). With `missingOk` the value may name no row at all
// (an id kept after its row is gone), only never a row of another site.
struct SiteLink {
    QString table;
    QString column;
    QString target;
    QString source; // "file:line"
    bool missingOk = false;
};

// One step from a row towards its site: the row of `table` whose key its `column` holds.
struct SiteStep {
    QString column;
    QString table;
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

// A bound on the text written into a table: every text column, and every string inside its
// jsonb columns, at most `maxChars` characters; with `column`, that column alone, in place
// of its table's bound.
struct TextLimit {
    QString table;
    qint64 maxChars = 0;
    QString column; // empty: the whole table
};

// A text or jsonb column no bound applies to, and why.
struct UnboundedText {
    QString table;
    QString column;
    QString reason;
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

    // How a row of `table` reaches its site: no steps for a table with a site_id, the steps
    // through its parents for a child table (its read rule "child of TABLE via COLUMN"), none
    // at all for a table that belongs to no site.
    std::optional<QList<SiteStep>> sitePath(const QString& table) const;

    // Checked when declared: two site tables (sitePath), the column, the target's one key.
    void declareSiteLink(const SiteLink& link);
    const QList<SiteLink>& siteLinks() const { return links_; }
    void declareJsonLimit(const JsonLimit& limit);
    const QList<JsonLimit>& jsonLimits() const { return limits_; }
    // A column's bound and a column named unbounded exclude each other.
    void declareTextLimit(const TextLimit& limit);
    const QList<TextLimit>& textLimits() const { return textLimits_; }
    void declareUnboundedText(const UnboundedText& column);
    const QList<UnboundedText>& unboundedText() const { return unbounded_; }
    // The bound on `column` of `table` in characters: its own, else its table's; none for
    // a column named unbounded or a table without a bound.
    std::optional<qint64> textBound(const QString& table, const QString& column) const;

private:
    QList<Table> tables_;
    QList<Table> views_;
    QMap<QString, Bucket> buckets_;
    QList<DeclaredRule> rules_;
    QList<SiteLink> links_;
    QList<JsonLimit> limits_;
    QList<TextLimit> textLimits_;
    QList<UnboundedText> unbounded_;
};

// The SQL value of the site of the row `alias` of `table` (which has a sitePath): its
// site_id, or its parents' through subqueries.
QByteArray siteOfRowSql(const Schema& schema, const QString& table, const QByteArray& alias);

// The hidden column of a view that carries its base table's rowid.
inline const QString kViewRowid = QStringLiteral("__base_rowid");

// SQL identifiers are always quoted; names come from the schema, never from requests.
QByteArray quoteIdent(const QString& name);

} // namespace veltaro::embedded
