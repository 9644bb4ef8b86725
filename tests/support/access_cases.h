#pragma once

#include "platform/embedded/access_policy.h"
#include "platform/embedded/schema.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <memory>

namespace veltaro::test {

// Who plays the access cases. Manager A and worker A belong to site A, manager B to site B;
// inactive A is a deactivated site manager of site A; the lone worker belongs to no site (a
// self sign-up).
enum class Actor { Admin, ManagerA, ManagerB, WorkerA, InactiveA, Anon, LoneWorker };

QString actorName(Actor actor);

// The sites and accounts every transport creates before the cases run.
struct AccessCast {
    QString siteA;
    QString siteB;
    QHash<Actor, QString> users; // user ids; none for Anon
};

// One request of the cases, with the outcome the declared rule promises.
struct AccessStep {
    enum class Kind {
        Setup,  // the administrator stores a row the cases need; must succeed
        Insert, // allowed: the row is stored; otherwise refused with 42501
        Read,   // allowed: the row is seen; otherwise not
        Update, // allowed: exactly the row is updated; otherwise nothing is
        Delete, // allowed: exactly the row is deleted; otherwise nothing is
    };
    Kind kind = Kind::Setup;
    Actor actor = Actor::Admin;
    QString table;       // the table, or the bucket of an object step
    bool object = false; // a stored object: Read lists the bucket's keys, Update overwrites
    QString key;         // the table's key column
    QString id;          // the row's key, or the object's key
    QJsonObject row;     // Setup, Insert: the values sent
    QString column;      // Update: the column set
    QJsonValue value;    // Update: its new value
    bool allowed = true;
    QString what; // for failure messages: table, actor, operation, whose row
};

// Plays every declared table's and bucket's rule through for the cast: as manager A against
// rows of site B and of site A, as worker A and the lone worker against rows of site A (and
// against their own rows), as the deactivated account, the anon key and the administrator;
// and, where an owner updates a row, the owner moving it to site B.
// Each row is built from the schema (parents first, owners and sites filled in); the
// expected outcome of each role's read, insert, update and delete comes from the expected
// rights (support/expected_rights.h), written apart from the rules, so a rule declared wider
// or narrower than the program needs fails. Tables that other rows hang on (profiles, then
// sites) come last, because the administrator's deletes take them away.
QList<AccessStep> accessSteps(const embedded::Schema& schema, const embedded::AccessPolicy& policy,
                              const AccessCast& cast);

// The rows and the rules' model of the access cases, for other tables of cases
// (write_path_cases.h): rows built from the schema, their parents stored first by setup
// steps, and what the declared rules let an actor do.
class AccessRows {
public:
    AccessRows(const embedded::Schema& schema, const embedded::AccessPolicy& policy, const AccessCast& cast);
    ~AccessRows();

    // A new row of `table` of site A (or B), not stored; the parents it needs are stored by
    // the setup steps that takeSetup() hands over next.
    QJsonObject newRow(const QString& table, bool siteB = false);
    // The row in `actor`'s own name: its id in the author and owner columns.
    QJsonObject inNameOf(const QString& table, const QJsonObject& row, Actor actor) const;
    // A value of the column's type, never null.
    QJsonValue sampleOf(const embedded::Column& column);
    bool allowed(Actor actor, embedded::AccessOp op, const QString& table, const QJsonObject& row) const;
    // Whether `actor` may give the column a value: its "set" holder, else the update rule.
    bool maySet(Actor actor, const QString& table, const QString& column, const QJsonObject& row) const;
    QList<AccessStep> takeSetup();

private:
    struct Model;
    std::unique_ptr<Model> model_;
};

// Tables and buckets with a rule but no expected rights, and expected rights of targets
// that do not exist.
QStringList targetsWithoutExpectedRights(const embedded::Schema& schema, const embedded::AccessPolicy& policy);

} // namespace veltaro::test
