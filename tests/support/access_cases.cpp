#include "support/access_cases.h"

#include <QDate>
#include <QJsonArray>
#include <QUuid>

#include <functional>

namespace veltaro::test {

using namespace embedded;

QString actorName(Actor actor)
{
    switch (actor) {
    case Actor::Admin: return "the administrator";
    case Actor::ManagerA: return "site A's manager";
    case Actor::ManagerB: return "site B's manager";
    case Actor::WorkerA: return "site A's worker";
    case Actor::InactiveA: return "a deactivated account of site A";
    case Actor::Anon: return "the anon key";
    }
    return {};
}

namespace {

enum class Side { A, B };

QString sideName(Side side) { return side == Side::A ? "A" : "B"; }

struct Facts {
    bool signedIn = false;
    bool active = false;
    bool admin = false;
    bool manager = false;
    QString site;
    QString uid;
};

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class Generator {
public:
    Generator(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
        : schema_(schema), policy_(policy), cast_(cast)
    {
        facts_[Actor::Admin] = Facts{true, true, true, false, {}, cast.users.value(Actor::Admin)};
        facts_[Actor::ManagerA] = Facts{true, true, false, true, cast.siteA, cast.users.value(Actor::ManagerA)};
        facts_[Actor::ManagerB] = Facts{true, true, false, true, cast.siteB, cast.users.value(Actor::ManagerB)};
        facts_[Actor::WorkerA] = Facts{true, true, false, false, cast.siteA, cast.users.value(Actor::WorkerA)};
        facts_[Actor::InactiveA] = Facts{true, false, false, true, cast.siteA, cast.users.value(Actor::InactiveA)};
        facts_[Actor::Anon] = Facts{};
        for (Actor actor : {Actor::Admin, Actor::ManagerA, Actor::ManagerB, Actor::WorkerA, Actor::InactiveA}) {
            const char* role = actor == Actor::Admin ? "admin" : actor == Actor::WorkerA ? "worker" : "site_manager";
            const QString site = facts_[actor].site;
            remember("profiles", QJsonObject{{"id", facts_[actor].uid}, {"role", role},
                                             {"site_id", site.isEmpty() ? QJsonValue() : QJsonValue(site)}});
        }
        remember("sites", QJsonObject{{"id", cast.siteA}});
        remember("sites", QJsonObject{{"id", cast.siteB}});
    }

    QList<AccessStep> run()
    {
        QStringList order;
        QStringList anchors;
        for (const Table& table : schema_.tables()) {
            if (!policy_.rule(table.name))
                continue;
            (isAnchor(table) ? anchors : order) << table.name;
        }
        std::sort(anchors.begin(), anchors.end(), [](const QString& a, const QString& b) {
            return (a == "profiles") > (b == "profiles");  // profiles before sites
        });
        for (const QString& name : order + anchors)
            playTable(*schema_.table(name));
        return steps_;
    }

private:
    const AccessRule& ruleOf(const QString& table) const { return *policy_.rule(table); }

    static QString keyOf(const Table& table) { return table.primaryKey.value(0); }

    // A table whose rows of A and B are the cast's own records (its key is the owner).
    bool isAnchor(const Table& table) const
    {
        const AccessRule& rule = ruleOf(table.name);
        if (rule.ownProfile)
            return true;
        for (const AccessWho& who : rule.who) {
            if (who.isSiteKind() && who.column == keyOf(table))
                return true;
        }
        return false;
    }

    void remember(const QString& table, const QJsonObject& row)
    {
        const Table* t = schema_.table(table);
        if (t)
            known_.insert(row.value(keyOf(*t)).toString(), {table, row});
    }

    QString site(Side side) const { return side == Side::A ? cast_.siteA : cast_.siteB; }
    QString manager(Side side) const { return cast_.users.value(side == Side::A ? Actor::ManagerA : Actor::ManagerB); }

    // The model of the vocabulary, on the row's values.
    bool allowed(Actor actor, AccessOp op, const QString& table, const QJsonObject& row) const
    {
        const Facts& f = facts_[actor];
        const AccessRule* rule = policy_.rule(table);
        if (!f.signedIn || !rule)
            return false;
        if (op == AccessOp::Insert && !rule->authorColumn.isEmpty() && row.value(rule->authorColumn).toString() != f.uid)
            return false;
        if (f.admin)
            return true;
        if (rule->ownProfile) {
            if (op == AccessOp::Insert || op == AccessOp::Delete)
                return false;
            const bool mine = row.value("id").toString() == f.uid;
            const bool managed = f.manager && f.active && !f.site.isEmpty() && row.value("role").toString() == "worker"
                                 && row.value("site_id").toString() == f.site;
            return op == AccessOp::Read ? mine || managed : f.active && (mine || managed);
        }
        if (!f.active)
            return false;
        return holds(actor, (*rule)[op], op == AccessOp::Read ? AccessOp::Read : AccessOp::Update, row,
                     [&](const QString& parentTable, const QJsonObject& parentRow, AccessOp parentOp) {
                         return allowed(actor, parentOp, parentTable, parentRow);
                     });
    }

    // Whether `actor` may give `column` of the row a value: its "set" holder, a child's
    // through the parent's same column, else the update rule.
    bool maySet(Actor actor, const QString& table, const QString& column, const QJsonObject& row) const
    {
        const Facts& f = facts_[actor];
        const AccessWho* setter = policy_.rule(table) ? policy_.rule(table)->columnSetter(column) : nullptr;
        if (!setter)
            return allowed(actor, AccessOp::Update, table, row);
        if (f.admin)
            return f.signedIn;
        return f.active && holds(actor, *setter, AccessOp::Update, row,
                                 [&](const QString& parentTable, const QJsonObject& parentRow, AccessOp) {
                                     return maySet(actor, parentTable, column, parentRow);
                                 });
    }

    // The holder `who` on the row, a child's parent judged by `parentAllows`.
    bool holds(Actor actor, const AccessWho& who, AccessOp parentOp, const QJsonObject& row,
               const std::function<bool(const QString&, const QJsonObject&, AccessOp)>& parentAllows) const
    {
        const Facts& f = facts_[actor];
        switch (who.kind) {
        case AccessWho::Kind::Admin: return false;
        case AccessWho::Kind::Anyone: return true;
        case AccessWho::Kind::Site: return !f.site.isEmpty() && row.value(who.column).toString() == f.site;
        case AccessWho::Kind::SiteManager:
            return f.manager && !f.site.isEmpty() && row.value(who.column).toString() == f.site;
        case AccessWho::Kind::Owner: return row.value(who.column).toString() == f.uid;
        case AccessWho::Kind::SharedOrOwner:
            return row.value(who.column).isNull() || row.value(who.column).isUndefined()
                   || row.value(who.column).toString() == f.uid;
        case AccessWho::Kind::Child: break;
        }
        const auto parent = known_.constFind(row.value(who.column).toString());
        if (parent == known_.constEnd())
            return false;
        const QString kind = row.value(who.kindColumn).toString();
        const bool pointsThere = std::any_of(who.parents.begin(), who.parents.end(), [&](const AccessParent& p) {
            return p.table == parent->first && (who.kindColumn.isEmpty() || p.kind == kind);
        });
        return pointsThere && parentAllows(parent->first, parent->second, parentOp);
    }

    QJsonValue sample(const Column& column)
    {
        const int n = ++counter_;
        switch (column.type) {
        case ColumnType::Integer:
        case ColumnType::BigInt:
        case ColumnType::Numeric: return n;
        case ColumnType::Boolean: return false;
        case ColumnType::Date: return QDate(2025, 1, 1).addDays(n).toString(Qt::ISODate);
        case ColumnType::Timestamptz: return QDate(2025, 1, 1).addDays(n).toString(Qt::ISODate) + "T09:00:00+00:00";
        case ColumnType::Jsonb: return QJsonObject{};
        case ColumnType::Uuid: return newId();
        case ColumnType::Text: return QString("값-%1-%2").arg(n).arg(newId().left(8));
        }
        return QJsonValue();
    }

    // A new row of `table` that belongs to side; parents it needs are stored first.
    QJsonObject build(const Table& table, Side side, int depth = 0)
    {
        if (depth > 8)
            throw std::runtime_error(("access cases: parents of " + table.name + " nest too deep").toStdString());
        QJsonObject row{{keyOf(table), newId()}};
        const AccessRule& rule = ruleOf(table.name);
        for (const AccessWho& who : rule.who) {
            if (who.column.isEmpty() || row.contains(who.column))
                continue;
            if (who.isSiteKind())
                row.insert(who.column, site(side));
            else if (who.kind == AccessWho::Kind::Owner || who.kind == AccessWho::Kind::SharedOrOwner)
                row.insert(who.column, manager(side));
            else if (who.kind == AccessWho::Kind::Child)
                attachParent(row, who, side, depth);
        }
        for (const Column& c : table.columns) {
            if (row.contains(c.name))
                continue;
            const ForeignKey* fk = nullptr;
            for (const ForeignKey& key : table.foreignKeys) {
                if (key.columns == QStringList{c.name})
                    fk = &key;
            }
            if (fk && c.notNull)
                row.insert(c.name, reference(*fk, side, depth));
            else if (c.notNull && c.defaultValue.kind == ColumnDefault::Kind::None && !fk)
                row.insert(c.name, sample(c));
        }
        return row;
    }

    // The row as `actor` sends it: a table with an author column carries the sender's id there.
    QJsonObject authoredBy(const Table& table, QJsonObject row, Actor actor) const
    {
        const QString column = ruleOf(table.name).authorColumn;
        if (!column.isEmpty())
            row.insert(column, facts_[actor].uid.isEmpty() ? QJsonValue() : QJsonValue(facts_[actor].uid));
        return row;
    }

    void attachParent(QJsonObject& row, const AccessWho& who, Side side, int depth)
    {
        for (const AccessParent& parent : who.parents) {
            const Table* table = schema_.table(parent.table);
            if (!table)
                continue;
            if (!who.kindColumn.isEmpty())
                row.insert(who.kindColumn, parent.kind);
            row.insert(who.column, store(*table, side, depth + 1));
            return;
        }
        throw std::runtime_error("access cases: no parent table of " + who.text().toStdString() + " exists");
    }

    QJsonValue reference(const ForeignKey& fk, Side side, int depth)
    {
        if (fk.refTable == "sites")
            return site(side);
        if (fk.refTable == "profiles")
            return manager(side);
        return store(*schema_.table(fk.refTable), side, depth + 1);
    }

    // Stores a row through the administrator and answers its key.
    QString store(const Table& table, Side side, int depth)
    {
        const QJsonObject row = authoredBy(table, build(table, side, depth), Actor::Admin);
        AccessStep step = stepFor(AccessStep::Kind::Setup, Actor::Admin, table, row);
        step.row = row;
        step.what = table.name + ": the administrator stores a row of site " + sideName(side) + " that other cases need";
        steps_ << step;
        remember(table.name, row);
        return row.value(keyOf(table)).toString();
    }

    AccessStep stepFor(AccessStep::Kind kind, Actor actor, const Table& table, const QJsonObject& row) const
    {
        AccessStep step;
        step.kind = kind;
        step.actor = actor;
        step.table = table.name;
        step.key = keyOf(table);
        step.id = row.value(step.key).toString();
        return step;
    }

    void add(AccessStep::Kind kind, Actor actor, const Table& table, const QJsonObject& row, const QString& whose)
    {
        static const QHash<AccessStep::Kind, QString> verbs{{AccessStep::Kind::Insert, "inserts"},
                                                            {AccessStep::Kind::Read, "reads"},
                                                            {AccessStep::Kind::Update, "updates"},
                                                            {AccessStep::Kind::Delete, "deletes"}};
        static const QHash<AccessStep::Kind, AccessOp> ops{{AccessStep::Kind::Insert, AccessOp::Insert},
                                                           {AccessStep::Kind::Read, AccessOp::Read},
                                                           {AccessStep::Kind::Update, AccessOp::Update},
                                                           {AccessStep::Kind::Delete, AccessOp::Delete}};
        AccessStep step = stepFor(kind, actor, table, row);
        step.allowed = allowed(actor, ops.value(kind), table.name, row);
        if (kind == AccessStep::Kind::Insert)
            step.row = row;
        if (kind == AccessStep::Kind::Update) {
            const auto [column, value] = probe(table, row);
            step.column = column;
            step.value = value;
        }
        step.what = QString("%1 (rule \"%2\"): %3 %4 %5 — expected %6")
                        .arg(table.name, schema_.declaredRule(table.name)->text, actorName(actor), verbs.value(kind), whose,
                             step.allowed ? "allowed" : "refused");
        steps_ << step;
    }

    // A column the update cases set: plain data, never a key, an owner or a fixed profile column.
    QPair<QString, QJsonValue> probe(const Table& table, const QJsonObject& row)
    {
        const AccessRule& rule = ruleOf(table.name);
        QStringList skip = rule.columns() << keyOf(table);
        if (rule.ownProfile)
            skip << AccessPolicy::fixedProfileColumns();
        for (const ForeignKey& fk : table.foreignKeys)
            skip << fk.columns;
        for (ColumnType wanted : {ColumnType::Text, ColumnType::Numeric, ColumnType::Integer, ColumnType::Date,
                                  ColumnType::Timestamptz, ColumnType::Boolean}) {
            for (const Column& c : table.columns) {
                if (c.type == wanted && !skip.contains(c.name))
                    return {c.name, sample(c)};
            }
        }
        // Nothing else to set: write an owner column with the value it has.
        const QString column = rule.columns().value(0, keyOf(table));
        return {column, row.value(column)};
    }

    QJsonObject recordOf(Side side, const Table& table) const
    {
        const QString id = ruleOf(table.name).ownProfile ? manager(side) : site(side);
        return known_.value(id).second;
    }

    void playTable(const Table& table)
    {
        const bool anchor = isAnchor(table);
        QJsonObject rowA = anchor ? recordOf(Side::A, table) : build(table, Side::A);
        QJsonObject rowB = anchor ? recordOf(Side::B, table) : build(table, Side::B);
        // Inserts: site A's manager into A and into B; refused rows are stored by the administrator.
        for (const auto& [side, row] : {std::pair{Side::A, &rowA}, std::pair{Side::B, &rowB}}) {
            const QJsonObject fresh = anchor ? build(table, side) : *row;
            QJsonObject sent = authoredBy(table, fresh, Actor::ManagerA);
            add(AccessStep::Kind::Insert, Actor::ManagerA, table, sent, "a new row of site " + sideName(side));
            if (!steps_.last().allowed) {
                sent = authoredBy(table, fresh, Actor::Admin);
                add(AccessStep::Kind::Insert, Actor::Admin, table, sent, "a new row of site " + sideName(side));
            }
            remember(table.name, sent);
            if (!anchor)
                *row = sent;
        }
        add(AccessStep::Kind::Insert, Actor::WorkerA, table, authoredBy(table, build(table, Side::A), Actor::WorkerA),
            "a new row of site A");
        add(AccessStep::Kind::Insert, Actor::Anon, table, build(table, Side::A), "a new row of site A");
        add(AccessStep::Kind::Insert, Actor::InactiveA, table, authoredBy(table, build(table, Side::A), Actor::InactiveA),
            "a new row of site A");
        if (!ruleOf(table.name).authorColumn.isEmpty()) {
            const QJsonObject forged = authoredBy(table, build(table, Side::A), Actor::ManagerB);
            add(AccessStep::Kind::Insert, Actor::Admin, table, forged, "a new row of site A in site B's manager's name");
            add(AccessStep::Kind::Insert, Actor::ManagerA, table, forged, "a new row of site A in site B's manager's name");
        }

        add(AccessStep::Kind::Read, Actor::ManagerA, table, rowB, "a row of site B");
        add(AccessStep::Kind::Read, Actor::ManagerA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Read, Actor::WorkerA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Read, Actor::InactiveA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Read, Actor::Anon, table, rowA, "a row of site A");
        add(AccessStep::Kind::Read, Actor::Admin, table, rowB, "a row of site B");

        add(AccessStep::Kind::Update, Actor::ManagerA, table, rowB, "a row of site B");
        add(AccessStep::Kind::Update, Actor::InactiveA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Update, Actor::WorkerA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Update, Actor::ManagerA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Update, Actor::Admin, table, rowB, "a row of site B");
        playMoveToSiteB(table, rowA);
        playGuardedColumns(table, rowA);

        add(AccessStep::Kind::Delete, Actor::ManagerA, table, rowB, "a row of site B");
        const bool goneB = steps_.last().allowed;
        add(AccessStep::Kind::Delete, Actor::InactiveA, table, rowA, "a row of site A");
        add(AccessStep::Kind::Delete, Actor::WorkerA, table, rowA, "a row of site A");
        if (!steps_.last().allowed)
            add(AccessStep::Kind::Delete, Actor::ManagerA, table, rowA, "a row of site A");
        if (!goneB)
            add(AccessStep::Kind::Delete, Actor::Admin, table, rowB, "a row of site B");
        playSharedRows(table);
    }

    // A row an owner updates keeps its site: the owner (site A's manager wrote row A) moves
    // it to site B, which the new row's site refuses as it would the old.
    void playMoveToSiteB(const Table& table, const QJsonObject& rowA)
    {
        const QStringList pinned = ruleOf(table.name).pinnedColumns();
        if (pinned.isEmpty())
            return;
        AccessStep step = stepFor(AccessStep::Kind::Update, Actor::ManagerA, table, rowA);
        step.column = pinned.first();
        step.value = site(Side::B);
        step.allowed = false;
        step.what = QString("%1 (rule \"%2\"): site A's manager moves its own row of site A to site B — expected refused")
                        .arg(table.name, schema_.declaredRule(table.name)->text);
        steps_ << step;
    }

    // A guarded column ("set COLUMN: WHO") of a row of site A, set by its worker and its
    // manager: allowed where the update is and the holder may set it.
    void playGuardedColumns(const Table& table, const QJsonObject& rowA)
    {
        for (const AccessColumnSet& set : ruleOf(table.name).columnSets) {
            for (const QString& name : set.columns) {
                const Column* column = table.column(name);
                for (Actor actor : {Actor::WorkerA, Actor::ManagerA}) {
                    AccessStep step = stepFor(AccessStep::Kind::Update, actor, table, rowA);
                    step.column = name;
                    step.value = sample(*column);
                    step.allowed = allowed(actor, AccessOp::Update, table.name, rowA)
                                   && maySet(actor, table.name, name, rowA);
                    step.what = QString("%1 (rule \"%2\"): %3 sets %4 of a row of site A — expected %5")
                                    .arg(table.name, schema_.declaredRule(table.name)->text, actorName(actor), name,
                                         step.allowed ? "allowed" : "refused");
                    steps_ << step;
                }
            }
        }
    }

    // Rows whose owner column is null are everybody's under "shared or owner": a site
    // manager's insert, read, update and delete of such a row follow the rule's model.
    void playSharedRows(const Table& table)
    {
        for (const AccessWho& who : ruleOf(table.name).who) {
            if (who.kind != AccessWho::Kind::SharedOrOwner)
                continue;
            QJsonObject shared = build(table, Side::A);
            shared.insert(who.column, QJsonValue());
            add(AccessStep::Kind::Insert, Actor::ManagerA, table, shared, "a new shared row");
            if (!steps_.last().allowed)
                add(AccessStep::Kind::Insert, Actor::Admin, table, shared, "a new shared row");
            remember(table.name, shared);
            add(AccessStep::Kind::Read, Actor::ManagerB, table, shared, "a shared row");
            add(AccessStep::Kind::Update, Actor::ManagerB, table, shared, "a shared row");
            add(AccessStep::Kind::Delete, Actor::ManagerB, table, shared, "a shared row");
            return;
        }
    }

    const Schema& schema_;
    const AccessPolicy& policy_;
    const AccessCast& cast_;
    QHash<Actor, Facts> facts_;
    QHash<QString, QPair<QString, QJsonObject>> known_;  // key -> (table, values)
    QList<AccessStep> steps_;
    int counter_ = 0;
};

} // namespace

QList<AccessStep> accessSteps(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
{
    return Generator(schema, policy, cast).run();
}

namespace {

// A key of `bucket` whose site segments hold `site` and whose kind segments name the first
// kind; every other segment is plain.
QString objectKey(const AccessRule& rule, const QString& site)
{
    QStringList segments(3, QStringLiteral("x"));
    auto put = [&](const QString& column, const QString& value) {
        if (!column.startsWith("path"))
            return;
        const int index = column.mid(4).toInt() - 1;
        while (segments.size() <= index + 1)
            segments << QStringLiteral("x");
        segments[index] = value;
    };
    for (const AccessWho& who : rule.who) {
        if (who.isSiteKind())
            put(who.column, site);
        if (who.kind == AccessWho::Kind::Child && !who.parents.isEmpty()) {
            put(who.kindColumn, who.parents.first().kind);
            put(who.column, newId());
        }
    }
    segments.last() = newId().left(8) + ".bin";
    return segments.join('/');
}

} // namespace

QList<AccessListing> accessListings(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
{
    QList<AccessListing> listings;
    for (const Bucket& bucket : schema.buckets()) {
        const AccessRule* rule = policy.rule(bucketTarget(bucket.id));
        if (!rule)
            continue;
        const AccessWho& read = (*rule)[AccessOp::Read];
        for (const auto& [side, site] : {std::pair{QString("A"), cast.siteA}, std::pair{QString("B"), cast.siteB}}) {
            const QString key = objectKey(*rule, site);
            for (Actor actor : {Actor::WorkerA, Actor::ManagerA, Actor::ManagerB}) {
                const QString own = actor == Actor::ManagerB ? cast.siteB : cast.siteA;
                // Children's parents are never stored here: only the administrator reads them.
                const bool allowed = read.kind == AccessWho::Kind::Anyone
                                     || (read.kind == AccessWho::Kind::Site && site == own)
                                     || (read.kind == AccessWho::Kind::SiteManager && site == own && actor != Actor::WorkerA);
                listings << AccessListing{bucket.id, key, actor, allowed,
                                          QString("bucket %1 (rule \"%2\"): %3 lists an object of site %4 — expected %5")
                                              .arg(bucket.id, schema.declaredRule(bucketTarget(bucket.id))->text,
                                                   actorName(actor), side, allowed ? "allowed" : "refused")};
            }
        }
    }
    return listings;
}

} // namespace veltaro::test
