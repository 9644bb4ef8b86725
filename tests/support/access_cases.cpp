/*
 * Works out, for each table and bucket with an access rule, a list of steps in which seven actors
 * insert, read, update and delete, and whether each step should be allowed. A Generator builds
 * rows for site A and site B, stores needed parents as setup steps, and remembers rows by key so
 * that a child can be judged through its parent. Verdicts come from the expected rights where the
 * actor has a role towards the row's site, and otherwise from a model of the policy's own rules.
 * The steps form one sequence: later ones rely on rows that earlier ones stored, changed or left
 * in place. AccessRows offers the same rows and model verdicts one at a time to other tests.
 */
#include "support/access_cases.h"

#include "support/expected_rights.h"

#include <QDate>
#include <QJsonArray>
#include <QUuid>

#include <functional>
#include <utility>

namespace veltaro::test {

using namespace embedded;

// These words go into the description of a step. The switch has no default, so a compiler that
// checks enum switches can point here when an actor is added.
QString actorName(Actor actor)
{
    switch (actor) {
    case Actor::Admin: return "the administrator";
    case Actor::ManagerA: return "site A's manager";
    case Actor::ManagerB: return "site B's manager";
    case Actor::WorkerA: return "site A's worker";
    case Actor::InactiveA: return "a deactivated account of site A";
    case Actor::Anon: return "the anon key";
    case Actor::LoneWorker: return "a worker with no site";
    }
    return {};
}

namespace {

enum class Side { A, B };

QString sideName(Side side) { return side == Side::A ? "A" : "B"; }

// What the model knows of an actor. An empty site means it belongs to none and an empty uid means
// nobody is signed in, so a default Facts describes the anon key.
struct Facts {
    bool signedIn = false;
    bool active = false;
    bool admin = false;
    bool manager = false;
    QString site;
    QString uid;
};

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Collects steps in steps_ and rows in known_ while it plays. A row has to be in known_ before a
// child of it is judged, because an unknown parent counts as a refusal.
class Generator {
public:
    Generator(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
        : schema_(schema), policy_(policy), cast_(cast)
    {
        // The flags stand in the order signed in, active, admin, manager, followed by the site and
        // the uid.
        facts_[Actor::Admin] = Facts{true, true, true, false, {}, cast.users.value(Actor::Admin)};
        facts_[Actor::ManagerA] = Facts{true, true, false, true, cast.siteA, cast.users.value(Actor::ManagerA)};
        facts_[Actor::ManagerB] = Facts{true, true, false, true, cast.siteB, cast.users.value(Actor::ManagerB)};
        facts_[Actor::WorkerA] = Facts{true, true, false, false, cast.siteA, cast.users.value(Actor::WorkerA)};
        // Has a manager's flag and site A, so a refusal of this actor comes from the missing
        // `active` alone.
        facts_[Actor::InactiveA] = Facts{true, false, false, true, cast.siteA, cast.users.value(Actor::InactiveA)};
        facts_[Actor::Anon] = Facts{};
        facts_[Actor::LoneWorker] = Facts{true, true, false, false, {}, cast.users.value(Actor::LoneWorker)};
        for (Actor actor :
             {Actor::Admin, Actor::ManagerA, Actor::ManagerB, Actor::WorkerA, Actor::InactiveA, Actor::LoneWorker}) {
            const char* role = actor == Actor::Admin                                   ? "admin"
                               : actor == Actor::WorkerA || actor == Actor::LoneWorker ? "worker"
                                                                                       : "site_manager";
            const QString site = facts_[actor].site;
            // The cast's profiles and sites are remembered without a setup step, so whoever plays
            // the steps must have these records in place already. A worker without a site gets a
            // null site_id, not an empty string.
            remember("profiles", QJsonObject{{"id", facts_[actor].uid},
                                             {"role", role},
                                             {"site_id", site.isEmpty() ? QJsonValue() : QJsonValue(site)}});
        }
        remember("sites", QJsonObject{{"id", cast.siteA}});
        remember("sites", QJsonObject{{"id", cast.siteB}});
    }

    // Anchors are played last because their delete cases work on the cast's own profiles and
    // sites, which the rows of other tables refer to. Buckets come before them for the same
    // reason: their folders hold site ids and stored parents.
    QList<AccessStep> run()
    {
        QStringList order;
        QStringList anchors;
        for (const Table& table : schema_.tables()) {
            // Tables without a rule are left out, which also keeps ruleOf() from dereferencing
            // null.
            if (!policy_.rule(table.name))
                continue;
            (isAnchor(table) ? anchors : order) << table.name;
        }
        std::sort(anchors.begin(), anchors.end(), [](const QString& a, const QString& b) {
            return (a == "profiles") > (b == "profiles"); // profiles before sites
        });
        for (const QString& name : order)
            playTable(*schema_.table(name));
        for (const Bucket& bucket : schema_.buckets()) {
            if (policy_.rule(bucketTarget(bucket.id)))
                playBucket(bucket.id);
        }
        for (const QString& name : anchors)
            playTable(*schema_.table(name));
        return steps_;
    }

    // What AccessRows lends to other tables of cases.
    QJsonObject newRow(const QString& table, bool siteB)
    {
        // Parents that the row needs are added to steps_ as setup steps, where they wait for
        // takeSteps(). The row itself is neither stored nor remembered.
        return build(*schema_.table(table), siteB ? Side::B : Side::A);
    }
    QJsonObject inNameOf(const QString& table, const QJsonObject& row, Actor actor) const
    {
        return ownedBy(*schema_.table(table), row, actor);
    }
    QJsonValue sampleOf(const Column& column) { return sample(column); }
    bool may(Actor actor, AccessOp op, const QString& table, const QJsonObject& row) const
    {
        return allowed(actor, op, table, row);
    }
    bool maySetColumn(Actor actor, const QString& table, const QString& column, const QJsonObject& row) const
    {
        return maySet(actor, table, column, row);
    }
    // The exchange empties the list, so each setup step is handed out once.
    QList<AccessStep> takeSteps() { return std::exchange(steps_, {}); }

private:
    // Dereferences without a check, so the table must have a rule. This also goes for parent
    // tables, which build() and store() reach through child holders and foreign keys.
    const AccessRule& ruleOf(const QString& table) const { return *policy_.rule(table); }

    // Rows are known by the first primary key column alone. A table without a primary key gives an
    // empty name.
    static QString keyOf(const Table& table) { return table.primaryKey.value(0); }

    // A table whose rows of A and B are the cast's own records (its key is the owner).
    bool isAnchor(const Table& table) const
    {
        const AccessRule& rule = ruleOf(table.name);
        if (rule.ownProfile)
            return true;
        // A site holder on the key column means that the row's key is itself a site id.
        for (const AccessWho& who : rule.who) {
            if (who.isSiteKind() && who.column == keyOf(table))
                return true;
        }
        return false;
    }

    // All tables share one map, keyed by the row's id, and a second call with the same id replaces
    // the values. A table that the schema lacks is passed over silently.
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
        // A const QHash returns this by value, and the const reference keeps the temporary alive
        // to the end of the method.
        const Facts& f = facts_[actor];
        const AccessRule* rule = policy_.rule(table);
        if (!f.signedIn || !rule)
            return false;
        // Stands before the administrator's shortcut, so even the administrator cannot insert a
        // row that names someone else as its author. The forged rows in playTable() rest on this.
        if (op == AccessOp::Insert && !rule->authorColumn.isEmpty()
            && row.value(rule->authorColumn).toString() != f.uid)
            return false;
        if (f.admin)
            return true;
        // A profile can be neither inserted nor deleted here except by the administrator. Its
        // owner may read it even when deactivated, but updating needs an active account: InactiveA
        // reads its own profile and is refused when it changes it. A manager reaches only the
        // workers of its own site.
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
        // For a child, any operation except reading asks whether the actor may update the parent,
        // so deleting a child needs the parent's update right and not its delete right.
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
        // With a setter the answer covers that holder only and not the update rule, so a caller
        // who wants the full verdict has to ask allowed() as well.
        const AccessWho* setter = policy_.rule(table) ? policy_.rule(table)->columnSetter(column) : nullptr;
        if (!setter)
            return allowed(actor, AccessOp::Update, table, row);
        if (f.admin)
            return f.signedIn;
        // The parent is asked about the same column. If it has no setter of its own, the call
        // above falls back to the parent's update rule.
        return f.active
               && holds(actor, *setter, AccessOp::Update, row,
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
        // Both callers have already answered for the administrator, so whoever gets this far is
        // not one.
        case AccessWho::Kind::Admin: return false;
        case AccessWho::Kind::Anyone: return true;
        case AccessWho::Kind::AnySite: return !f.site.isEmpty();
        case AccessWho::Kind::AnySiteManager: return f.manager && !f.site.isEmpty();
        case AccessWho::Kind::Either:
            return std::any_of(who.options.begin(), who.options.end(), [&](const AccessWho& option) {
                return holds(actor, option, parentOp, row, parentAllows);
            });
        // The check for an empty site is needed because a missing column also reads as an empty
        // string. Without it LoneWorker would match a row that has no site.
        case AccessWho::Kind::Site: return !f.site.isEmpty() && row.value(who.column).toString() == f.site;
        case AccessWho::Kind::SiteManager:
            return f.manager && !f.site.isEmpty() && row.value(who.column).toString() == f.site;
        case AccessWho::Kind::Owner: return row.value(who.column).toString() == f.uid;
        // A column absent from the row is undefined rather than null. Both count as shared.
        case AccessWho::Kind::SharedOrOwner:
            return row.value(who.column).isNull() || row.value(who.column).isUndefined()
                   || row.value(who.column).toString() == f.uid;
        case AccessWho::Kind::Child: break;
        }
        // Only Child gets here. A parent that was never remembered gives a refusal, whatever the
        // rule says.
        const auto parent = known_.constFind(row.value(who.column).toString());
        if (parent == known_.constEnd())
            return false;
        const QString kind = row.value(who.kindColumn).toString();
        // With a kind column, the kind in the row must belong to the very table in which the
        // parent was found. Without one, being in any of the listed tables is enough.
        const bool pointsThere = std::any_of(who.parents.begin(), who.parents.end(), [&](const AccessParent& p) {
            return p.table == parent->first && (who.kindColumn.isEmpty() || p.kind == kind);
        });
        return pointsThere && parentAllows(parent->first, parent->second, parentOp);
    }

    // The counter moves on with each call, so numbers, dates and texts differ from one sample to
    // the next. With n = 5 a date is 2025-01-06 and a text is "값-5-" and eight characters of a new
    // id. Booleans are false and JSON is an empty object each time.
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
        // Ends the recursion where tables refer to each other in a circle. Each stored parent adds
        // one to the depth.
        if (depth > 8)
            throw std::runtime_error(("access cases: parents of " + table.name + " nest too deep").toStdString());
        // The key comes first and is never overwritten. In a table whose site holder is the key
        // column, the row therefore gets a new id and not the id of the cast's site.
        QJsonObject row{{keyOf(table), newId()}};
        for (const AccessWho* holder : holders(table.name)) {
            const AccessWho& who = *holder;
            if (who.column.isEmpty() || row.contains(who.column))
                continue;
            // The holder columns decide which side the row belongs to, so they are filled before
            // the ordinary ones, and the loop below leaves them alone.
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
            // Nullable columns and plain columns with a default are left out of the row. A
            // required foreign key needs a real parent, which is stored before this row is sent.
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
        // The anon key has no id, so it sends null here.
        if (!column.isEmpty())
            row.insert(column, facts_[actor].uid.isEmpty() ? QJsonValue() : QJsonValue(facts_[actor].uid));
        return row;
    }

    // Takes the first listed parent table that the schema has, and writes its kind next to its id,
    // since holds() accepts the parent only if the two agree.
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

    // Sites and profiles resolve to the cast's own records, which also ends the recursion. Any
    // other table gets a new parent row.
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
        // The administrator is the sender, so its id must stand in the author column. build() may
        // add the parent's own parents to steps_, and they come before this step.
        const QJsonObject row = authoredBy(table, build(table, side, depth), Actor::Admin);
        AccessStep step = stepFor(AccessStep::Kind::Setup, Actor::Admin, table, row);
        step.row = row;
        step.what =
            table.name + ": the administrator stores a row of site " + sideName(side) + " that other cases need";
        steps_ << step;
        remember(table.name, row);
        return row.value(keyOf(table)).toString();
    }

    // Fills in only what identifies the step. The verdict, the values and the description are left
    // to the caller.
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

    // The rule's holders, those joined by "or" one by one.
    QList<const AccessWho*> holders(const QString& target) const
    {
        QList<const AccessWho*> out;
        for (const AccessWho& who : ruleOf(target).who)
            out << who.each();
        return out;
    }

    // The role `actor` plays towards a row of `side`.
    static std::optional<Role> roleOf(Actor actor, Side side)
    {
        switch (actor) {
        case Actor::Admin: return Role::Admin;
        case Actor::ManagerA: return side == Side::A ? Role::Manager : Role::OtherManager;
        case Actor::ManagerB: return side == Side::B ? Role::Manager : Role::OtherManager;
        // There is no role for this worker towards site B, so expected() uses the model for such a
        // row.
        case Actor::WorkerA: return side == Side::A ? std::optional(Role::Worker) : std::nullopt;
        case Actor::LoneWorker: return Role::LoneWorker;
        case Actor::InactiveA: return Role::Deactivated;
        case Actor::Anon: return Role::Anon;
        }
        return std::nullopt;
    }

    // Whether the row is the actor's own: its profile, a row naming it in an owner or
    // author column, or a row whose parent is its own. A row whose owner column is empty is
    // shared, which counts for reading.
    bool owns(Actor actor, const QString& target, const QJsonObject& row, AccessOp op, int depth = 0) const
    {
        const QString uid = facts_[actor].uid;
        const AccessRule& rule = ruleOf(target);
        // An empty uid would equal a missing owner column, which also reads as an empty string.
        // The depth limit answers false here, where build() throws.
        if (uid.isEmpty() || depth > 8)
            return false;
        if (rule.ownProfile)
            return row.value("id").toString() == uid;
        if (!rule.authorColumn.isEmpty() && row.value(rule.authorColumn).toString() == uid)
            return true;
        for (const AccessWho* who : holders(target)) {
            if (who->kind == AccessWho::Kind::Owner || who->kind == AccessWho::Kind::SharedOrOwner) {
                const QJsonValue owner = row.value(who->column);
                if (owner.toString() == uid
                    || (op == AccessOp::Read && who->kind == AccessWho::Kind::SharedOrOwner
                        && (owner.isNull() || owner.isUndefined())))
                    return true;
            }
            // Ownership passes down from parent to child through any number of levels within the
            // limit, always for the same operation.
            if (who->kind == AccessWho::Kind::Child) {
                const auto parent = known_.constFind(row.value(who->column).toString());
                if (parent != known_.constEnd() && owns(actor, parent->first, parent->second, op, depth + 1))
                    return true;
            }
        }
        return false;
    }

    // What the expected rights give; the rule's own model where they name no role (steps
    // of one rule's special forms).
    bool expected(Actor actor, AccessOp op, const QString& target, const QJsonObject& row,
                  std::optional<Side> side) const
    {
        const ExpectedRights* rights = expectedRightsOf(target);
        const std::optional<Role> role = side ? roleOf(actor, *side) : std::nullopt;
        // Callers pass no side for forged and shared rows, which forces the model. With a role,
        // the row's values count only through owns().
        if (!rights || !role)
            return allowed(actor, op, target, row);
        return rights->allows(*role, op, owns(actor, target, row, op));
    }

    // Appends exactly one step, so callers can read its verdict from steps_.last(). It does not
    // remember the row. That is left to the caller, who knows whether the row was stored in the
    // end.
    void add(AccessStep::Kind kind, Actor actor, const Table& table, const QJsonObject& row, const QString& whose,
             std::optional<Side> side)
    {
        static const QHash<AccessStep::Kind, QString> verbs{{AccessStep::Kind::Insert, "inserts"},
                                                            {AccessStep::Kind::Read, "reads"},
                                                            {AccessStep::Kind::Update, "updates"},
                                                            {AccessStep::Kind::Delete, "deletes"}};
        AccessStep step = stepFor(kind, actor, table, row);
        step.allowed = expected(actor, opOf(kind), table.name, row, side);
        if (kind == AccessStep::Kind::Insert)
            step.row = row;
        // The new value is drawn for each step, so repeated updates of one row write different
        // texts, numbers or dates.
        if (kind == AccessStep::Kind::Update) {
            const auto [column, value] = probe(table, row);
            step.column = column;
            step.value = value;
        }
        step.what = QString("%1 (rule \"%2\"): %3 %4 %5 — expected %6")
                        .arg(table.name, schema_.declaredRule(table.name)->text, actorName(actor), verbs.value(kind),
                             whose, step.allowed ? "allowed" : "refused");
        steps_ << step;
    }

    // A setup step stores something, so it counts as an insert.
    static AccessOp opOf(AccessStep::Kind kind)
    {
        switch (kind) {
        case AccessStep::Kind::Setup:
        case AccessStep::Kind::Insert: return AccessOp::Insert;
        case AccessStep::Kind::Read: return AccessOp::Read;
        case AccessStep::Kind::Update: return AccessOp::Update;
        case AccessStep::Kind::Delete: return AccessOp::Delete;
        }
        return AccessOp::Read;
    }

    // The row as `actor` sends it in its own name: its id in the author and owner columns.
    QJsonObject ownedBy(const Table& table, QJsonObject row, Actor actor) const
    {
        row = authoredBy(table, row, actor);
        // build() put the site manager's id into the owner columns, and this replaces it with the
        // sender's.
        for (const AccessWho* who : holders(table.name)) {
            if (who->kind == AccessWho::Kind::Owner || who->kind == AccessWho::Kind::SharedOrOwner)
                row.insert(who->column, facts_[actor].uid.isEmpty() ? QJsonValue() : QJsonValue(facts_[actor].uid));
        }
        return row;
    }

    // A column the update cases set: plain data, never a key, an owner or a fixed profile column.
    QPair<QString, QJsonValue> probe(const Table& table, const QJsonObject& row)
    {
        const AccessRule& rule = ruleOf(table.name);
        // Changing a rule column, the key or a foreign key could move the row to another holder,
        // and the verdicts of later steps would no longer fit it.
        QStringList skip = rule.columns() << keyOf(table);
        if (rule.ownProfile)
            skip << AccessPolicy::fixedProfileColumns();
        for (const ForeignKey& fk : table.foreignKeys)
            skip << fk.columns;
        // The types are tried in this order, so a text column is taken before a date, wherever
        // they stand in the table. Boolean comes last, as its sample is false each time. UUID and
        // JSON columns are not tried.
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

    // Works only for anchors, whose rows are found by the manager's profile id or the site id. An
    // unknown id gives an empty object.
    QJsonObject recordOf(Side side, const Table& table) const
    {
        const QString id = ruleOf(table.name).ownProfile ? manager(side) : site(side);
        return known_.value(id).second;
    }

    // Plays one table in a fixed order: inserts, reads, updates, deletes. Deletes come last
    // because the same two rows, one for each site, serve the cases before them.
    void playTable(const Table& table)
    {
        using K = AccessStep::Kind;
        const bool anchor = isAnchor(table);
        QJsonObject rowA = anchor ? recordOf(Side::A, table) : build(table, Side::A);
        QJsonObject rowB = anchor ? recordOf(Side::B, table) : build(table, Side::B);
        // Inserts: site A's manager into A and into B; refused rows are stored by the administrator.
        for (const auto& [side, row] : {std::pair{Side::A, &rowA}, std::pair{Side::B, &rowB}}) {
            // For an anchor the inserted row is a new one, while rowA and rowB stay the cast's
            // records. For other tables the inserted row is the one that the later cases use.
            const QJsonObject fresh = anchor ? build(table, side) : *row;
            QJsonObject sent = authoredBy(table, fresh, Actor::ManagerA);
            add(K::Insert, Actor::ManagerA, table, sent, "a new row of site " + sideName(side), side);
            // If the manager is refused, the administrator sends the same row with its own id as
            // the author, so that the row exists for the reads and updates.
            if (!steps_.last().allowed) {
                sent = authoredBy(table, fresh, Actor::Admin);
                add(K::Insert, Actor::Admin, table, sent, "a new row of site " + sideName(side), side);
            }
            // Remembers the version that was sent last, with the author it carried, as the model
            // reads the author and owner from there.
            remember(table.name, sent);
            if (!anchor)
                *row = sent;
        }
        // Workers add rows in their own name, and then read, change and delete those.
        for (Actor worker : {Actor::WorkerA, Actor::LoneWorker}) {
            const QJsonObject own = ownedBy(table, build(table, Side::A), worker);
            add(K::Insert, worker, table, own, "a new row of site A in its own name", Side::A);
            // A refused insert leaves no row, so the worker has nothing of its own to read, change
            // or delete.
            if (!steps_.last().allowed)
                continue;
            remember(table.name, own);
            for (K kind : {K::Read, K::Update, K::Delete})
                add(kind, worker, table, own, "its own row of site A", Side::A);
            // The last step is now the worker's delete. If it was refused, the row is still there
            // and the administrator removes it.
            if (!steps_.last().allowed)
                add(K::Delete, Actor::Admin, table, own, "a worker's row of site A", Side::A);
        }
        // The arguments are evaluated before add() runs, so the parents stored by build() come
        // before this insert in the list.
        add(K::Insert, Actor::Anon, table, build(table, Side::A), "a new row of site A", Side::A);
        add(K::Insert, Actor::InactiveA, table, authoredBy(table, build(table, Side::A), Actor::InactiveA),
            "a new row of site A", Side::A);
        if (!ruleOf(table.name).authorColumn.isEmpty()) {
            // The row names ManagerB as its author while two others send it. No side is passed, so
            // the model gives the verdict, and it refuses both because the author is not the
            // sender.
            const QJsonObject forged = authoredBy(table, build(table, Side::A), Actor::ManagerB);
            add(K::Insert, Actor::Admin, table, forged, "a new row of site A in site B's manager's name", std::nullopt);
            add(K::Insert, Actor::ManagerA, table, forged, "a new row of site A in site B's manager's name",
                std::nullopt);
        }

        add(K::Read, Actor::ManagerA, table, rowB, "a row of site B", Side::B);
        add(K::Read, Actor::ManagerA, table, rowA, "a row of site A", Side::A);
        add(K::Read, Actor::WorkerA, table, rowA, "a row of site A", Side::A);
        add(K::Read, Actor::LoneWorker, table, rowA, "a row of site A", Side::A);
        add(K::Read, Actor::InactiveA, table, rowA, "a row of site A", Side::A);
        add(K::Read, Actor::Anon, table, rowA, "a row of site A", Side::A);
        add(K::Read, Actor::Admin, table, rowB, "a row of site B", Side::B);

        // The remembered values are not changed by these updates. They still serve for the
        // verdicts, because probe() keeps away from the columns that the rule looks at.
        add(K::Update, Actor::ManagerA, table, rowB, "a row of site B", Side::B);
        add(K::Update, Actor::InactiveA, table, rowA, "a row of site A", Side::A);
        add(K::Update, Actor::WorkerA, table, rowA, "a row of site A", Side::A);
        add(K::Update, Actor::LoneWorker, table, rowA, "a row of site A", Side::A);
        add(K::Update, Actor::ManagerA, table, rowA, "a row of site A", Side::A);
        add(K::Update, Actor::Admin, table, rowB, "a row of site B", Side::B);
        playMoveToSiteB(table, rowA);
        playGuardedColumns(table, rowA);

        add(K::Delete, Actor::ManagerA, table, rowB, "a row of site B", Side::B);
        // An allowed delete has removed row B already, and the administrator's delete further down
        // would then find nothing.
        const bool goneB = steps_.last().allowed;
        add(K::Delete, Actor::InactiveA, table, rowA, "a row of site A", Side::A);
        add(K::Delete, Actor::LoneWorker, table, rowA, "a row of site A", Side::A);
        add(K::Delete, Actor::WorkerA, table, rowA, "a row of site A", Side::A);
        // The manager's turn comes only if the worker was refused, since otherwise the row is
        // gone.
        if (!steps_.last().allowed)
            add(K::Delete, Actor::ManagerA, table, rowA, "a row of site A", Side::A);
        if (!goneB)
            add(K::Delete, Actor::Admin, table, rowB, "a row of site B", Side::B);
        playSharedRows(table);
    }

    // The segments of an object key of `side` but the last: site segments hold the site's
    // id, child segments a stored parent of the site (and the kind that names its table).
    QStringList objectFolder(const QString& target, Side side)
    {
        QStringList segments(2, QStringLiteral("x"));
        // A column named "path" and a number gives the segment, counted from one: "path3" has
        // index 2, so the list grows from two placeholders to three segments. Other columns, such
        // as an owner's, say nothing about the folder and are ignored.
        auto put = [&](const QString& column, const QString& value) {
            if (!column.startsWith("path"))
                return;
            const int index = column.mid(4).toInt() - 1;
            while (segments.size() <= index)
                segments << QStringLiteral("x");
            segments[index] = value;
        };
        for (const AccessWho* who : holders(target)) {
            if (who->isSiteKind())
                put(who->column, site(side));
            if (who->kind != AccessWho::Kind::Child)
                continue;
            // As in attachParent(), the first parent table that exists is used. store() adds its
            // setup step, so the parent is there before any object is put into the folder.
            for (const AccessParent& parent : who->parents) {
                if (const Table* table = schema_.table(parent.table)) {
                    put(who->kindColumn, parent.kind);
                    put(who->column, store(*table, side, 1));
                    break;
                }
            }
        }
        return segments;
    }

    void addObject(AccessStep::Kind kind, Actor actor, const QString& bucket, const QString& key, const QString& whose,
                   Side side)
    {
        static const QHash<AccessStep::Kind, QString> verbs{{AccessStep::Kind::Setup, "stores"},
                                                            {AccessStep::Kind::Insert, "stores"},
                                                            {AccessStep::Kind::Read, "lists"},
                                                            {AccessStep::Kind::Update, "overwrites"},
                                                            {AccessStep::Kind::Delete, "deletes"}};
        const QString target = bucketTarget(bucket);
        QJsonObject row;
        // An object is judged like a table row whose columns are derived from its key and the
        // acting account's id.
        const QHash<QString, QVariant> columns = AccessPolicy::objectColumns(key, facts_[actor].uid);
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), QJsonValue::fromVariant(it.value()));
        AccessStep step;
        step.kind = kind;
        step.actor = actor;
        step.table = bucket;
        step.object = true;
        step.id = key;
        // Setup steps prepare the ground for others, so they are allowed without asking the
        // rights.
        step.allowed = kind == AccessStep::Kind::Setup || expected(actor, opOf(kind), target, row, side);
        step.what = QString("bucket %1 (rule \"%2\"): %3 %4 %5 — expected %6")
                        .arg(bucket, schema_.declaredRule(target)->text, actorName(actor), verbs.value(kind), whose,
                             step.allowed ? "allowed" : "refused");
        steps_ << step;
    }

    // A bucket's rule played through as a table's: objects of site A and B stored by the
    // administrator, new objects, listing, overwriting and deleting.
    void playBucket(const QString& bucket)
    {
        using K = AccessStep::Kind;
        const QString target = bucketTarget(bucket);
        // Each folder is worked out once, so all objects of a site share the same stored parents.
        const QString folderA = objectFolder(target, Side::A).join('/');
        const QString folderB = objectFolder(target, Side::B).join('/');
        // Gives a new name on each call, so an insert case does not meet an object that an earlier
        // one left behind.
        auto fresh = [](const QString& folder) { return folder + "/" + newId().left(12) + ".bin"; };
        const QString keyA = fresh(folderA), keyB = fresh(folderB);
        addObject(K::Setup, Actor::Admin, bucket, keyA, "an object of site A that other cases need", Side::A);
        addObject(K::Setup, Actor::Admin, bucket, keyB, "an object of site B that other cases need", Side::B);

        addObject(K::Insert, Actor::ManagerA, bucket, fresh(folderA), "a new object of site A", Side::A);
        addObject(K::Insert, Actor::ManagerA, bucket, fresh(folderB), "a new object of site B", Side::B);
        for (Actor actor : {Actor::WorkerA, Actor::LoneWorker, Actor::InactiveA, Actor::Anon})
            addObject(K::Insert, actor, bucket, fresh(folderA), "a new object of site A", Side::A);

        addObject(K::Read, Actor::ManagerA, bucket, keyB, "an object of site B", Side::B);
        for (Actor actor : {Actor::ManagerA, Actor::WorkerA, Actor::LoneWorker, Actor::InactiveA, Actor::Anon})
            addObject(K::Read, actor, bucket, keyA, "an object of site A", Side::A);
        addObject(K::Read, Actor::Admin, bucket, keyB, "an object of site B", Side::B);

        addObject(K::Update, Actor::ManagerA, bucket, keyB, "an object of site B", Side::B);
        for (Actor actor : {Actor::InactiveA, Actor::WorkerA, Actor::LoneWorker, Actor::ManagerA})
            addObject(K::Update, actor, bucket, keyA, "an object of site A", Side::A);
        addObject(K::Update, Actor::Admin, bucket, keyB, "an object of site B", Side::B);

        addObject(K::Delete, Actor::ManagerA, bucket, keyB, "an object of site B", Side::B);
        const bool goneB = steps_.last().allowed;
        bool goneA = false;
        // All four try the same object, the weaker accounts first. The loop ends with the first
        // delete that is allowed, because the others would have nothing left to delete.
        for (Actor actor : {Actor::InactiveA, Actor::LoneWorker, Actor::WorkerA, Actor::ManagerA}) {
            if (goneA)
                break;
            addObject(K::Delete, actor, bucket, keyA, "an object of site A", Side::A);
            goneA = steps_.last().allowed;
        }
        if (!goneB)
            addObject(K::Delete, Actor::Admin, bucket, keyB, "an object of site B", Side::B);
    }

    // A row an owner updates keeps its site: the owner (site A's manager wrote row A) moves
    // it to site B, which the new row's site refuses as it would the old.
    void playMoveToSiteB(const Table& table, const QJsonObject& rowA)
    {
        // A rule without pinned columns has no site to hold on to, so the table gets no such step.
        const QStringList pinned = ruleOf(table.name).pinnedColumns();
        if (pinned.isEmpty())
            return;
        AccessStep step = stepFor(AccessStep::Kind::Update, Actor::ManagerA, table, rowA);
        step.column = pinned.first();
        step.value = site(Side::B);
        // Set directly, without asking the rights or the model: the move has to fail even though
        // the manager may update the row otherwise.
        step.allowed = false;
        step.what =
            QString("%1 (rule \"%2\"): site A's manager moves its own row of site A to site B — expected refused")
                .arg(table.name, schema_.declaredRule(table.name)->text);
        steps_ << step;
    }

    // A guarded column ("set COLUMN: WHO") of a row of site A, set by its worker and its
    // manager: allowed where the update is and the holder may set it.
    void playGuardedColumns(const Table& table, const QJsonObject& rowA)
    {
        for (const AccessColumnSet& set : ruleOf(table.name).columnSets) {
            for (const QString& name : set.columns) {
                // Dereferenced below, so a column named in a rule's "set" has to exist in the
                // table.
                const Column* column = table.column(name);
                for (Actor actor : {Actor::WorkerA, Actor::ManagerA}) {
                    AccessStep step = stepFor(AccessStep::Kind::Update, actor, table, rowA);
                    step.column = name;
                    step.value = sample(*column);
                    const ExpectedRights* rights = expectedRightsOf(table.name);
                    // Both halves must hold. Where the expected rights let a worker update the row
                    // but list the column under managerColumns, WorkerA is refused and ManagerA is
                    // not. Without expected rights the model is asked twice, for the update rule
                    // and for the column's setter.
                    step.allowed = rights ? expected(actor, AccessOp::Update, table.name, rowA, Side::A)
                                                && (!rights->managerColumns.contains(name) || actor == Actor::ManagerA)
                                          : allowed(actor, AccessOp::Update, table.name, rowA)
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
            // Replaces the manager's id that build() put there, which makes the row nobody's own.
            shared.insert(who.column, QJsonValue());
            add(AccessStep::Kind::Insert, Actor::ManagerA, table, shared, "a new shared row", std::nullopt);
            if (!steps_.last().allowed)
                add(AccessStep::Kind::Insert, Actor::Admin, table, shared, "a new shared row", std::nullopt);
            remember(table.name, shared);
            // Site B's manager acts on a row that was built for site A, so access can come only
            // from the empty owner column and not from the site or the author.
            add(AccessStep::Kind::Read, Actor::ManagerB, table, shared, "a shared row", std::nullopt);
            add(AccessStep::Kind::Update, Actor::ManagerB, table, shared, "a shared row", std::nullopt);
            add(AccessStep::Kind::Delete, Actor::ManagerB, table, shared, "a shared row", std::nullopt);
            // One shared row for each table is enough, even if the rule has several such holders.
            return;
        }
    }

    // The schema, the policy and the cast are held by reference and must outlive the Generator,
    // and therefore any AccessRows built on them.
    const Schema& schema_;
    const AccessPolicy& policy_;
    const AccessCast& cast_;
    QHash<Actor, Facts> facts_;
    QHash<QString, QPair<QString, QJsonObject>> known_; // key -> (table, values)
    QList<AccessStep> steps_;
    // Runs on through all tables of one Generator, so samples do not start again with each table.
    int counter_ = 0;
};

} // namespace

// The Generator lives only for this call. The list is returned by value, so nothing in it depends
// on the Generator afterwards.
QList<AccessStep> accessSteps(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
{
    return Generator(schema, policy, cast).run();
}

// Compares in both directions: tables and buckets that have a rule but no expected rights, and
// expected rights whose target has no rule. An empty list means that the two agree.
QStringList targetsWithoutExpectedRights(const Schema& schema, const AccessPolicy& policy)
{
    QStringList missing;
    for (const Table& table : schema.tables()) {
        if (policy.rule(table.name) && !expectedRightsOf(table.name))
            missing << table.name;
    }
    for (const Bucket& bucket : schema.buckets()) {
        if (policy.rule(bucketTarget(bucket.id)) && !expectedRightsOf(bucketTarget(bucket.id)))
            missing << bucketTarget(bucket.id);
    }
    for (const ExpectedRights& row : expectedRights()) {
        // The added text sets these entries apart from the plain target names above, so the result
        // is meant for a message and not for looking up targets.
        if (!policy.rule(row.target))
            missing << row.target + " (expected rights of a target without a rule)";
    }
    return missing;
}

// Keeps the Generator, which is local to this file, out of the class that other files see.
struct AccessRows::Model {
    Generator generator;
};

// Nothing is played here. The Generator knows only the cast's profiles and sites until newRow()
// adds parents.
AccessRows::AccessRows(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
    : model_(std::make_unique<Model>(Model{Generator(schema, policy, cast)}))
{
}

// Defaulted here and not in the class, because unique_ptr needs the complete Model to destroy it.
AccessRows::~AccessRows() = default;

// Call takeSetup() afterwards and play its steps before sending the row, or its parents will not
// exist. As the row is not remembered, a child that points to it is refused by the model.
QJsonObject AccessRows::newRow(const QString& table, bool siteB) { return model_->generator.newRow(table, siteB); }

QJsonObject AccessRows::inNameOf(const QString& table, const QJsonObject& row, Actor actor) const
{
    return model_->generator.inNameOf(table, row, actor);
}

QJsonValue AccessRows::sampleOf(const Column& column) { return model_->generator.sampleOf(column); }

// Answers from the model of the policy's rules and does not consult the expected rights, unlike
// most verdicts in accessSteps().
bool AccessRows::allowed(Actor actor, AccessOp op, const QString& table, const QJsonObject& row) const
{
    return model_->generator.may(actor, op, table, row);
}

// For a guarded column this judges the setter alone, so a test of a whole update needs allowed()
// too.
bool AccessRows::maySet(Actor actor, const QString& table, const QString& column, const QJsonObject& row) const
{
    return model_->generator.maySetColumn(actor, table, column, row);
}

// Hands over the parents stored since the last call, in the order in which they must be played,
// and starts a new list.
QList<AccessStep> AccessRows::takeSetup() { return model_->generator.takeSteps(); }

} // namespace veltaro::test
