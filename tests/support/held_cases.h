#pragma once

#include "support/access_cases.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro::test {

// Writes the server holds whatever a rule lets the writer reach: an administrator's deletion,
// the bound of typed text and of a form's payload, the kinds a public bucket stores. Each case
// is one request of an actor of the access cases' cast, played in order on both transports
// (the embedded project in access_rules_test, PostgreSQL through veltaro_access_cases_sql).
struct HeldCase {
    enum class Kind {
        Insert,       // a row with `values`
        Update,       // `values` set on the row `id` of `table`
        StoredBefore, // the row `id` stored with `values` past every check, as before a bound existed
        Store,        // an object `id` of `table` (a bucket) sent as `mediaType`
    };
    enum class Outcome {
        Allowed,    // stored, or exactly the row updated
        NotAllowed, // 42501
        TooLarge,   // 23514, the bound's check constraint
        NotStored,  // a kind the bucket does not take (hosted 22023, embedded 415)
    };
    Kind kind = Kind::Insert;
    Actor actor = Actor::Admin;
    QString table; // a table, or a bucket for Store
    QString id;    // the row's id ("{workerA}": worker A's profile), or the object's key
    QJsonObject values;
    QString mediaType;         // Store
    bool servedInPlace = true; // Store, Allowed: served inline (images, PDF), else as an attachment
    Outcome outcome = Outcome::Allowed;
    QString what;
};

// The cases in the order they are played; "{siteA}" and "{workerA}" in ids and values stand
// for the cast's site A and worker A.
QList<HeldCase> heldCases();

// `value` with the cast's placeholders filled in.
QJsonValue withCast(const QJsonValue& value, const AccessCast& cast);
QString withCast(const QString& text, const AccessCast& cast);

QString outcomeName(HeldCase::Outcome outcome);

} // namespace veltaro::test
