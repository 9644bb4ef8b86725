/*
 * Turns declared access rules into SQL conditions that decide which rows and columns a caller may
 * read or change. The constructor parses the rules, checks them against the schema and follows
 * child rules to their parents, because a cycle there would make the builders recurse without end.
 * Builders return SQL text and append the bound values to one shared list, so pieces must be
 * joined in the order in which they were built. A target without a rule has the row condition 0,
 * even for the administrator.
 */
#include "platform/embedded/access_policy.h"

#include <QRegularExpression>

namespace veltaro::embedded {

namespace {

// Columns of a profile that only the administrator changes: the first list on every row,
// the second on the caller's own row. A site manager's workers keep role and site through
// the update condition itself. The AI flags only show or hide tabs: an account switches
// its own, as the user page offers.
const QStringList kFixedForEveryone = {"id", "email", "created_at", "deactivated_by_admin"};
const QStringList kFixedForSelf = {"role", "site_id", "is_active", "deleted_at"};
// Set when the administrator deactivates an account: a site manager may then not
// activate it again.
const QString kDeactivatedByAdmin = QStringLiteral("deactivated_by_admin");

// Matches path1 to path9 in isObjectColumn; deeper segments of a key get no column.
constexpr int kMaxPathSegments = 9;

[[noreturn]] void fail(const DeclaredRule& declared, const QString& what)
{
    throw AccessRuleError(QString("%1: %2: %3").arg(declared.source, declared.target, what).toStdString());
}

// Builds a condition left to right, so parameters land in the order of their "?".
// (Operands of "+" have no fixed order of evaluation; those of "<<" do.)
struct Sql {
    QVariantList& params;
    QByteArray text;

    Sql& operator<<(const QByteArray& part)
    {
        text += part;
        return *this;
    }
    Sql& operator<<(const char* part)
    {
        text += part;
        return *this;
    }
};

// A column of the row: a value the row is given (a new row, or an update's change) as a
// parameter, otherwise the alias's column.
struct Col {
    const RowRef& row;
    QString name;
};

struct Val {
    QVariant value;
};

// A given value wins over the stored column, so a condition can be tested on the state after an
// update. A new row, which has no alias, binds an empty QVariant for a column it lacks.
Sql& operator<<(Sql& sql, const Col& column)
{
    if (!column.row.alias.isEmpty() && !column.row.values.contains(column.name))
        return sql << column.row.alias.toUtf8() + "." + quoteIdent(column.name);
    sql.params << column.row.values.value(column.name);
    return sql << "?";
}

Sql& operator<<(Sql& sql, const Val& value)
{
    sql.params << value.value;
    return sql << "?";
}

// An activation flag set to false (null reads as active).
bool isOff(const QVariant& value) { return value.isValid() && !value.isNull() && !value.toBool(); }

bool isBucketTarget(const QString& target) { return target.startsWith(bucketTarget({})); }

bool isObjectColumn(const QString& column)
{
    static const QRegularExpression path("^path([1-9])$");
    return column == "owner" || path.match(column).hasMatch();
}

} // namespace

// Works in two passes, since a rule may name a parent whose own rule is declared later and is not
// in rules_ yet. A parse error is thrown again with the rule's source and target in front.
AccessPolicy::AccessPolicy(const Schema& schema) : schema_(schema)
{
    for (const DeclaredRule& declared : schema.declaredRules()) {
        AccessRule rule;
        try {
            rule = parseAccessRule(declared.text);
        } catch (const AccessRuleError& error) {
            fail(declared, QString::fromUtf8(error.what()));
        }
        check(declared, rule);
        rules_.insert(declared.target, rule);
    }
    for (const DeclaredRule& declared : schema.declaredRules()) {
        checkAcyclic(declared.target, {});
        for (const AccessWho& who : rules_.value(declared.target).who) {
            for (const AccessParent& parent : who.parents) {
                const AccessRule* parentRule = rule(parent.table);
                if (parentRule && parentRule->ownProfile)
                    fail(declared, "a row cannot follow an own-profile rule (" + parent.table + ")");
            }
        }
    }
}

void AccessPolicy::check(const DeclaredRule& declared, const AccessRule& rule) const
{
    const bool bucket = isBucketTarget(declared.target);
    // Null for a bucket; for a table the existence test below throws on null, which lets the
    // column test dereference it.
    const Table* table = bucket ? nullptr : schema_.table(declared.target);
    if (bucket && !schema_.bucket(declared.target.mid(bucketTarget({}).size())))
        fail(declared, "no such bucket");
    if (!bucket && !table)
        fail(declared, "no such table (declare the rule after the table)");
    if (bucket && rule.ownProfile)
        fail(declared, "own profile is a rule for a table");
    if (bucket && !rule.authorColumn.isEmpty())
        fail(declared, "author is a rule for a table");
    if (bucket && (!rule.columnReads.isEmpty() || !rule.columnSets.isEmpty()))
        fail(declared, "a column rule is a rule for a table");
    for (const QString& column : rule.columns()) {
        if (bucket ? !isObjectColumn(column) : !table->column(column))
            fail(declared, bucket ? "bucket rules name path1 to path9 or owner, not " + column : "no column " + column);
    }
    QList<AccessWho> holders(rule.who.begin(), rule.who.end());
    for (const AccessColumnSet& set : rule.columnSets)
        holders << set.who;
    for (const AccessWho& who : holders) {
        if (who.kind != AccessWho::Kind::Child)
            continue;
        for (const AccessParent& parent : who.parents) {
            const Table* parentTable = schema_.table(parent.table);
            // A parent chosen by kind may be a table that a later migration adds.
            if (!parentTable && parent.kind.isEmpty())
                fail(declared, "no parent table " + parent.table);
            // The generated subquery compares the first key column alone, so a parent with a
            // compound key could match on half of its key.
            if (parentTable && parentTable->primaryKey.size() != 1)
                fail(declared, "parent " + parent.table + " needs a one-column primary key");
        }
    }
}

// Walks up the parents depth first. path is passed by value, so each branch knows only its own
// ancestors: a table reached along two separate branches is accepted, whereas a -> b -> a throws.
void AccessPolicy::checkAcyclic(const QString& target, QStringList path) const
{
    if (path.contains(target))
        throw AccessRuleError(
            QString("access rules: %1 is its own parent (%2)").arg(target, path.join(" -> ")).toStdString());
    path << target;
    const auto it = rules_.constFind(target);
    if (it == rules_.constEnd())
        return;
    for (const AccessWho& who : it->who) {
        if (who.kind != AccessWho::Kind::Child)
            continue;
        for (const AccessParent& parent : who.parents) {
            if (schema_.table(parent.table))
                checkAcyclic(parent.table, path);
        }
    }
}

const AccessRule* AccessPolicy::rule(const QString& target) const
{
    const auto it = rules_.constFind(target);
    return it == rules_.constEnd() ? nullptr : &it.value();
}

// These targets are closed to every caller, since conditionAt answers 0 for them before it looks
// at who asks.
QStringList AccessPolicy::targetsWithoutRule() const
{
    QStringList missing;
    for (const Table& table : schema_.tables()) {
        if (!rules_.contains(table.name))
            missing << table.name;
    }
    for (const Bucket& bucket : schema_.buckets()) {
        if (!rules_.contains(bucketTarget(bucket.id)))
            missing << bucketTarget(bucket.id);
    }
    return missing;
}

// Starts from the rule's row condition and tightens it for inserts only: first by the guarded
// columns, then by the author column. aliases counts on through all the parts, so each nested
// subquery gets a name of its own.
QByteArray AccessPolicy::condition(const QString& target, AccessOp op, const RowRef& row, const AccessContext& who,
                                   QVariantList& params) const
{
    int aliases = 0;
    QByteArray allowed = conditionAt(target, op, row, who, params, aliases);
    const AccessRule* found = rule(target);
    if (op == AccessOp::Insert && found && !who.admin) {
        // A guarded column of a new row holds a value only from its holder.
        for (const AccessColumnSet& set : found->columnSets) {
            for (const QString& column : set.columns) {
                Sql sql{params, {}};
                // The parameters of allowed are already in the list, so its text has to come
                // first. Each guarded column wraps the result so far, and one left null passes
                // without asking for its holder.
                allowed = (sql << "(" << allowed << ") AND (" << Col{row, column} << " IS NULL OR ("
                               << setterCondition(target, column, row, who, params, aliases) << "))")
                              .text;
            }
        }
    }
    if (op != AccessOp::Insert || !found || found->authorColumn.isEmpty())
        return allowed;
    // The author check binds the administrator too.
    Sql sql{params, {}};
    // An empty user id becomes a null, which "=" never matches, so the insert is refused instead
    // of being paired with a missing author.
    return (sql << "(" << allowed << ") AND " << Col{row, found->authorColumn} << " = "
                << Val{who.userId.isEmpty() ? QVariant() : QVariant(who.userId)})
        .text;
}

bool AccessPolicy::hidesColumn(const QString& table, const QString& column) const
{
    const AccessRule* found = rule(table);
    return found && found->columnReader(column);
}

// Speaks for the column alone: 1 means that no narrower reader applies, not that the row itself
// may be read.
QByteArray AccessPolicy::columnCondition(const QString& table, const QString& column, const RowRef& row,
                                         const AccessContext& who, QVariantList& params) const
{
    const AccessRule* found = rule(table);
    const AccessWho* reader = found ? found->columnReader(column) : nullptr;
    if (!reader || who.admin)
        return "1";
    if (!who.active)
        return "0";
    int aliases = 0;
    return whoCondition(*reader, AccessOp::Read, row, who, params, aliases);
}

// The order of the tests matters. Own-profile rules come before the active check, because a
// deactivated account may still read its own row. The constant answers add no parameters.
QByteArray AccessPolicy::conditionAt(const QString& target, AccessOp op, const RowRef& row, const AccessContext& who,
                                     QVariantList& params, int& aliases) const
{
    const AccessRule* found = rule(target);
    if (!found)
        return "0";
    if (who.admin)
        return "1";
    if (found->ownProfile)
        return profileCondition(op, row, who, params);
    if (!who.active)
        return "0";
    return whoCondition((*found)[op], op, row, who, params, aliases);
}

// What depends on the caller alone, such as role and having a site, is settled here; only
// comparisons with the row reach SQL.
QByteArray AccessPolicy::whoCondition(const AccessWho& w, AccessOp op, const RowRef& row, const AccessContext& who,
                                      QVariantList& params, int& aliases) const
{
    Sql sql{params, {}};
    switch (w.kind) {
    // The methods that lead here have already answered for an administrator, so this caller is not
    // one.
    case AccessWho::Kind::Admin: return "0";
    case AccessWho::Kind::Anyone: return "1";
    case AccessWho::Kind::AnySite: return who.siteId.isEmpty() ? "0" : "1";
    case AccessWho::Kind::AnySiteManager: return who.siteManager && !who.siteId.isEmpty() ? "1" : "0";
    case AccessWho::Kind::Either: {
        // The leading 0 keeps the text valid without options and lets each one be added alike: two
        // give (0 OR (A) OR (B)).
        sql << "(0";
        for (const AccessWho& option : w.options)
            sql << " OR (" << whoCondition(option, op, row, who, params, aliases) << ")";
        return (sql << ")").text;
    }
    case AccessWho::Kind::Site:
    case AccessWho::Kind::SiteManager:
        // An empty site id must not reach the comparison, or it would match rows whose site is an
        // empty string.
        if (who.siteId.isEmpty() || (w.kind == AccessWho::Kind::SiteManager && !who.siteManager))
            return "0";
        return (sql << Col{row, w.column} << " = " << Val{who.siteId}).text;
    case AccessWho::Kind::Owner: return (sql << Col{row, w.column} << " = " << Val{who.userId}).text;
    case AccessWho::Kind::SharedOrOwner:
        return (sql << "(" << Col{row, w.column} << " IS NULL OR " << Col{row, w.column} << " = " << Val{who.userId}
                    << ")")
            .text;
    case AccessWho::Kind::Child: break;
    }
    // Reading a child reads its parent; writing a child changes its parent.
    const AccessOp parentOp = op == AccessOp::Read ? AccessOp::Read : AccessOp::Update;
    return parentsCondition(w, row, params, aliases, [&](const QString& table, const RowRef& parent) {
        return conditionAt(table, parentOp, parent, who, params, aliases);
    });
}

// Builds one EXISTS per possible parent, joined by OR. Where parents are chosen by kind, the row's
// kind column must name that parent too, so equal ids in two parent tables are not mixed up.
// parentCondition supplies what must hold for the parent row and is called with the subquery's
// alias.
QByteArray AccessPolicy::parentsCondition(
    const AccessWho& w, const RowRef& row, QVariantList& params, int& aliases,
    const std::function<QByteArray(const QString& table, const RowRef& parent)>& parentCondition) const
{
    Sql sql{params, {}};
    int options = 0;
    for (const AccessParent& parent : w.parents) {
        const Table* table = schema_.table(parent.table);
        // A parent table that the schema lacks adds no option; if none is left the answer is 0,
        // not an empty text.
        if (!table)
            continue;
        sql << (options++ > 0 ? " OR (" : "(");
        if (!parent.kind.isEmpty())
            sql << Col{row, w.kindColumn} << " = " << Val{parent.kind} << " AND ";
        // Numbered before the parent's condition is built, so a subquery inside acc1 becomes acc2
        // and cannot capture its columns.
        const QByteArray alias = "acc" + QByteArray::number(++aliases);
        sql << "EXISTS (SELECT 1 FROM " << quoteIdent(table->name) << " " << alias << " WHERE " << alias << "."
            << quoteIdent(table->primaryKey.first()) << " = " << Col{row, w.column} << " AND ("
            << parentCondition(table->name, RowRef::of(QString::fromUtf8(alias))) << ")))";
    }
    return options == 0 ? QByteArray("0") : sql.text;
}

// Finds who may set the column. A child setter passes the question about the same column name up
// to the parent table, and this repeats until a table names another kind of holder. A table
// without a setter for the column falls back to its plain update condition.
QByteArray AccessPolicy::setterCondition(const QString& table, const QString& column, const RowRef& row,
                                         const AccessContext& who, QVariantList& params, int& aliases) const
{
    const AccessRule* found = rule(table);
    const AccessWho* setter = found ? found->columnSetter(column) : nullptr;
    if (!setter)
        return conditionAt(table, AccessOp::Update, row, who, params, aliases);
    if (who.admin)
        return "1";
    if (!who.active)
        return "0";
    if (setter->kind != AccessWho::Kind::Child)
        return whoCondition(*setter, AccessOp::Update, row, who, params, aliases);
    return parentsCondition(*setter, row, params, aliases, [&](const QString& parentTable, const RowRef& parent) {
        return setterCondition(parentTable, column, parent, who, params, aliases);
    });
}

// Allows the caller's own row and, for a manager with a site, the workers of that site. Inserts
// and deletes are left to the administrator, whom conditionAt has let through before.
QByteArray AccessPolicy::profileCondition(AccessOp op, const RowRef& row, const AccessContext& who,
                                          QVariantList& params) const
{
    if (op == AccessOp::Insert || op == AccessOp::Delete || who.userId.isEmpty())
        return "0";
    // Even a deactivated account reads its own row: the sign-in shows why it is refused.
    if (op == AccessOp::Update && !who.active)
        return "0";
    Sql sql{params, {}};
    sql << Col{row, "id"} << " = " << Val{who.userId};
    if (who.siteManager && !who.siteId.isEmpty()) {
        sql << " OR (" << Col{row, "role"} << " = " << Val{QStringLiteral("worker")} << " AND " << Col{row, "site_id"}
            << " = " << Val{who.siteId} << ")";
    }
    return sql.text;
}

// The sense is the reverse of condition(): the result is true for a row that must not be changed
// this way, and 0 forbids nothing. alias names the stored row, so old values are compared with new
// ones and writing back the same value is allowed.
QByteArray AccessPolicy::forbiddenChange(const QString& table, const QString& alias,
                                         const QList<QPair<QString, QVariant>>& changes, const AccessContext& who,
                                         QVariantList& params) const
{
    const AccessRule* found = rule(table);
    if (who.admin || !found)
        return "0";
    const RowRef row = RowRef::of(alias);
    Sql sql{params, {}};
    // IS NOT treats null as a value: null to null is no change, null to "x" is one, where <> would
    // give null for both. The 0 keeps the surrounding parentheses from staying empty.
    auto differs = [&](const QStringList& fixed) {
        int parts = 0;
        for (const auto& [column, value] : changes) {
            if (fixed.contains(column))
                sql << (parts++ > 0 ? " OR " : "") << Col{row, column} << " IS NOT " << Val{value};
        }
        if (parts == 0)
            sql << "0";
    };
    if (!found->ownProfile) {
        differs(found->pinnedColumns());
        int aliases = 0;
        for (const auto& [column, value] : changes) {
            // A change to a guarded column is refused unless the holder's condition is true.
            // coalesce turns a null outcome, such as a comparison with a null site, into 0, so
            // that it counts as refused.
            if (found->columnSetter(column))
                sql << " OR (" << Col{row, column} << " IS NOT " << Val{value} << " AND coalesce(("
                    << setterCondition(table, column, row, who, params, aliases) << "), 0) = 0)";
        }
        return sql.text;
    }
    // The caller's own row is tested against both lists, other rows against the shorter one. A
    // change of role alone gives (id = ? AND (role IS NOT ?)) OR (0), which forbids it on the own
    // row and leaves a worker's row to the update condition.
    sql << "(" << Col{row, "id"} << " = " << Val{who.userId} << " AND (";
    differs(kFixedForEveryone + kFixedForSelf);
    sql << ")) OR (";
    differs(kFixedForEveryone);
    sql << ")";
    const Table* profiles = schema_.table(table);
    for (const auto& [column, value] : changes) {
        // Writing null also counts as activating. IS 1 reads a null mark as not set, and where the
        // table lacks the column the test is left out, since naming it would break the query.
        if (column == "is_active" && !isOff(value) && profiles && profiles->column(kDeactivatedByAdmin))
            sql << " OR " << Col{row, kDeactivatedByAdmin} << " IS 1";
        // A deletion stands: only the administrator brings a deleted account back.
        if (column == "deleted_at")
            sql << " OR (" << Col{row, column} << " IS NOT NULL AND " << Col{row, column} << " IS NOT " << Val{value}
                << ")";
    }
    return sql.text;
}

// Keeps the mark in step when an administrator writes is_active: false sets it to true, while true
// or null clears it. The result is an extra change for the caller to apply; nothing is written
// here.
QList<QPair<QString, QVariant>> AccessPolicy::impliedChanges(const QString& table,
                                                             const QList<QPair<QString, QVariant>>& changes,
                                                             const AccessContext& who) const
{
    const AccessRule* found = rule(table);
    const Table* target = schema_.table(table);
    if (!who.admin || !found || !found->ownProfile || !target || !target->column(kDeactivatedByAdmin))
        return {};
    for (const auto& [column, value] : changes) {
        if (column == "is_active")
            return {{kDeactivatedByAdmin, QVariant(isOff(value))}};
    }
    return {};
}

QStringList AccessPolicy::fixedProfileColumns() { return kFixedForEveryone + kFixedForSelf; }

// "site-1/11/abc.pdf" gives path1 = site-1, path2 = 11 and path3 = abc.pdf. Segments after the
// ninth are dropped, and a shorter key leaves the remaining columns unset. An empty owner becomes
// null, so an owner rule matches no user id.
QHash<QString, QVariant> AccessPolicy::objectColumns(const QString& key, const QString& owner)
{
    QHash<QString, QVariant> values;
    const QStringList segments = key.split('/');
    for (int i = 0; i < kMaxPathSegments && i < segments.size(); ++i)
        values.insert(QString("path%1").arg(i + 1), segments[i]);
    values.insert("owner", owner.isEmpty() ? QVariant() : QVariant(owner));
    return values;
}

} // namespace veltaro::embedded
