// Prints the access cases as SQL for the PostgreSQL check (check_migrations.sh): the same
// cases the embedded project plays (tests/support/access_cases.h), each run as its actor
// with request.jwt.claims set, plus the storage cases and the escalation replay. A case
// that goes the other way raises a warning naming it; the last statement fails when any did.
//   veltaro_access_cases_sql MIGRATIONS_DIR > cases.sql
#include "platform/backend/storage_client.h"
#include "platform/embedded/access_policy.h"
#include "platform/embedded/ddl_parser.h"
#include "support/access_cases.h"
#include "support/held_cases.h"
#include "support/write_path_cases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

using namespace veltaro;
using namespace veltaro::embedded;
using namespace veltaro::test;

namespace {

// All SQL goes through this one stream; the usage message goes to stderr, so that redirected
// output holds nothing but the script.
QTextStream out(stdout);

// Doubles single quotes, so that it's becomes 'it''s'; other characters, backslashes included,
// pass unchanged.
QString literal(const QString& text) { return "'" + QString(text).replace('\'', "''") + "'"; }

// Turns a JSON value into an SQL expression for a column of the given type. Null and a missing
// value both become null, and a number or text becomes a quoted literal with a cast: 12 for an
// integer column gives '12'::integer.
QString valueSql(const QJsonValue& value, const QString& type)
{
    if (value.isNull() || value.isUndefined())
        return "null";
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    // 17 significant digits are enough for a double to come back unchanged.
    if (value.isDouble())
        return literal(QString::number(value.toDouble(), 'g', 17)) + "::" + type;
    // Objects and arrays are cast to jsonb whatever type was passed in.
    if (value.isObject() || value.isArray()) {
        const QJsonDocument doc = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        return literal(QString::fromUtf8(doc.toJson(QJsonDocument::Compact))) + "::jsonb";
    }
    return literal(value.toString()) + "::" + type;
}

// Writes the script piece by piece. fixture comes first and sets up the sites, accounts and
// failure counter the other methods rely on; verdict comes last and turns the counter into an
// error. In between, a case sets the claims and the role, runs its statement in a DO block, and
// resets the role. A mismatch raises a warning and adds one to the counter instead of stopping, so
// a single run names all cases that went wrong. Changes that succeed stay in the database, so the
// order of the cases matters.
class Emitter {
public:
    Emitter(const Schema& schema, const AccessCast& cast) : schema_(schema), cast_(cast) {}

    // Runs under the connection's own role. The roles below are set by updates to public.profiles,
    // which therefore count on the profile rows that the sign-up trigger makes for the identities
    // inserted here.
    void fixture()
    {
        out << "insert into public.sites (id, name) values (" << literal(cast_.siteA) << ", '현장 A'), ("
            << literal(cast_.siteB) << ", '현장 B');\n";
        for (auto it = cast_.users.begin(); it != cast_.users.end(); ++it)
            out << "insert into auth.users (id, email) values (" << literal(*it) << ", "
                << literal(*it + "@access.test") << ");\n";
        role(Actor::Admin, "admin", {});
        role(Actor::ManagerA, "site_manager", cast_.siteA);
        role(Actor::ManagerB, "site_manager", cast_.siteB);
        role(Actor::WorkerA, "worker", cast_.siteA);
        // Gets the same role and site as manager A and is then deactivated, so a refusal that
        // manager A does not meet comes from the deactivation.
        role(Actor::InactiveA, "site_manager", cast_.siteA);
        // A worker without a site: role writes null for the empty text.
        role(Actor::LoneWorker, "worker", {});
        out << "update public.profiles set is_active = false where id = " << literal(cast_.users[Actor::InactiveA])
            << ";\n";
        // The false makes the setting last for the session rather than the transaction, so it
        // carries the count from one DO block to the next. Settings hold text, hence the casts to
        // int and back at each step.
        out << "select set_config('veltaro.access_failures', '0', false);\n";
    }

    // One statement as `actor`. Counted: allowed means exactly one row; refused means none
    // or an insufficient-privilege error (42501).
    void check(Actor actor, const QString& statement, bool allowed, const QString& what, bool counted = false)
    {
        // In an exception handler this runs after the failed statement has been rolled back, so
        // the count itself is kept.
        const QString fail = "perform set_config('veltaro.access_failures', "
                             "(current_setting('veltaro.access_failures')::int + 1)::text, false);";
        // The anonymous claims have no sub, as there is no account behind them; the others carry
        // the actor's user id.
        const QString claims = actor == Actor::Anon
                                   ? QString(R"({"role":"anon"})")
                                   : QString(R"({"sub":"%1","role":"authenticated"})").arg(cast_.users[actor]);
        out << "select set_config('request.jwt.claims', " << literal(claims) << ", false);\n";
        // The script's own role would not show what an account may do, so the statement runs under
        // the database role that matches the claims.
        out << "set role " << (actor == Actor::Anon ? "anon" : "authenticated") << ";\n";
        out << "do $case$\ndeclare n bigint := 0;\nbegin\n  " << statement << ";\n";
        // A counted statement has already put its count into n. Reading row_count there would give
        // 1 even for a count of 0, since select count(*) itself returns one row.
        if (!counted)
            out << "  get diagnostics n = row_count;\n";
        // Compares the outcome with the expectation: an allowed case that touches 0 rows and a
        // refused one that touches 1 both warn. Row security hides rows from updates and deletes
        // without an error, so 0 rows has to count as a refusal.
        out << "  if (n = 1) is distinct from " << (allowed ? "true" : "false") << " then\n"
            << "    raise warning 'access case failed: % (% rows)', " << literal(what) << ", n;\n    " << fail
            << "\n  end if;\n"
            << "exception\n  when insufficient_privilege then\n"
            << "    if " << (allowed ? "true" : "false") << " then\n"
            << "      raise warning 'access case failed: % (%)', " << literal(what) << ", sqlerrm;\n      " << fail
            << "\n"
            << "    end if;\n"
            << "  when others then\n    raise warning 'access case failed: % (% %)', " << literal(what)
            << ", sqlstate, sqlerrm;\n    " << fail << "\nend\n$case$;\nreset role;\n";
    }

    // A statement as `actor` that must fail with the named condition.
    void refused(Actor actor, const QString& statement, const QString& condition, const QString& what)
    {
        // Reaching the warning means that the statement went through. The handler names one
        // condition, so a different error is not taken for the expected refusal and leaves the
        // block as an error. The claims need a user id, so the actor must be one with an account.
        out << "select set_config('request.jwt.claims', "
            << literal(QString(R"({"sub":"%1","role":"authenticated"})").arg(cast_.users[actor])) << ", false);\n"
            << "set role authenticated;\n"
            << "do $case$\nbegin\n  " << statement << ";\n"
            << "  raise warning 'access case failed: %', " << literal(what + " — expected refused") << ";\n"
            << "  perform set_config('veltaro.access_failures', (current_setting('veltaro.access_failures')::int + 1)::text, false);\n"
            << "exception\n  when " << condition << " then null;\nend\n$case$;\nreset role;\n";
    }

    // Plays one generated step: a storage step goes to object, a table step becomes a single
    // statement for check. The table and columns must exist in the schema, because the lookups are
    // dereferenced without a test.
    void step(const AccessStep& s)
    {
        // For a storage step the table field holds the bucket and the id field the object's name.
        // Setup and Insert both store, since a setup is checked like any other case.
        if (s.object) {
            static const QHash<AccessStep::Kind, QString> verbs{{AccessStep::Kind::Setup, "stores"},
                                                                {AccessStep::Kind::Insert, "stores"},
                                                                {AccessStep::Kind::Read, "lists"},
                                                                {AccessStep::Kind::Update, "overwrites"},
                                                                {AccessStep::Kind::Delete, "deletes"}};
            object(s.actor, verbs.value(s.kind), s.table, s.id, s.allowed, s.what);
            return;
        }
        const Table& table = *schema_.table(s.table);
        const QString target = "public." + s.table;
        // The cast to the column's type lets one form serve all keys, for example id =
        // '1a…'::uuid.
        const QString byKey = s.key + " = " + valueSql(s.id, columnTypeName(table.column(s.key)->type));
        switch (s.kind) {
        case AccessStep::Kind::Setup:
        case AccessStep::Kind::Insert: {
            // The new identity's trigger makes a profile of its own, which would collide with the
            // insert under test. It is deleted first, and an identity left by an earlier step is
            // kept. These statements run outside the actor's role.
            if (s.table == "profiles") { // a profile needs its sign-in identity first
                out << "insert into auth.users (id, email) values (" << literal(s.id) << ", "
                    << literal(s.id + "@access.test")
                    << ") on conflict (id) do nothing;\ndelete from public.profiles where id = " << literal(s.id)
                    << ";\n";
            }
            // Filled in the same loop, so a value always stands at its column's position.
            QStringList columns, values;
            for (auto it = s.row.begin(); it != s.row.end(); ++it) {
                columns << it.key();
                values << valueSql(it.value(), columnTypeName(table.column(it.key())->type));
            }
            check(s.actor, "insert into " + target + " (" + columns.join(", ") + ") values (" + values.join(", ") + ")",
                  s.allowed, s.what);
            break;
        }
        case AccessStep::Kind::Read:
            // The row is looked up by its key, so a visible one counts 1 and a hidden one 0.
            check(s.actor, "select count(*) into n from " + target + " where " + byKey, s.allowed, s.what, true);
            break;
        case AccessStep::Kind::Update:
            check(s.actor,
                  "update " + target + " set " + s.column + " = "
                      + valueSql(s.value, columnTypeName(table.column(s.column)->type)) + " where " + byKey,
                  s.allowed, s.what);
            break;
        case AccessStep::Kind::Delete:
            check(s.actor, "delete from " + target + " where " + byKey, s.allowed, s.what);
            break;
        }
    }

    void object(Actor actor, const QString& op, const QString& bucket, const QString& name, bool allowed,
                QString what = {})
    {
        // An object is identified by its bucket and name together.
        const QString where = "bucket_id = " + literal(bucket) + " and name = " + literal(name);
        // Cases given without a description get one built from their parts, so a warning can still
        // name them.
        if (what.isEmpty())
            what = QString("bucket %1: %2 %3 %4 — expected %5")
                       .arg(bucket, actorName(actor), op, name, allowed ? "allowed" : "refused");
        // The word chooses the statement, and one that is not listed here, such as reads, ends in
        // the last branch, a lookup by bucket and name. An upload names its actor as the owner, or
        // null for the anonymous key. The overwrite sets owner to itself: it changes no value, yet
        // has to pass the rules for an update.
        if (op == "stores")
            check(actor,
                  "insert into storage.objects (bucket_id, name, owner) values (" + literal(bucket) + ", "
                      + literal(name) + ", " + (actor == Actor::Anon ? "null" : literal(cast_.users[actor]) + "::uuid")
                      + ")",
                  allowed, what);
        else if (op == "overwrites")
            check(actor, "update storage.objects set owner = owner where " + where, allowed, what);
        else if (op == "deletes")
            check(actor, "delete from storage.objects where " + where, allowed, what);
        else if (op == "lists") // the keys a listing of the bucket shows
            check(actor,
                  "select count(*) into n from (select name from storage.objects where bucket_id = " + literal(bucket)
                      + ") listed where name = " + literal(name),
                  allowed, what, true);
        else
            check(actor, "select count(*) into n from storage.objects where " + where, allowed, what, true);
    }

    // The order carries meaning. An object has to exist before a refused read, overwrite or delete
    // says anything, because a missing one would give 0 rows as well.
    void storage()
    {
        const QString ofA = cast_.siteA + "/0/a.pdf", ofB = cast_.siteB + "/0/b.pdf";
        object(Actor::ManagerA, "stores", "documents", ofA, true);
        // The first part of the path is the site, so this is manager A writing into site B's
        // folder.
        object(Actor::ManagerA, "stores", "documents", cast_.siteB + "/0/planted.pdf", false);
        object(Actor::Admin, "stores", "documents", ofB, true);
        object(Actor::ManagerA, "overwrites", "documents", ofB, false);
        object(Actor::ManagerA, "deletes", "documents", ofB, false);
        // Comes after manager A's two refused attempts: it succeeds only if the object is still
        // there.
        object(Actor::ManagerB, "deletes", "documents", ofB, true);

        // The worker may add a file but not replace it, and its site's manager may not delete it;
        // the administrator may overwrite it.
        object(Actor::WorkerA, "stores", "worker-docs", "photo/1-a.png", true);
        object(Actor::WorkerA, "overwrites", "worker-docs", "photo/1-a.png", false);
        object(Actor::ManagerA, "deletes", "worker-docs", "photo/1-a.png", false);
        object(Actor::Admin, "overwrites", "worker-docs", "photo/1-a.png", true);
        object(Actor::Anon, "stores", "worker-docs", "photo/2-a.png", false);
        object(Actor::InactiveA, "stores", "worker-docs", "photo/3-a.png", false);

        // Notices' files: everybody reads them, only the administrator stores or removes them.
        object(Actor::ManagerA, "stores", "notice-files", "n1/1_2s.pdf", false);
        // Stored before the reads below, which need the object to be there.
        object(Actor::Admin, "stores", "notice-files", "n1/1_2s.pdf", true);
        object(Actor::ManagerA, "reads", "notice-files", "n1/1_2s.pdf", true);
        object(Actor::ManagerA, "overwrites", "notice-files", "n1/1_2s.pdf", false);
        object(Actor::ManagerA, "deletes", "notice-files", "n1/1_2s.pdf", false);
        object(Actor::Anon, "reads", "notice-files", "n1/1_2s.pdf", false);

        // Content a browser would run is never stored, whoever sends it.
        for (const auto& [name, type] : {std::pair{QString("doc/1__a.pdf"), QString("text/html")},
                                         std::pair{QString("doc/1__b.pdf"), QString("image/svg+xml")},
                                         std::pair{QString("doc/1__c.svg"), QString("application/octet-stream")}}) {
            // The first two have harmless names and a refused media type, the third a refused name
            // and a neutral type, so both are checked. The administrator sends them, so a lack of
            // rights is not what turns them away.
            refused(Actor::Admin,
                    "insert into storage.objects (bucket_id, name, owner, metadata) values ('qr-files', "
                        + literal(name) + ", " + literal(cast_.users[Actor::Admin])
                        + "::uuid, jsonb_build_object('mimetype', " + literal(type) + "))",
                    "invalid_parameter_value", "bucket qr-files: the administrator stores " + name + " as " + type);
        }

        // A private bucket, declared here as a migration would.
        out << "insert into storage.buckets (id, name, public) values ('access-check', 'access-check', false);\n"
               "insert into access.rules (target, rule) values ('bucket:access-check', 'site via path1');\n";
        // Starts with site A's id, the part of the path that the rule above looks at.
        const QString plan = cast_.siteA + "/plan.pdf";
        object(Actor::ManagerA, "stores", "access-check", plan, true);
        object(Actor::ManagerA, "reads", "access-check", plan, true);
        object(Actor::Admin, "reads", "access-check", plan, true);
        object(Actor::ManagerB, "reads", "access-check", plan, false);
        object(Actor::Anon, "reads", "access-check", plan, false);
    }

    // Every account lists the sites; a site's token is read by the administrator and the
    // accounts of that site only, through site_tokens (the column itself is granted to nobody).
    void siteTokens()
    {
        // Both tokens are set under the script's own role, before any account asks for them.
        const QString a = literal(cast_.siteA), b = literal(cast_.siteB);
        out << "update public.sites set qr_token = 'tok-a' where id = " << a << ";\n"
            << "update public.sites set qr_token = 'tok-b' where id = " << b << ";\n";
        // Runs a count as the actor; the text passed in is all that follows from, including the
        // condition.
        auto count = [&](Actor actor, const QString& from, bool allowed, const QString& what) {
            check(actor, "select count(*) into n from " + from, allowed, what, true);
        };
        count(Actor::ManagerB, "public.sites where id = " + a, true, "site B's manager lists site A");
        // Matching the token as well as the id shows that the right value comes back, not merely a
        // row.
        count(Actor::WorkerA, "public.site_tokens where id = " + a + " and qr_token = 'tok-a'", true,
              "site A's worker reads site A's token");
        count(Actor::ManagerB, "public.site_tokens where id = " + b + " and qr_token = 'tok-b'", true,
              "site B's manager reads site B's token");
        count(Actor::Admin, "public.site_tokens where id = " + a + " and qr_token = 'tok-a'", true,
              "the administrator reads site A's token");
        // The manager may list site A, as checked above, so this refusal concerns the token alone.
        count(Actor::ManagerB, "public.site_tokens where id = " + a, false,
              "escalation: site B's manager reads site A's token");
        count(Actor::InactiveA, "public.site_tokens where id = " + a, false,
              "a deactivated account reads site A's token");
        count(Actor::Anon, "public.site_tokens where id = " + a, false, "the anon key reads site A's token");
        // Asks the table instead of site_tokens. The column is not granted, so PostgreSQL raises
        // insufficient_privilege, which check takes as a refusal.
        count(Actor::ManagerB, "(select qr_token from public.sites where id = " + a + ") x", false,
              "escalation: site B's manager reads site A's token from sites");
        // A condition on a column needs the right to read it too; without that, the number of
        // matches would tell whether a guessed token is right.
        count(Actor::ManagerB, "public.sites where id = " + a + " and qr_token = 'tok-a'", false,
              "escalation: site B's manager probes site A's token with a filter");
    }

    // A worker raises itself to administrator, then calls create-user: refused at the first step.
    void escalation()
    {
        const QString worker = literal(cast_.users[Actor::WorkerA]);
        // All these updates aim at worker A's profile; only the actor and the columns set differ.
        auto profileUpdate = [&](Actor actor, const QString& set, bool allowed, const QString& what) {
            check(actor, "update public.profiles set " + set + " where id = " + worker, allowed, what);
        };
        // Turns a yes or no function into a count: select 1 where call gives one row for true and
        // none for false or null.
        auto fact = [&](Actor actor, const QString& call, bool expected, const QString& what) {
            check(actor, "select count(*) into n from (select 1 where " + call + ") x", expected, what, true);
        };
        profileUpdate(Actor::WorkerA, "role = 'admin'", false, "escalation: the worker makes itself administrator");
        profileUpdate(Actor::WorkerA, "site_id = " + literal(cast_.siteB), false,
                      "escalation: the worker moves to site B");
        profileUpdate(Actor::WorkerA, "deleted_at = now()", false, "the worker deletes its own account");
        // Asked after the attempts above: had the role change gone through, this answer would
        // change with it.
        fact(Actor::WorkerA, "public.can_create_account('admin')", false,
             "escalation: the worker may call create-user");
        fact(Actor::WorkerA, "public.can_manage_account(" + literal(cast_.users[Actor::Admin]) + ")", false,
             "escalation: the worker may reset the administrator's password");
        // The same actor and row as the refused updates, now with columns it may change, so those
        // refusals depend on the columns.
        profileUpdate(Actor::WorkerA, "phone = '010-1', ai_test_enabled = true", true,
                      "the worker changes its phone and AI tab");
        check(Actor::WorkerA, "select count(*) into n from public.profiles where role = 'admin'", false,
              "the worker reads the administrator's profile", true);

        // A manager's rights over accounts reach workers of its own site, and neither other
        // managers nor another site's workers.
        fact(Actor::ManagerA, "public.can_create_account('worker')", true, "site A's manager creates workers");
        fact(Actor::ManagerA, "public.can_create_account('site_manager')", false, "site A's manager creates a manager");
        fact(Actor::ManagerA, "public.can_manage_account(" + worker + ")", true, "site A's manager manages its worker");
        fact(Actor::ManagerB, "public.can_manage_account(" + worker + ")", false,
             "site B's manager manages A's worker");
        profileUpdate(Actor::ManagerA, "role = 'site_manager'", false, "site A's manager promotes its worker");
        profileUpdate(Actor::ManagerA, "site_id = " + literal(cast_.siteB), false,
                      "site A's manager moves its worker away");
        profileUpdate(Actor::ManagerB, "job_title = 'x'", false, "site B's manager edits A's worker");
        // Deactivation does not hide the account's own profile from it.
        check(Actor::InactiveA,
              "select count(*) into n from public.profiles where id = " + literal(cast_.users[Actor::InactiveA]), true,
              "a deactivated account reads its own profile", true);
        // Starts a chain in which each step needs the state left by the one before: a manager may
        // undo its own deactivation, but not the administrator's.
        profileUpdate(Actor::ManagerA, "is_active = false, job_title = '반장'", true,
                      "site A's manager deactivates its worker");
        // Has to run while the worker is inactive, so between this deactivation and the activation
        // that follows.
        fact(Actor::WorkerA, "public.is_active_account()", false, "a deactivated worker counts as active");
        profileUpdate(Actor::ManagerA, "is_active = true", true,
                      "site A's manager activates the worker it deactivated");
        profileUpdate(Actor::Admin, "is_active = false", true, "the administrator deactivates the worker");
        // The same statement as three lines earlier, refused now because the administrator made
        // the last change.
        profileUpdate(Actor::ManagerA, "is_active = true", false,
                      "escalation: site A's manager activates the worker the administrator deactivated");
        // The way around it: clearing the mark first would make the activation possible again.
        profileUpdate(Actor::ManagerA, "deactivated_by_admin = false", false,
                      "escalation: site A's manager clears the administrator's deactivation");
        // The administrator's deactivation blocks the activation, not other edits by the manager.
        profileUpdate(Actor::ManagerA, "job_title = '반장'", true, "site A's manager edits its deactivated worker");
        profileUpdate(Actor::Admin, "is_active = true", true, "the administrator activates the worker again");
        // Once the administrator has activated the worker, its earlier deactivation must leave no
        // trace: the manager may switch the account off and on again.
        profileUpdate(Actor::ManagerA, "is_active = false", true, "site A's manager deactivates its worker again");
        profileUpdate(Actor::ManagerA, "is_active = true", true, "site A's manager activates it again");

        // Workers do not rule their site: its QR token and its deletion are its manager's.
        const QString siteA = " where id = " + literal(cast_.siteA);
        check(Actor::WorkerA, "update public.sites set qr_token = 'stolen'" + siteA, false,
              "escalation: site A's worker replaces the site's QR token");
        check(Actor::WorkerA, "update public.sites set deleted_at = now()" + siteA, false,
              "escalation: site A's worker deletes its site");
        // The manager changes the same row, so the site is open to edits by the account that runs
        // it.
        check(Actor::ManagerA, "update public.sites set address = 'A동'" + siteA, true,
              "site A's manager edits its site");
        // Leaves the worker active even if a step above went wrong, because the token and storage
        // cases that follow use it as a working account.
        out << "update public.profiles set is_active = true where id = " << worker << ";\n";
    }

    // Links that stay in their site: an education attendee joins only a log of its own site,
    // whoever links it.
    void siteLinks()
    {
        // Fixed ids let the statements below refer to rows created just here.
        const QString logA = "5a000000-0000-4000-8000-00000000000a", logB = "5b000000-0000-4000-8000-00000000000b";
        const QString worker = "5c000000-0000-4000-8000-00000000000c";
        out << "insert into public.education_logs (id, site_id) values (" << literal(logA) << ", "
            << literal(cast_.siteA) << "), (" << literal(logB) << ", " << literal(cast_.siteB) << ");\n"
            << "insert into public.worker_profiles (id, site_id) values (" << literal(worker) << ", "
            << literal(cast_.siteA) << ");\n";
        // The administrator may work in both sites, so its refusal must come from the link itself
        // and not from rights on the rows. The expected error is a foreign key violation.
        for (Actor actor : {Actor::ManagerA, Actor::Admin})
            refused(actor,
                    "update public.worker_profiles set education_log_id = " + literal(logB)
                        + " where id = " + literal(worker),
                    "foreign_key_violation", actorName(actor) + " makes site A's worker an attendee of site B's log");
        // The same link made by an insert, which must be held to the rule just as an update is.
        refused(Actor::ManagerA,
                "insert into public.worker_profiles (site_id, education_log_id) values (" + literal(cast_.siteA) + ", "
                    + literal(logB) + ")",
                "foreign_key_violation", "site A's manager adds an attendee of site B's log");
        // The counterpart within one site has to succeed, or the refusals above could mean that no
        // link is possible at all.
        check(Actor::ManagerA,
              "update public.worker_profiles set education_log_id = " + literal(logA)
                  + " where id = " + literal(worker),
              true, "site A's manager makes its worker an attendee of its own log");
        // Edits the worker while its link is in place, without touching the link.
        check(Actor::ManagerA, "update public.worker_profiles set worker_name = '을' where id = " + literal(worker),
              true, "site A's manager edits an attendee");
    }

    // A held case as its actor: allowed means exactly the one row; otherwise the case's code.
    void held(const HeldCase& c)
    {
        const QString what = c.what + " — expected " + outcomeName(c.outcome);
        QString statement;
        // For a stored file the table field names the bucket and the id field the object; the
        // media type goes into the metadata.
        if (c.kind == HeldCase::Kind::Store) {
            statement = "insert into storage.objects (bucket_id, name, metadata) values (" + literal(c.table) + ", "
                        + literal(c.id) + ", jsonb_build_object('mimetype', " + literal(c.mediaType) + "))";
        } else {
            const Table& table = *schema_.table(c.table);
            QStringList columns, values;
            // A row stored beforehand gets its id spelled out, so that a later case can find it.
            if (c.kind == HeldCase::Kind::StoredBefore) {
                columns << "id";
                values << literal(c.id) + "::uuid";
            }
            for (auto it = c.values.begin(); it != c.values.end(); ++it) {
                columns << it.key();
                values << valueSql(withCast(it.value(), cast_), columnTypeName(table.column(it.key())->type));
            }
            const QString target = "public." + c.table;
            if (c.kind == HeldCase::Kind::Update) {
                QStringList sets;
                // Pairs each column with its value by position: columns a, b with values 1, 2 give
                // a = 1, b = 2.
                for (int i = 0; i < columns.size(); ++i)
                    sets << columns[i] + " = " + values[i];
                statement = "update " + target + " set " + sets.join(", ")
                            + " where id = " + literal(withCast(c.id, cast_)) + "::uuid";
            } else {
                statement =
                    "insert into " + target + " (" + columns.join(", ") + ") values (" + values.join(", ") + ")";
            }
            // In replica mode ordinary triggers and foreign key checks do not fire, so the row can
            // hold what would now be refused. It only prepares the ground for later cases and is
            // not judged; the mode is set back at once.
            if (c.kind == HeldCase::Kind::StoredBefore) { // past every trigger, as the superuser
                out << "set session_replication_role = replica;\n"
                    << statement << ";\nset session_replication_role = default;\n";
                return;
            }
        }
        // Insufficient privilege, check violation and invalid parameter value, as PostgreSQL
        // numbers them.
        static const QHash<HeldCase::Outcome, QString> codes{{HeldCase::Outcome::NotAllowed, "42501"},
                                                             {HeldCase::Outcome::TooLarge, "23514"},
                                                             {HeldCase::Outcome::NotStored, "22023"}};
        const bool allowed = c.outcome == HeldCase::Outcome::Allowed;
        const QString fail = "perform set_config('veltaro.access_failures', "
                             "(current_setting('veltaro.access_failures')::int + 1)::text, false);";
        out << "select set_config('request.jwt.claims', "
            << literal(QString(R"({"sub":"%1","role":"authenticated"})").arg(cast_.users[c.actor])) << ", false);\n"
            << "set role authenticated;\n"
            << "do $case$\ndeclare n bigint := 0;\nbegin\n  " << statement << ";\n"
            << "  get diagnostics n = row_count;\n";
        // Stricter than check: a case that is not allowed must raise its error, so getting past
        // the statement is a failure even when no row was touched.
        if (allowed)
            out << "  if n <> 1 then\n    raise warning 'held case failed: % (% rows)', " << literal(what)
                << ", n;\n    " << fail << "\n  end if;\n";
        else
            out << "  raise warning 'held case failed: % (% rows)', " << literal(what) << ", n;\n  " << fail << "\n";
        // An allowed case fails on any error, another one just when the code differs from the
        // expected one.
        out << "exception when others then\n  if "
            << (allowed ? QString("true") : "sqlstate <> " + literal(codes[c.outcome]))
            << " then\n    raise warning 'held case failed: % (% %)', " << literal(what) << ", sqlstate, sqlerrm;\n    "
            << fail << "\n  end if;\nend\n$case$;\nreset role;\n";
    }

    // A write case as its actor (the create-user function's profile write as the database's
    // owner, as the service role writes it): its answer is the expected one, or a warning
    // names it; a pending case that holds names itself, so its mark is mended.
    void write(const WritePathCase& c)
    {
        // The preparations go through step and are checked too, so a broken one is named in a
        // warning of its own.
        for (const AccessStep& setup : c.setup)
            step(setup);
        const Table& table = *schema_.table(c.table);
        auto typed = [&](const QString& column, const QJsonValue& value) {
            return valueSql(value, columnTypeName(table.column(column)->type));
        };
        auto jsonb = [](const QJsonValue& value) {
            const QJsonDocument doc =
                value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
            return literal(QString::fromUtf8(doc.toJson(QJsonDocument::Compact))) + "::jsonb";
        };
        const QString target = "public." + c.table;
        QStringList columns, values, sets; // of a table row (the function's body is no row)
        // A create-user case also carries values such as the password that are no columns of the
        // table, so looking up their types here would fail.
        for (auto it = c.values.begin(); it != c.values.end() && c.path != WritePath::CreateUser; ++it) {
            columns << it.key();
            values << typed(it.key(), it.value());
            sets << it.key() + " = " + values.last();
        }
        const QString byKey = c.key + " = " + typed(c.key, c.id);
        QString statement;
        // Set by the paths that call a function and select a length into n, where row_count would
        // describe the select instead.
        bool counted = false;
        switch (c.path) {
        case WritePath::Insert:
            statement = "insert into " + target + " (" + columns.join(", ") + ") values (" + values.join(", ") + ")";
            break;
        case WritePath::Update: statement = "update " + target + " set " + sets.join(", ") + " where " + byKey; break;
        // A conflict on the key overwrites the other columns with the values sent: name gives name
        // = excluded.name. The key is left out of that list, so the case needs at least one more
        // column.
        case WritePath::Upsert: {
            QStringList merged;
            for (const QString& column : columns) {
                if (column != c.key)
                    merged << column + " = excluded." + column;
            }
            statement = "insert into " + target + " (" + columns.join(", ") + ") values (" + values.join(", ")
                        + ") on conflict (" + c.key + ") do update set " + merged.join(", ");
            break;
        }
        // The parent's column is taken out of the row and passed on its own, and the row goes as a
        // list of one. The length of the returned array becomes n, so an allowed case expects 1.
        case WritePath::Replace: {
            QJsonObject row = c.values;
            const QJsonValue parent = row.take(c.parentColumn);
            statement = "select jsonb_array_length(public.replace_children(" + literal(c.table) + ", "
                        + jsonb(QJsonObject{{c.parentColumn, parent}}) + ", " + jsonb(QJsonArray{row}) + ")) into n";
            counted = true;
            break;
        }
        case WritePath::SavePut:
        case WritePath::SaveUpdate: {
            // The id travels beside the values, so the key is removed from them.
            QJsonObject op{{"op", c.path == WritePath::SavePut ? "put" : "update"}, {"table", c.table}, {"id", c.id}};
            QJsonObject sent = c.values;
            sent.remove(c.key);
            op.insert("values", sent);
            QJsonArray ops;
            // Repeats the same operation within one call, which lets a case send a large amount of
            // work.
            for (int i = 0; i < c.repeat; ++i)
                ops.append(op);
            statement = "select jsonb_array_length(public.save_document(" + jsonb(ops) + ")) into n";
            counted = true;
            break;
        }
        // The password belongs to the sign-in and not to the profile, so it is dropped; the id and
        // the active flag are added to what the case gives.
        case WritePath::CreateUser: {
            QJsonObject profile = c.values;
            profile.remove("password");
            profile.insert("id", c.id);
            profile.insert("is_active", true);
            QStringList names, given, merged;
            for (auto it = profile.begin(); it != profile.end(); ++it) {
                names << it.key();
                given << typed(it.key(), it.value());
                if (it.key() != "id")
                    merged << it.key() + " = excluded." + it.key();
            }
            // The identity first (its sign-up trigger makes a bare profile), then the upsert.
            statement = "insert into auth.users (id, email) values (" + typed("id", c.id) + ", "
                        + literal(c.values.value("email").toString()) + ");\n  insert into public.profiles ("
                        + names.join(", ") + ") values (" + given.join(", ") + ") on conflict (id) do update set "
                        + merged.join(", ");
            break;
        }
        }
        // Insufficient privilege, check violation, foreign key violation and program limit
        // exceeded. Allowed has no entry; it is not looked up.
        static const QHash<WritePathCase::Outcome, QString> codes{{WritePathCase::Outcome::NotAllowed, "42501"},
                                                                  {WritePathCase::Outcome::TooLarge, "23514"},
                                                                  {WritePathCase::Outcome::OtherSite, "23503"},
                                                                  {WritePathCase::Outcome::TooMuchWork, "54000"}};
        const bool allowed = c.outcome == WritePathCase::Outcome::Allowed;
        const QString fail = "perform set_config('veltaro.access_failures', "
                             "(current_setting('veltaro.access_failures')::int + 1)::text, false);";
        const QString what = literal(c.what);
        // This path runs under the script's own role, the others as the signed-in actor.
        if (c.path == WritePath::CreateUser)
            out << "reset role;\n";
        else
            out << "select set_config('request.jwt.claims', "
                << literal(QString(R"({"sub":"%1","role":"authenticated"})").arg(cast_.users[c.actor])) << ", false);\n"
                << "set role authenticated;\n";
        // The inner block runs the statement and notes in held and why how it went; an error there
        // undoes the statement but not the outer block, which then reports in one place for all
        // outcomes.
        out << "do $case$\ndeclare\n  n bigint := 0;\n  held boolean;\n  why text;\nbegin\n  begin\n    " << statement
            << ";\n";
        // For create-user this is the count of the profile upsert, the last of its two statements.
        if (!counted)
            out << "    get diagnostics n = row_count;\n";
        // A case that is not allowed and raises nothing does not hold, even with 0 rows; it has to
        // end in the handler with its own code.
        out << "    held := " << (allowed ? "n = 1" : "false") << ";\n    why := n || ' rows';\n"
            << "  exception when others then\n    held := "
            << (allowed ? QString("false") : "sqlstate = " + literal(codes[c.outcome]))
            << ";\n    why := sqlstate || ' ' || left(sqlerrm, 200);\n  end;\n";
        // A pending case turns the report around: not holding gives a mere notice, while holding
        // counts as a failure until the mark is removed.
        if (c.pending.isEmpty())
            out << "  if not held then\n    raise warning 'write case failed: % (%)', " << what << ", why;\n    "
                << fail << "\n  end if;\n";
        else
            out << "  if held then\n    raise warning 'write case holds, yet waits for %: % (mend its pending mark)', "
                << literal(c.pending) << ", " << what << ";\n    " << fail
                << "\n  else\n    raise notice 'pending (%): %', " << literal(c.pending) << ", " << what
                << ";\n  end if;\n";
        out << "end\n$case$;\nreset role;\n";
        // The checks below suit a refused change only: an allowed one alters its columns, and a
        // pending one need not hold yet.
        if (allowed || !c.pending.isEmpty())
            return;
        // A refused change leaves each column it set as it was, null or not.
        for (auto it = c.storedNull.begin(); it != c.storedNull.end(); ++it)
            out << "do $$ begin\n  if (select " << it.key() << " is null from " << target << " where " << byKey
                << ") is distinct from " << (it.value() ? "true" : "false")
                << " then\n    raise warning 'write case failed: %', "
                << literal(c.what + ": refused, yet " + it.key() + " changed") << ";\n    " << fail
                << "\n  end if;\nend $$;\n";
    }

    // Must be the last statement: it raises an error if the counter that fixture set to 0 has
    // grown, which makes a run with mere warnings fail.
    void verdict()
    {
        out << "do $$ begin\n  if current_setting('veltaro.access_failures')::int > 0 then\n"
               "    raise exception '% access cases failed', current_setting('veltaro.access_failures');\n"
               "  end if;\nend $$;\n";
    }

private:
    // Updates an existing profile, so the account must have been inserted first. An empty site
    // becomes null.
    void role(Actor actor, const QString& role, const QString& site)
    {
        out << "update public.profiles set role = " << literal(role)
            << ", site_id = " << (site.isEmpty() ? QString("null") : literal(site) + "::uuid")
            << " where id = " << literal(cast_.users[actor]) << ";\n";
    }

    // Held by reference, as is the cast: both must outlive the emitter, as main's locals do.
    const Schema& schema_;
    const AccessCast& cast_;
};

} // namespace

// Reads the migrations into a schema, derives the policy from it, and prints the cases. The exit
// code is 2 for a wrong call and 1 for a migration that cannot be read, in both cases before any
// SQL is written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: veltaro_access_cases_sql MIGRATIONS_DIR\n";
        return 2;
    }
    Schema schema;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Sorted by name, because a later migration builds on the tables that the earlier ones made.
    for (const QString& name : folder.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, nullptr);
    }
    const AccessPolicy policy(schema);
    // The ids are constants, so each run prints the same accounts and sites.
    AccessCast cast{"0a000000-0000-4000-8000-00000000000a", "0b000000-0000-4000-8000-00000000000b", {}};
    cast.users = {{Actor::Admin, "1a000000-0000-4000-8000-000000000001"},
                  {Actor::ManagerA, "1a000000-0000-4000-8000-000000000002"},
                  {Actor::ManagerB, "1b000000-0000-4000-8000-000000000003"},
                  {Actor::WorkerA, "1a000000-0000-4000-8000-000000000004"},
                  {Actor::InactiveA, "1a000000-0000-4000-8000-000000000005"},
                  {Actor::LoneWorker, "1c000000-0000-4000-8000-000000000006"}};
    // Leaves a script whose one statement raises an error and still exits with 0, so the problem
    // comes up when the SQL is run. The check for missing rules below does the same.
    const QStringList unexpected = targetsWithoutExpectedRights(schema, policy);
    if (!unexpected.isEmpty()) { // what each role may do there is written nowhere
        out << "do $$ begin raise exception 'no expected rights (tests/support/expected_rights.cpp) for: %', "
            << literal(unexpected.join(", ")) << "; end $$;\n";
        return 0;
    }
    const QStringList missing = policy.targetsWithoutRule();
    if (!missing.isEmpty()) { // closed to everybody: the cases below would only say "refused"
        out << "do $$ begin raise exception 'no access rule declared for: %', " << literal(missing.join(", "))
            << "; end $$;\n";
        return 0;
    }
    Emitter emitter(schema, cast);
    // Has to precede the cases, which need the accounts, the sites and the counter.
    emitter.fixture();
    for (const HeldCase& held : heldCases())
        emitter.held(held);
    for (const WritePathCase& write : writePathCases(schema, policy, cast))
        emitter.write(write);
    // Deactivates worker A along the way and activates it again at its end, so it can stand ahead
    // of the token and storage cases that use that worker.
    emitter.escalation();
    emitter.siteTokens();
    emitter.storage();
    emitter.siteLinks();
    // Kept in a list, because the summary below goes through the steps a second time.
    const QList<AccessStep> steps = accessSteps(schema, policy, cast);
    for (const AccessStep& step : steps)
        emitter.step(step);
    QStringList tables;
    for (const AccessStep& step : steps) {
        // Storage steps are left out, as their table field holds a bucket.
        if (!step.object && !tables.contains(step.table))
            tables << step.table;
    }
    // A psql command rather than SQL. The number covers the generated steps, storage ones
    // included, but not the held, write and hand-written cases.
    out << "\\echo 'access cases: " << steps.size() << " over " << tables.size() << " tables: " << tables.join(", ")
        << "'\n";
    emitter.verdict();
    return 0;
}
