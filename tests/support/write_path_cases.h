#pragma once

#include "support/access_cases.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro::test {

// The ways a row is written: each must apply the same row rule, column guards, text bounds
// and site links.
enum class WritePath {
    Insert,     // POST of a new row
    Update,     // PATCH of a stored row by its key
    Upsert,     // POST ?on_conflict=KEY with resolution=merge-duplicates onto a stored row
    Replace,    // rpc/replace_children: new rows under the parent named by `parentColumn`
    SavePut,    // rpc/save_document, "put" of a new row
    SaveUpdate, // rpc/save_document, "update" of a stored row
    CreateUser, // the create-user function's profile write
};

QString writePathName(WritePath path);

// One write of the cases: the rows its setup stores first, the write and what it must
// answer, on both transports (the embedded project in access_rules_test, PostgreSQL
// through veltaro_access_cases_sql).
struct WritePathCase {
    enum class Outcome {
        Allowed,     // the one row written
        NotAllowed,  // 42501
        TooLarge,    // 23514
        OtherSite,   // 23503, a link to a row of another site
        TooMuchWork, // 54000, more than one call may write
    };
    QList<AccessStep> setup; // stored first, in order; each must succeed
    WritePath path = WritePath::Insert;
    Actor actor = Actor::Admin;
    QString table;
    QString key; // the table's key column
    QString id;  // the key of the row written (stored or new)
    // The row sent (Insert, Upsert: the stored row with the change, Replace, SavePut,
    // CreateUser: the function's body), or the values set (Update, SaveUpdate).
    QJsonObject values;
    // A change of stored rows: the columns it sets, each true where the stored value is null.
    // A refused change must leave each as null or not null as it was.
    QHash<QString, bool> storedNull;
    QString parentColumn; // Replace: the column holding the parent's key
    int repeat = 1;       // SaveUpdate: the op sent this many times in one save
    Outcome outcome = Outcome::Allowed;
    QString what;
    // What this row waits for: a declaration not made yet (set only while it is missing), or
    // a bound no declaration names (set until it holds). Played all the same: a pending row
    // that holds fails, so a mark that stayed is seen. Empty: the row must hold.
    QString pending;
};

QString outcomeName(WritePathCase::Outcome outcome);

// Generated from the declarations, so a guard, bound or link a migration adds is covered
// on every path: every "set COLUMN: WHO" guard, every pinned site column, every author
// column, every text bound and every site link, crossed with the write paths; then writes
// once seen getting through, each on the path it took.
QList<WritePathCase> writePathCases(const embedded::Schema& schema, const embedded::AccessPolicy& policy,
                                    const AccessCast& cast);

} // namespace veltaro::test
