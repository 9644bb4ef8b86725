#pragma once

#include "platform/embedded/access_rule.h"
#include "platform/embedded/schema.h"

#include <QHash>
#include <QJsonObject>
#include <QVariant>

#include <functional>

namespace veltaro::embedded {

// What the rules need to know about whoever sent a request, read once per request.
struct AccessContext {
    QString userId;           // empty: the anon key
    bool active = false;      // a profile that is active and not deleted
    bool admin = false;       // active, role admin
    bool siteManager = false; // active, role site_manager (or the older hq_manager)
    QString siteId;           // the active profile's site; empty otherwise
};

// Where the columns a rule names come from: a row of the query under `alias`, or values not
// stored yet (a row about to be inserted, the segments of a storage key).
struct RowRef {
    QString alias;
    QHash<QString, QVariant> values;

    static RowRef of(const QString& alias) { return RowRef{alias, {}}; }
    static RowRef fromValues(QHash<QString, QVariant> values) { return RowRef{{}, std::move(values)}; }
};

// The declared rules of a schema, checked once, turned into SQL conditions per request.
// Every value in a condition is a bound parameter; names come from the schema.
class AccessPolicy {
public:
    // Throws AccessRuleError naming the migration and line of a rule that cannot hold.
    explicit AccessPolicy(const Schema& schema);

    const AccessRule* rule(const QString& target) const;
    // Tables and buckets that declare no rule: nobody reaches them.
    QStringList targetsWithoutRule() const;

    // A condition that holds for the rows (or the object) `who` may `op`. A target without
    // a rule gives one that never holds. Values are appended to `params` in SQL order.
    QByteArray condition(const QString& target, AccessOp op, const RowRef& row, const AccessContext& who,
                         QVariantList& params) const;

    // Whether a column rule ("read COLUMN: WHO") keeps `column` of `table` from some readers
    // of its rows; then columnCondition holds for the rows in which `who` reads it.
    bool hidesColumn(const QString& table, const QString& column) const;
    QByteArray columnCondition(const QString& table, const QString& column, const RowRef& row, const AccessContext& who,
                               QVariantList& params) const;

    // A condition that holds for rows in which `changes` would alter a column the caller may
    // not change: of an own profile its role, site, activation and deletion, and the
    // re-activation of an account the administrator deactivated; of a row an owner updates,
    // its site (AccessRule::pinnedColumns); of a guarded column, a change by anyone but its
    // holder (AccessRule::columnSetter).
    QByteArray forbiddenChange(const QString& table, const QString& alias,
                               const QList<QPair<QString, QVariant>>& changes, const AccessContext& who,
                               QVariantList& params) const;

    // What an update by the administrator changes besides `changes`: deactivating an account
    // records that the administrator did it.
    QList<QPair<QString, QVariant>> impliedChanges(const QString& table, const QList<QPair<QString, QVariant>>& changes,
                                                   const AccessContext& who) const;

    // Columns of an own profile that its owner may not change.
    static QStringList fixedProfileColumns();

    // The columns of a storage object that bucket rules may name.
    static QHash<QString, QVariant> objectColumns(const QString& key, const QString& owner);

private:
    QByteArray conditionAt(const QString& target, AccessOp op, const RowRef& row, const AccessContext& who,
                           QVariantList& params, int& aliases) const;
    QByteArray whoCondition(const AccessWho& w, AccessOp op, const RowRef& row, const AccessContext& who,
                            QVariantList& params, int& aliases) const;
    // Rows whose parent (through the child holder `w`) meets `parentCondition`.
    QByteArray parentsCondition(
        const AccessWho& w, const RowRef& row, QVariantList& params, int& aliases,
        const std::function<QByteArray(const QString& table, const RowRef& parent)>& parentCondition) const;
    // Who may set `column` of the row: its "set" holder (AccessRule::columnSetter), else the update.
    QByteArray setterCondition(const QString& table, const QString& column, const RowRef& row, const AccessContext& who,
                               QVariantList& params, int& aliases) const;
    QByteArray profileCondition(AccessOp op, const RowRef& row, const AccessContext& who, QVariantList& params) const;
    void check(const DeclaredRule& declared, const AccessRule& rule) const;
    void checkAcyclic(const QString& target, QStringList path) const;

    const Schema& schema_;
    QHash<QString, AccessRule> rules_;
};

} // namespace veltaro::embedded
