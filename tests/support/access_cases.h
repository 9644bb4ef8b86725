#pragma once

#include "platform/embedded/access_policy.h"
#include "platform/embedded/schema.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

namespace veltaro::test {

// Who plays the access cases. Manager A and worker A belong to site A, manager B to site B;
// inactive A is a deactivated site manager of site A.
enum class Actor { Admin, ManagerA, ManagerB, WorkerA, InactiveA, Anon };

QString actorName(Actor actor);

// The sites and accounts every transport creates before the cases run.
struct AccessCast {
    QString siteA;
    QString siteB;
    QHash<Actor, QString> users;  // user ids; none for Anon
};

// One request of the cases, with the outcome the declared rule promises.
struct AccessStep {
    enum class Kind {
        Setup,   // the administrator stores a row the cases need; must succeed
        Insert,  // allowed: the row is stored; otherwise refused with 42501
        Read,    // allowed: the row is seen; otherwise not
        Update,  // allowed: exactly the row is updated; otherwise nothing is
        Delete,  // allowed: exactly the row is deleted; otherwise nothing is
    };
    Kind kind = Kind::Setup;
    Actor actor = Actor::Admin;
    QString table;
    QString key;        // the table's key column
    QString id;         // the row's key
    QJsonObject row;    // Setup, Insert: the values sent
    QString column;     // Update: the column set
    QJsonValue value;   // Update: its new value
    bool allowed = true;
    QString what;       // for failure messages: table, actor, operation, whose row
};

// Plays every declared table's rule through for the cast: as manager A against rows of
// site B and of site A, as worker A against rows of site A, as the deactivated account,
// the anon key and the administrator; and, where an owner updates a row, the owner moving
// it to site B.
// Each row is built from the schema (parents first, owners and sites filled in), and the
// expected outcome comes from a model of the rule vocabulary evaluated on the row's values,
// so a table is covered the day its rule is declared. Tables that other rows hang on
// (profiles, then sites) come last, because the administrator's deletes take them away.
QList<AccessStep> accessSteps(const embedded::Schema& schema, const embedded::AccessPolicy& policy,
                              const AccessCast& cast);

// A stored object that the administrator puts in a bucket and `actor` then lists (reads
// the key of among the bucket's objects), with the outcome the bucket's read rule promises.
struct AccessListing {
    QString bucket;
    QString key;
    Actor actor = Actor::WorkerA;
    bool allowed = false;
    QString what;
};

// For every bucket with a rule: an object of site A and one of site B (keys built from the
// rule: a site segment holds the site's id), listed by worker A, manager A and manager B.
QList<AccessListing> accessListings(const embedded::Schema& schema, const embedded::AccessPolicy& policy,
                                    const AccessCast& cast);

} // namespace veltaro::test
