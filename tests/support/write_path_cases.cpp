#include "support/write_path_cases.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace veltaro::test {

using namespace embedded;
using WriteOutcome = WritePathCase::Outcome;

QString writePathName(WritePath path)
{
    switch (path) {
    case WritePath::Insert: return "insert";
    case WritePath::Update: return "update";
    case WritePath::Upsert: return "upsert onto the stored row";
    case WritePath::Replace: return "replace_children";
    case WritePath::SavePut: return "save_document put";
    case WritePath::SaveUpdate: return "save_document update";
    case WritePath::CreateUser: return "create-user";
    }
    return {};
}

QString outcomeName(WritePathCase::Outcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Allowed: return "allowed";
    case WriteOutcome::NotAllowed: return "refused (42501)";
    case WriteOutcome::TooLarge: return "refused (23514)";
    case WriteOutcome::OtherSite: return "refused (23503)";
    case WriteOutcome::TooMuchWork: return "refused (54000)";
    }
    return {};
}

namespace {

const QList<WritePath> kChangePaths{WritePath::Update, WritePath::Upsert, WritePath::SaveUpdate};

// The profile fields the create-user function writes from its body.
const QStringList kCreateUserFields{"display_name", "phone", "job_grade", "job_title"};

QString newCaseId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The bound on the text written into a column, if any: its own, else its table's.
std::optional<qint64> textBoundOf(const Schema& schema, const Table& table, const Column& column)
{
    if (column.type != ColumnType::Text && column.type != ColumnType::Jsonb)
        return std::nullopt;
    return schema.textBound(table.name, column.name);
}

// A bound this large (a picture kept as base64) is played once, on the first path that
// writes its table, past the bound and in ASCII: every path and the counting of characters,
// not bytes, are shown by the table's other columns.
constexpr qint64 kPlayedOnce = 100000;

// A value of `chars` characters in the column: the text, or one string inside the jsonb.
// Each value differs from the others (a site's name is its own).
QJsonValue textOf(const Column& column, qint64 chars)
{
    static int made = 0;
    QString text = QString::number(++made) + "-";
    text += QString(int(chars) - text.size(), chars > kPlayedOnce ? QChar(u'x') : QChar(u'가'));
    return column.type == ColumnType::Jsonb ? QJsonValue(QJsonObject{{"note", text}}) : QJsonValue(text);
}

class WriteCaseGenerator {
public:
    WriteCaseGenerator(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
        : schema_(schema), policy_(policy), cast_(cast), rows_(schema, policy, cast)
    {
    }

    QList<WritePathCase> run()
    {
        for (const Table& table : schema_.tables()) {
            const AccessRule* rule = policy_.rule(table.name);
            if (!rule || !table.viewOf.isEmpty() || table.primaryKey.size() != 1)
                continue;
            guardedColumns(table, *rule);
            fixedProfileColumns(table, *rule);
            pinnedColumns(table, *rule);
            authorColumn(table, *rule);
            textBounds(table, *rule);
        }
        for (const SiteLink& link : schema_.siteLinks())
            siteLink(link);
        reproductions();
        return cases_;
    }

private:
    static QString keyOf(const Table& table) { return table.primaryKey.first(); }

    // The column a replace names its parent by: the insert rule's child column.
    static QString parentColumnOf(const AccessRule& rule)
    {
        const AccessWho& who = rule[AccessOp::Insert];
        return who.kind == AccessWho::Kind::Child ? who.column : QString();
    }

    QList<WritePath> insertPaths(const AccessRule& rule) const
    {
        QList<WritePath> paths{WritePath::Insert, WritePath::SavePut};
        if (!parentColumnOf(rule).isEmpty())
            paths.insert(1, WritePath::Replace);
        return paths;
    }

    // The first of `actors` the rules let write the row on the path.
    std::optional<Actor> writer(const QList<Actor>& actors, WritePath path, const Table& table,
                                const QJsonObject& row) const
    {
        for (Actor actor : actors) {
            const bool inserts = path != WritePath::Update && path != WritePath::SaveUpdate;
            const bool changes = kChangePaths.contains(path);
            if ((!inserts || rows_.allowed(actor, AccessOp::Insert, table.name, row))
                && (!changes || rows_.allowed(actor, AccessOp::Update, table.name, row)))
                return actor;
        }
        return std::nullopt;
    }

    AccessStep storeStep(const Table& table, const QJsonObject& row, Actor actor) const
    {
        AccessStep step;
        step.kind = AccessStep::Kind::Setup;
        step.actor = actor;
        step.table = table.name;
        step.key = keyOf(table);
        step.id = row.value(step.key).toString();
        step.row = row;
        step.what = QString("%1: %2 stores a row the write cases need").arg(table.name, actorName(actor));
        return step;
    }

    // A new row of site A as `actor` sends it (its id in the author and owner columns).
    QJsonObject freshRow(const Table& table, Actor actor, const QJsonObject& values = {})
    {
        QJsonObject row = rows_.newRow(table.name);
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        return actor == Actor::Admin && policy_.rule(table.name)->authorColumn.isEmpty()
                   ? row
                   : rows_.inNameOf(table.name, row, actor);
    }

    // Who stores a row for a change case: the administrator, or the row's author where the
    // rule names one (an author column binds the administrator too).
    Actor storerOf(const Table& table, const QJsonObject& row) const
    {
        const QString author = policy_.rule(table.name)->authorColumn;
        if (author.isEmpty())
            return Actor::Admin;
        for (auto it = cast_.users.begin(); it != cast_.users.end(); ++it) {
            if (it.value() == row.value(author).toString())
                return it.key();
        }
        return Actor::Admin;
    }

    WritePathCase make(WritePath path, Actor actor, const Table& table, const QJsonObject& values, WriteOutcome outcome,
                       const QString& what)
    {
        WritePathCase c;
        c.setup = rows_.takeSetup();
        c.path = path;
        c.actor = actor;
        c.table = table.name;
        c.key = keyOf(table);
        c.id = values.value(c.key).toString();
        c.values = values;
        c.outcome = outcome;
        c.what = QString("%1: %2 %3 (%4) — expected %5")
                     .arg(table.name, actorName(actor), what, writePathName(path), outcomeName(outcome));
        return c;
    }

    // A new row written by `actor`.
    void addInsert(WritePath path, Actor actor, const Table& table, const QJsonObject& row, WriteOutcome outcome,
                   const QString& what, const QString& parentColumn = {})
    {
        WritePathCase c = make(path, actor, table, row, outcome, what);
        c.parentColumn = parentColumn.isEmpty() ? parentColumnOf(*policy_.rule(table.name)) : parentColumn;
        cases_ << c;
    }

    // `change` made by `actor` to `stored`, which the setup stores first unless `storeIt` is
    // false (a row of the cast, or one an earlier case stored). An upsert sends the whole row.
    void addChange(WritePath path, Actor actor, const Table& table, const QJsonObject& stored,
                   const QJsonObject& change, WriteOutcome outcome, const QString& what, bool storeIt = true)
    {
        QJsonObject sent = path == WritePath::Upsert ? stored : QJsonObject();
        for (auto it = change.begin(); it != change.end(); ++it)
            sent.insert(it.key(), it.value());
        WritePathCase c = make(path, actor, table, sent, outcome, what);
        c.id = stored.value(keyOf(table)).toString();
        if (storeIt)
            c.setup << storeStep(table, stored, storerOf(table, stored));
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (stored.contains(it.key())) // a column left out may hold its default
                c.storedNull.insert(it.key(), stored.value(it.key()).isNull());
        }
        cases_ << c;
    }

    // "set COLUMN: WHO": a new row carrying a value, and a stored row's value cleared or
    // given, by an account that writes the row but does not hold the column (refused) and
    // by its holder.
    void guardedColumns(const Table& table, const AccessRule& rule)
    {
        for (const AccessColumnSet& set : rule.columnSets) {
            for (const QString& name : set.columns) {
                const Column& column = *table.column(name);
                const QJsonObject probe = rows_.newRow(table.name);
                std::optional<Actor> other, holder;
                for (Actor actor : {Actor::WorkerA, Actor::LoneWorker, Actor::ManagerA}) {
                    if (!other && rows_.allowed(actor, AccessOp::Update, table.name, probe)
                        && !rows_.maySet(actor, table.name, name, probe))
                        other = actor;
                }
                for (Actor actor : {Actor::ManagerA, Actor::Admin}) {
                    if (!holder && rows_.maySet(actor, table.name, name, probe))
                        holder = actor;
                }
                for (const auto& [actor, outcome] :
                     {std::pair{other, WriteOutcome::NotAllowed}, {holder, WriteOutcome::Allowed}}) {
                    if (!actor)
                        continue;
                    for (WritePath path : insertPaths(rule)) {
                        const QJsonObject row = freshRow(table, *actor, {{name, rows_.sampleOf(column)}});
                        if (writer({*actor}, path, table, row))
                            addInsert(path, *actor, table, row, outcome, "gives " + name + " of a new row a value");
                    }
                    for (WritePath path : kChangePaths) {
                        const QJsonObject stored = freshRow(table, Actor::Admin, {{name, rows_.sampleOf(column)}});
                        if (writer({*actor}, path, table, stored))
                            addChange(path, *actor, table, stored, {{name, QJsonValue()}}, outcome,
                                      "clears " + name + " of a stored row");
                    }
                }
                if (!other)
                    continue;
                for (WritePath path : kChangePaths) {
                    const QJsonObject stored = freshRow(table, Actor::Admin, {{name, QJsonValue()}});
                    if (writer({*other}, path, table, stored))
                        addChange(path, *other, table, stored, {{name, rows_.sampleOf(column)}},
                                  WriteOutcome::NotAllowed, "gives " + name + " of a stored row a value");
                }
            }
        }
    }

    // The columns of an own profile only the administrator changes, changed by the owner.
    void fixedProfileColumns(const Table& table, const AccessRule& rule)
    {
        if (!rule.ownProfile)
            return;
        const QJsonObject own{{keyOf(table), cast_.users.value(Actor::WorkerA)}};
        for (const QString& name : AccessPolicy::fixedProfileColumns()) {
            const Column* column = table.column(name);
            if (!column || name == keyOf(table))
                continue;
            // Each unlike what a live worker's profile holds.
            QJsonValue value = rows_.sampleOf(*column);
            if (name == "site_id")
                value = cast_.siteB;
            else if (name == "role")
                value = "admin";
            else if (column->type == ColumnType::Boolean)
                value = name != "is_active";
            for (WritePath path : {WritePath::Update, WritePath::SaveUpdate})
                addChange(path, Actor::WorkerA, table, own, {{name, value}}, WriteOutcome::NotAllowed,
                          "changes " + name + " of its own profile", false);
        }
    }

    // A row an owner updates stays in its site: the owner moves its row to site B.
    void pinnedColumns(const Table& table, const AccessRule& rule)
    {
        for (const QString& name : rule.pinnedColumns()) {
            for (WritePath path : kChangePaths) {
                for (Actor owner : {Actor::ManagerA, Actor::WorkerA}) {
                    const QJsonObject stored = rows_.inNameOf(table.name, rows_.newRow(table.name), owner);
                    if (!rows_.allowed(owner, AccessOp::Update, table.name, stored)
                        || (!rule.authorColumn.isEmpty() && storerOf(table, stored) != owner))
                        continue;
                    addChange(path, owner, table, stored, {{name, cast_.siteB}}, WriteOutcome::NotAllowed,
                              "moves its own row to site B by " + name);
                    break;
                }
            }
        }
    }

    // "author: COLUMN": a new row carries its writer's own id there, never another's.
    void authorColumn(const Table& table, const AccessRule& rule)
    {
        if (rule.authorColumn.isEmpty())
            return;
        for (WritePath path : insertPaths(rule)) {
            for (Actor actor : {Actor::ManagerA, Actor::WorkerA, Actor::Admin}) {
                const QJsonObject own = freshRow(table, actor);
                if (!writer({actor}, path, table, own))
                    continue;
                addInsert(path, actor, table, own, WriteOutcome::Allowed, "writes a new row in its own name");
                QJsonObject forged = freshRow(table, actor);
                forged.insert(rule.authorColumn, cast_.users.value(Actor::ManagerB));
                addInsert(path, actor, table, forged, WriteOutcome::NotAllowed,
                          "writes a new row in site B's manager's name");
                break;
            }
        }
    }

    // The columns a write of `table` may bound: text and jsonb that no rule, key or link names.
    QList<const Column*> boundedColumns(const Table& table, const AccessRule& rule) const
    {
        QStringList skip = rule.columns() << keyOf(table);
        if (rule.ownProfile)
            skip << AccessPolicy::fixedProfileColumns();
        for (const ForeignKey& fk : table.foreignKeys)
            skip << fk.columns;
        for (const SiteLink& link : schema_.siteLinks()) {
            if (link.table == table.name)
                skip << link.column;
        }
        QList<const Column*> out;
        for (const Column& c : table.columns) {
            if (!skip.contains(c.name) && textBoundOf(schema_, table, c))
                out << &c;
        }
        return out;
    }

    // Each bounded column one character past its bound on every path (23514), and one
    // column at its bound per path (allowed), by the first account that writes there and
    // reads back what it wrote. A table of one row per site (its settings) takes no fresh
    // rows: its bounds are played elsewhere. A document save answers its rows whole, which a
    // table with columns hidden from readers (the sites' tokens) cannot give on the hosted
    // project: no document is saved into one.
    void textBounds(const Table& table, const AccessRule& rule)
    {
        const QList<const Column*> columns = boundedColumns(table, rule);
        const QStringList ruled = rule.columns();
        const bool onePerSite =
            std::any_of(table.uniqueKeys.begin(), table.uniqueKeys.end(), [&](const QStringList& key) {
                return std::all_of(key.begin(), key.end(), [&](const QString& c) { return ruled.contains(c); });
            });
        if (columns.isEmpty() || onePerSite)
            return;
        const QList<Actor> actors{Actor::WorkerA, Actor::ManagerA, Actor::Admin};
        if (rule.ownProfile) {
            const QJsonObject own{{keyOf(table), cast_.users.value(Actor::WorkerA)}};
            for (WritePath path : {WritePath::Update, WritePath::SaveUpdate}) {
                for (const Column* c : columns) {
                    const qint64 bound = *textBoundOf(schema_, table, *c);
                    if (c == columns.first())
                        addChange(path, Actor::WorkerA, table, own, {{c->name, textOf(*c, bound)}},
                                  WriteOutcome::Allowed, c->name + " of its own profile at the bound", false);
                    addChange(path, Actor::WorkerA, table, own, {{c->name, textOf(*c, bound + 1)}},
                              WriteOutcome::TooLarge, c->name + " of its own profile past the bound", false);
                }
            }
            createUserBounds(table, columns);
            return;
        }
        QList<const Column*> playedOnce;
        for (WritePath path : insertPaths(rule) + kChangePaths) {
            if (!rule.columnReads.isEmpty() && (path == WritePath::SavePut || path == WritePath::SaveUpdate))
                continue;
            for (const Column* c : columns) {
                const qint64 bound = *textBoundOf(schema_, table, *c);
                const bool change = kChangePaths.contains(path);
                const bool once = bound > kPlayedOnce;
                if (once && playedOnce.contains(c))
                    continue;
                for (const qint64 chars : {bound, bound + 1}) {
                    if (chars == bound && (c != columns.first() || once))
                        continue;
                    const WriteOutcome outcome = chars == bound ? WriteOutcome::Allowed : WriteOutcome::TooLarge;
                    const QString what = c->name + (chars == bound ? " at the bound" : " past the bound");
                    const QJsonObject probe = freshRow(table, Actor::Admin);
                    QList<Actor> readers;
                    for (Actor a : actors)
                        if (rows_.allowed(a, AccessOp::Read, table.name, rows_.inNameOf(table.name, probe, a)))
                            readers << a;
                    const std::optional<Actor> actor = writer(readers, path, table, probe);
                    if (!actor) {
                        rows_.takeSetup(); // nobody writes there this way
                        continue;
                    }
                    if (once)
                        playedOnce << c;
                    if (change) {
                        addChange(path, *actor, table, rows_.inNameOf(table.name, probe, *actor),
                                  {{c->name, textOf(*c, chars)}}, outcome, "writes " + what + " into a stored row");
                    } else {
                        QJsonObject row = rows_.inNameOf(table.name, probe, *actor);
                        row.insert(c->name, textOf(*c, chars));
                        addInsert(path, *actor, table, row, outcome, "writes a new row with " + what);
                    }
                }
            }
        }
    }

    // The function's profile write holds the same bound.
    void createUserBounds(const Table& table, const QList<const Column*>& columns)
    {
        for (const Column* c : columns) {
            if (!kCreateUserFields.contains(c->name))
                continue;
            const qint64 bound = *textBoundOf(schema_, table, *c);
            for (const qint64 chars : {bound, bound + 1}) {
                if (chars == bound && c->name != kCreateUserFields.first())
                    continue;
                addCreateUser(textOf(*c, chars), c->name,
                              chars == bound ? WriteOutcome::Allowed : WriteOutcome::TooLarge,
                              QString("creates a worker whose %1 is %2 characters").arg(c->name).arg(chars));
            }
        }
    }

    void addCreateUser(const QJsonValue& value, const QString& field, WriteOutcome outcome, const QString& what)
    {
        const Table& profiles = *schema_.table("profiles");
        QJsonObject body{{"email", QString("made-%1@write.test").arg(++accounts_)},
                         {"password", "write-pw-1"},
                         {"display_name", "새 사람"},
                         {"role", "worker"},
                         {"phone", QJsonValue()},
                         {"job_grade", QJsonValue()},
                         {"job_title", QJsonValue()}};
        body.insert(field, value);
        WritePathCase c = make(WritePath::CreateUser, Actor::Admin, profiles, body, outcome, what);
        c.id = newCaseId();
        cases_ << c;
    }

    // A link to a row of the same site (allowed) and of site B (23503) on every path; the
    // administrator is held too.
    void siteLink(const SiteLink& link)
    {
        const Table& table = *schema_.table(link.table);
        const Table& target = *schema_.table(link.target);
        const AccessRule& rule = *policy_.rule(link.table);
        const QString parentColumn = parentColumnOf(rule).isEmpty() ? link.column : parentColumnOf(rule);
        QList<WritePath> paths = insertPaths(rule) + kChangePaths;
        if (!paths.contains(WritePath::Replace))
            paths.insert(1, WritePath::Replace); // rows filed under the linked row (attendees of a log)
        const QList<Actor> actors{Actor::ManagerA, Actor::WorkerA, Actor::Admin};
        for (WritePath path : paths) {
            for (const bool otherSite : {false, true}) {
                const QJsonObject linked = rows_.newRow(target.name, otherSite);
                QList<AccessStep> setup = rows_.takeSetup();
                setup << storeStep(target, linked, Actor::Admin);
                const QJsonValue ref = linked.value(keyOf(target));
                const WriteOutcome outcome = otherSite ? WriteOutcome::OtherSite : WriteOutcome::Allowed;
                const QString what =
                    QString("links %1 to a row of %2 of site %3").arg(link.column, link.target, otherSite ? "B" : "A");
                const QJsonObject probe = freshRow(table, Actor::Admin);
                std::optional<Actor> actor = writer(actors, path, table, probe);
                if (!actor)
                    continue;
                if (kChangePaths.contains(path)) {
                    addChange(path, *actor, table, rows_.inNameOf(table.name, probe, *actor), {{link.column, ref}},
                              outcome, what);
                } else {
                    QJsonObject row = rows_.inNameOf(table.name, probe, *actor);
                    row.insert(link.column, ref);
                    addInsert(path, *actor, table, row, outcome, what, parentColumn);
                }
                cases_.last().setup = setup + cases_.last().setup;
            }
        }
        const QJsonObject linkedB = rows_.newRow(target.name, true);
        QList<AccessStep> setup = rows_.takeSetup();
        setup << storeStep(target, linkedB, Actor::Admin);
        addChange(WritePath::Update, Actor::Admin, table, freshRow(table, Actor::Admin),
                  {{link.column, linkedB.value(keyOf(target))}}, WriteOutcome::OtherSite,
                  QString("links %1 to a row of %2 of site B").arg(link.column, link.target));
        cases_.last().setup = setup + cases_.last().setup;
    }

    // Writes once seen getting through, each on the path it took.
    void reproductions()
    {
        // A report its manager deleted, brought back by a worker's upsert; its registration
        // mark cleared the same way.
        const Table& hazards = *schema_.table("hazards");
        QJsonObject hazard = freshRow(hazards, Actor::Admin, {{"content", "추락 위험"}});
        const QString deleted = "2026-01-05T09:00:00+00:00";
        addChange(WritePath::Update, Actor::ManagerA, hazards, hazard, {{"deleted_at", deleted}}, WriteOutcome::Allowed,
                  "deletes a hazard report");
        hazard.insert("deleted_at", deleted);
        addChange(WritePath::Upsert, Actor::WorkerA, hazards, hazard, {{"deleted_at", QJsonValue()}},
                  WriteOutcome::NotAllowed, "brings back the report its manager deleted", false);
        addChange(WritePath::Update, Actor::ManagerA, hazards, hazard, {{"ra_reflected_at", deleted}},
                  WriteOutcome::Allowed, "marks the report registered", false);
        hazard.insert("ra_reflected_at", deleted);
        addChange(WritePath::Upsert, Actor::WorkerA, hazards, hazard, {{"ra_reflected_at", QJsonValue()}},
                  WriteOutcome::NotAllowed, "clears the report's registration mark", false);

        addCreateUser(QString(300000, QChar(u'가')), "display_name", WriteOutcome::TooLarge,
                      "creates a worker whose name is 300,000 characters");

        // A worker's photo of its heat-index day: caption and storage path are bounded.
        const Table& photos = *schema_.table("photo_sheet_items");
        const Table& heatLogs = *schema_.table("heat_index_logs");
        for (const QString& column : {QString("caption"), QString("storage_path")}) {
            const QJsonObject day = freshRow(heatLogs, Actor::Admin);
            QList<AccessStep> setup = rows_.takeSetup();
            setup << storeStep(heatLogs, day, Actor::Admin);
            addInsert(WritePath::Insert, Actor::WorkerA, photos,
                      {{"id", newCaseId()},
                       {"owner_type", "heat_index"},
                       {"owner_id", day.value("id")},
                       {column, QString(1700000, QChar(u'x'))}},
                      WriteOutcome::TooLarge, "adds a photo whose " + column + " is 1.7 million characters");
            cases_.last().setup = setup;
            if (!textBoundOf(schema_, photos, *photos.column(column)))
                cases_.last().pending = "a text bound of photo_sheet_items." + column;
        }

        // References between rows of one site, pointed at site B's rows by site A's manager.
        const struct {
            const char* table;
            const char* column;
            const char* target;
        } references[] = {{"doc_files", "folder_id", "doc_folders"},
                          {"doc_folders", "parent_id", "doc_folders"},
                          {"ra_regular_items", "work_type_id", "ra_work_types"},
                          {"ra_susi_items", "work_type_id", "ra_work_types"}};
        for (const auto& r : references) {
            const Table& table = *schema_.table(r.table);
            const Table& target = *schema_.table(r.target);
            const QJsonObject ofB = rows_.newRow(target.name, true);
            QList<AccessStep> setup = rows_.takeSetup();
            setup << storeStep(target, ofB, Actor::Admin);
            addChange(WritePath::Update, Actor::ManagerA, table, freshRow(table, Actor::Admin),
                      {{r.column, ofB.value(keyOf(target))}}, WriteOutcome::OtherSite,
                      QString("points %1 at site B's %2").arg(r.column, r.target));
            cases_.last().setup = setup + cases_.last().setup;
            const QList<SiteLink>& links = schema_.siteLinks();
            if (std::none_of(links.begin(), links.end(),
                             [&](const SiteLink& link) { return link.table == r.table && link.column == r.column; }))
                cases_.last().pending = QString("a site link of %1.%2").arg(r.table, r.column);
        }

        // One save of 200,000 ops (some 20 MB) is refused whole before any op runs. Its ops
        // name no stored row: were the bound gone, the first op would fail at once (P0002)
        // rather than run a long save.
        WritePathCase save = make(WritePath::SaveUpdate, Actor::WorkerA, hazards, {{"content", "반복"}},
                                  WriteOutcome::TooMuchWork, "saves 200,000 ops in one call");
        save.id = newCaseId();
        save.repeat = 200000;
        cases_ << save;
    }

    const Schema& schema_;
    const AccessPolicy& policy_;
    const AccessCast& cast_;
    AccessRows rows_;
    QList<WritePathCase> cases_;
    int accounts_ = 0;
};

} // namespace

QList<WritePathCase> writePathCases(const Schema& schema, const AccessPolicy& policy, const AccessCast& cast)
{
    return WriteCaseGenerator(schema, policy, cast).run();
}

} // namespace veltaro::test
