/*
 * Builds the ordered list of write requests that a server must accept or refuse, each with its
 * expected outcome. The cases share the server's state, so most of the order is fixed: a row is
 * deleted or stored by one case and then acted on by later ones. Ids and values carry placeholders
 * until withCast swaps in the ids of a concrete cast. Moving, removing or inserting a case can
 * therefore change what the ones after it meet.
 */
#include "support/held_cases.h"

#include <QJsonArray>

namespace veltaro::test {

namespace {

using Kind = HeldCase::Kind;
using Outcome = HeldCase::Outcome;

// Each character is one UTF-16 unit, so count is both the string's size and its number of
// characters, while its UTF-8 form takes three bytes for each.
QString hangul(int count) { return QString(count, QChar(u'가')); }

// A payload above the 1 MB bound and its 500 answers, of short strings only.
QJsonObject oversizedPayload()
{
    QJsonArray answers;
    // 600 notes of 2,000 characters come to 1,200,000 characters, about 3.6 MB in UTF-8. Each note
    // stays far below the 10,000 characters a field may hold, so the bound of typed text cannot be
    // what refuses the payload.
    for (int i = 0; i < 600; ++i)
        answers.append(QJsonObject{{"no", i}, {"note", hangul(2000)}});
    return {{"answers", answers}};
}

QJsonObject manyAnswers()
{
    QJsonArray answers;
    // i runs from 0 to 500, which makes 501 answers, one past the bound. They are only a few
    // kilobytes together, so the count is the one bound they break.
    for (int i = 0; i < 501; ++i)
        answers.append(QJsonObject{{"no", i}});
    return {{"answers", answers}};
}

// Fixed ids let later cases name a row that an earlier case stored. This one belongs to the
// submission stored past the bounds, which five cases use: one stores it and four update it.
const QString kOld = "4e1d0000-0000-4000-8000-0000000000a1";
// The administrator's hazard report takes this id, and the improvement case after it refers to it,
// so that its hazard_id names an existing row and the length of its content is what gets refused.
const QString kHazard = "4e1d0000-0000-4000-8000-0000000000a2";

} // namespace

QString outcomeName(HeldCase::Outcome outcome)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point at an
    // Outcome added without a name. The return after the switch covers values outside the enum.
    switch (outcome) {
    case Outcome::Allowed: return "allowed";
    // The codes are PostgreSQL's: 42501 is insufficient privilege and 23514 a failed check
    // constraint, so a message tells a refusal of the writer from a refusal of the value.
    case Outcome::NotAllowed: return "refused (42501)";
    case Outcome::TooLarge: return "refused (23514)";
    case Outcome::NotStored: return "not stored";
    }
    return {};
}

// Each call builds the list anew, including two payloads of 1,200,000 characters, so keep the
// result rather than calling this in a loop. The entries are filled by position in the order of
// HeldCase's members, so a member added in the middle of the struct has to be added to every entry
// here as well.
QList<HeldCase> heldCases()
{
    // The real ids are known only once there is a cast. withCast compares whole strings, so a
    // placeholder must be the entire value and not a part of a longer text.
    const QString worker = "{workerA}";
    const QString site = "{siteA}";
    // The pair sits on either side of the bound: 10,000 characters are to be stored and 10,001
    // refused. In UTF-8 they take 30,000 and 30,003 bytes, so a server that counted bytes instead
    // of characters would fail the cases at the bound.
    const QString longest = hangul(10000);
    const QString tooLong = hangul(10001);
    // The columns that the checklist_records cases have in common. Each case adds one field to
    // them, so its outcome hangs on that field alone.
    const QJsonObject checklist{
        {"site_id", site}, {"template_key", "k"}, {"category", "c"}, {"title", "t"}, {"check_date", "2026-01-05"}};
    // Takes the row by value, so the shared checklist stays as it is and one case's field does not
    // leak into the next.
    auto with = [](QJsonObject row, const QString& key, const QJsonValue& value) {
        row.insert(key, value);
        return row;
    };
    // The profile cases walk worker A through two deletions. The administrator deletes, the
    // manager fails to clear or move that deletion, and the administrator restores; then the
    // manager deletes, fails to undo it, and the administrator restores again. That last step
    // matters to the rest of the list, where worker A is the writer of most inserts and must not
    // be a deleted user. Further down, the old submission is stored first and then updated, and
    // its two refused updates come after the allowed ones.
    QList<HeldCase> cases{
        // An administrator's deletion stands: only the administrator clears or moves it.
        {Kind::Update,
         Actor::Admin,
         "profiles",
         worker,
         {{"deleted_at", "2026-01-05T09:00:00+00:00"}},
         {},
         true,
         Outcome::Allowed,
         "the administrator deletes worker A"},
        {Kind::Update,
         Actor::ManagerA,
         "profiles",
         worker,
         {{"deleted_at", QJsonValue()}},
         {},
         true,
         Outcome::NotAllowed,
         "site A's manager brings the deleted worker back"},
        {Kind::Update,
         Actor::ManagerA,
         "profiles",
         worker,
         {{"deleted_at", "2026-02-01T00:00:00+00:00"}},
         {},
         true,
         Outcome::NotAllowed,
         "site A's manager moves the worker's deletion"},
        {Kind::Update,
         Actor::ManagerA,
         "profiles",
         worker,
         {{"deleted_at", QJsonValue()}, {"job_title", "반장"}},
         {},
         true,
         Outcome::NotAllowed,
         "site A's manager brings the deleted worker back beside another change"},
        {Kind::Update,
         Actor::Admin,
         "profiles",
         worker,
         {{"deleted_at", QJsonValue()}},
         {},
         true,
         Outcome::Allowed,
         "the administrator brings worker A back"},
        {Kind::Update,
         Actor::ManagerA,
         "profiles",
         worker,
         {{"deleted_at", "2026-01-06T09:00:00+00:00"}},
         {},
         true,
         Outcome::Allowed,
         "site A's manager deletes its worker"},
        {Kind::Update,
         Actor::ManagerA,
         "profiles",
         worker,
         {{"deleted_at", QJsonValue()}},
         {},
         true,
         Outcome::NotAllowed,
         "site A's manager undoes its own deletion"},
        {Kind::Update,
         Actor::Admin,
         "profiles",
         worker,
         {{"deleted_at", QJsonValue()}},
         {},
         true,
         Outcome::Allowed,
         "the administrator brings worker A back again"},

        // Text people type: at most 10,000 characters in each field outside forms write.
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"payload", QJsonObject{{"content", longest}}}},
         {},
         true,
         Outcome::Allowed,
         "a QR submission's content at the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"payload", QJsonObject{{"content", tooLong}}}},
         {},
         true,
         Outcome::TooLarge,
         "a QR submission's content past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"payload", QJsonObject{{"answers", QJsonArray{QJsonObject{{"note", tooLong}}}}}}},
         {},
         true,
         Outcome::TooLarge,
         "a QR checklist answer's note past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"writer_name", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a QR submission's writer name past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"form_title", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a QR submission's form title past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "hazards",
         {},
         {{"site_id", site}, {"content", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a hazard report's content past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "hazards",
         {},
         {{"site_id", site}, {"reporter_name", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a hazard report's reporter name past the bound"},
        {Kind::Insert,
         Actor::Admin,
         "hazards",
         {},
         {{"id", kHazard}, {"site_id", site}, {"content", longest}},
         {},
         true,
         Outcome::Allowed,
         "a hazard report's content at the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "improvements",
         {},
         {{"hazard_id", kHazard}, {"content", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "an improvement's content past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "checklist_records",
         {},
         with(checklist, "answers", QJsonObject{{"memo", longest}}),
         {},
         true,
         Outcome::Allowed,
         "a self-checklist's answer at the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "checklist_records",
         {},
         with(checklist, "answers", QJsonObject{{"memo", tooLong}}),
         {},
         true,
         Outcome::TooLarge,
         "a self-checklist's answer past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "checklist_records",
         {},
         with(checklist, "author_name", tooLong),
         {},
         true,
         Outcome::TooLarge,
         "a self-checklist's author name past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "heat_index_logs",
         {},
         {{"site_id", site}, {"log_date", "2026-01-05"}, {"etc_actions", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a heat checklist's actions past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "ra_library",
         {},
         {{"site_id", site}, {"created_by", worker}, {"hazard", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "a library entry's hazard past the bound"},
        {Kind::Insert,
         Actor::WorkerA,
         "ra_library",
         {},
         {{"site_id", site}, {"created_by", worker}, {"hazard", longest}},
         {},
         true,
         Outcome::Allowed,
         "a library entry's hazard at the bound"},
        {Kind::Update,
         Actor::WorkerA,
         "profiles",
         worker,
         {{"display_name", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "worker A's display name past the bound"},
        {Kind::Update,
         Actor::WorkerA,
         "profiles",
         worker,
         {{"display_name", longest}},
         {},
         true,
         Outcome::Allowed,
         "worker A's display name at the bound"},

        // A form's payload: at most 1 MB and 500 answers.
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"payload", manyAnswers()}},
         {},
         true,
         Outcome::TooLarge,
         "a QR submission of 501 answers"},
        {Kind::Insert,
         Actor::WorkerA,
         "qr_submissions",
         {},
         {{"site_id", site}, {"payload", oversizedPayload()}},
         {},
         true,
         Outcome::TooLarge,
         "a QR submission's payload past 1 MB"},

        // A row stored past both bounds before they existed is still removed, and refused only
        // when a value past a bound is written again.
        {Kind::StoredBefore,
         Actor::Admin,
         "qr_submissions",
         kOld,
         {{"site_id", site}, {"writer_name", hangul(50000)}, {"payload", oversizedPayload()}},
         {},
         true,
         Outcome::Allowed,
         "a QR submission stored past the bounds before them"},
        {Kind::Update,
         Actor::ManagerA,
         "qr_submissions",
         kOld,
         {{"form_key", "suggestion"}},
         {},
         true,
         Outcome::Allowed,
         "site A's manager changes another column of the old submission"},
        {Kind::Update,
         Actor::ManagerA,
         "qr_submissions",
         kOld,
         {{"deleted_at", "2026-01-05T09:00:00+00:00"}},
         {},
         true,
         Outcome::Allowed,
         "site A's manager removes the old submission from the inbox"},
        {Kind::Update,
         Actor::ManagerA,
         "qr_submissions",
         kOld,
         {{"writer_name", tooLong}},
         {},
         true,
         Outcome::TooLarge,
         "site A's manager writes a name past the bound into the old submission"},
        {Kind::Update,
         Actor::ManagerA,
         "qr_submissions",
         kOld,
         {{"payload", manyAnswers()}},
         {},
         true,
         Outcome::TooLarge,
         "site A's manager writes 501 answers into the old submission"},
    };

    // A public bucket takes what the program and the workers' apps store; only images and
    // PDF are served in place.
    int key = 0;
    // Each call takes the next key, from held/1.bin for the first type to held/14.bin for the
    // last, so no object meets one already stored and the outcome depends on the media type. The
    // extension is the same throughout and gives no hint of the type.
    auto store = [&](const QString& type, Outcome outcome, bool inPlace) {
        // For a Store case the table slot holds the bucket and the id slot the object's key; there
        // are no column values.
        cases.append({Kind::Store,
                      Actor::ManagerA,
                      "qr-files",
                      QString("held/%1.bin").arg(++key),
                      {},
                      type,
                      inPlace,
                      outcome,
                      QString("site A's manager stores %1 in a public bucket").arg(type)});
    };
    // XML appears here under several names, one of them with an arbitrary +xml suffix, and the
    // multipart type carries a parameter after a semicolon. A server that refused only a few exact
    // names would let some of these through. The false says nothing here, since an object that is
    // not stored is not served.
    for (const QString& type :
         {"application/rss+xml", "application/atom+xml", "application/vnd.x+xml", "text/xsl", "text/xml",
          "multipart/x-mixed-replace; boundary=x", "image/svg+xml", "text/html", "video/mp4"})
        store(type, Outcome::NotStored, false);
    store("image/png", Outcome::Allowed, true);
    store("application/pdf", Outcome::Allowed, true);
    // From here on the object is stored but expected back as an attachment, plain text included,
    // so the flag is false although the outcome is Allowed.
    store("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", Outcome::Allowed, false);
    store("application/x-hwp", Outcome::Allowed, false);
    store("text/plain", Outcome::Allowed, false);
    return cases;
}

// Only an exact match is replaced: "{siteA}" becomes the cast's site id, while a text such as
// "x{siteA}" comes back unchanged.
QString withCast(const QString& text, const AccessCast& cast)
{
    if (text == "{siteA}")
        return cast.siteA;
    if (text == "{workerA}")
        return cast.users.value(Actor::WorkerA);
    return text;
}

// Strings go through the text overload and objects are walked to any depth. Arrays, numbers,
// booleans and null come back as they are, so a placeholder has to be the value itself or sit in
// an object.
QJsonValue withCast(const QJsonValue& value, const AccessCast& cast)
{
    if (value.isString())
        return withCast(value.toString(), cast);
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        // The iterator yields a reference proxy; the explicit QJsonValue passes a plain value to
        // this overload. Assigning through the proxy writes into out, a copy, so the caller's
        // object keeps its placeholders. Keys are not replaced.
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = withCast(QJsonValue(it.value()), cast);
        return out;
    }
    return value;
}

} // namespace veltaro::test
