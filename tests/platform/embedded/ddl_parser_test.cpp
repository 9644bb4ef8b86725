/*
 * Feeds small SQL scripts to DdlParser::apply and checks its three results: the Schema model, the
 * SQLite statements gathered in the optional list, and the DdlError thrown for input it refuses.
 * Most tests go through parse(), which starts from an empty Schema, so every script has to declare
 * the tables it uses. The accepting tests inspect tables, columns, keys, buckets, views, bounds
 * and links. The refusing tests compare the error text with a fragment, since the message is what
 * a migration's writer gets to see.
 */
#include "platform/embedded/ddl_parser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace veltaro::embedded;

namespace {

// Runs one script against a new Schema, so nothing carries over between calls. With ddl left null
// only the model is produced; pass a list to look at the generated SQLite statements too. A
// DdlError passes through to the caller, and the name "test.sql" is what the refusal tests expect
// at the start of its message.
Schema parse(const QString& sql, QByteArrayList* ddl = nullptr)
{
    Schema schema;
    DdlParser::apply(sql, "test.sql", schema, ddl);
    return schema;
}

// Reads the migration from the Qt resources, not from the source tree, so the test sees the text
// the program carries. A function that returns a value cannot use ASSERT_TRUE, so a failed open is
// recorded and the text is then empty; the caller's first ASSERT_NE on a table stops the test.
QString shippedMigration()
{
    QFile file(":/migrations/0001_core.sql"); // as compiled into the program
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(DdlParser, ReadsTheShippedMigrationWithKeysDefaultsAndBuckets)
{
    QByteArrayList ddl;
    const Schema schema = parse(shippedMigration(), &ddl);

    const Table* sites = schema.table("sites");
    // Looking up an unknown table gives null, so the lookup is asserted before the pointer is
    // used; EXPECT would go on and dereference it.
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(sites->primaryKey, QStringList{"id"});
    EXPECT_EQ(sites->column("id")->defaultValue.kind, ColumnDefault::Kind::RandomUuid);
    EXPECT_EQ(sites->column("is_active")->type, ColumnType::Boolean);
    EXPECT_EQ(sites->column("construction_start")->type, ColumnType::Date);
    EXPECT_EQ(sites->column("created_at")->defaultValue.kind, ColumnDefault::Kind::Now);

    const Table* autoLog = schema.table("site_auto_log");
    ASSERT_NE(autoLog, nullptr);
    // A conflict target has to match a whole unique key. The pair doc_type and site_id is unique
    // together, which says nothing about site_id alone, so the single column must be refused here,
    // while site_approval_settings does accept it.
    EXPECT_TRUE(autoLog->hasConflictTarget({"doc_type", "site_id"}));
    EXPECT_FALSE(autoLog->hasConflictTarget({"site_id"}));
    EXPECT_TRUE(schema.table("site_approval_settings")->hasConflictTarget({"site_id"}));
    EXPECT_TRUE(schema.table("document_archive")->hasConflictTarget({"source_doc_id", "doc_type"}));

    const Table* profiles = schema.table("profiles");
    ASSERT_EQ(profiles->foreignKeys.size(), 1);
    EXPECT_EQ(profiles->foreignKeys[0].refTable, "sites");
    EXPECT_EQ(schema.table("worker_profiles")->column("photo_urls")->type, ColumnType::Jsonb);

    for (const QString bucket : {"photo-sheets", "worker-docs", "documents"}) {
        // The bucket comes back as an optional, so its presence is asserted before the next line
        // dereferences it. Streaming the name tells which of the three is missing.
        ASSERT_TRUE(schema.bucket(bucket).has_value()) << bucket.toStdString();
        EXPECT_TRUE(schema.bucket(bucket)->isPublic);
    }
    // The hosted-only section (functions, policies) never reaches SQLite.
    EXPECT_FALSE(ddl.join('\n').contains("policy"));
}

TEST(DdlParser, HonoursLiteralDefaultsIndexesAndLaterColumns)
{
    // One script mixes defaults written inside the table with an index, columns and a constraint
    // that arrive in later statements, because the model must end up the same whichever way a
    // thing was declared. Table a refers to itself through parent, and b names both of its
    // constraints.
    const Schema schema = parse(R"(
        create table a (id uuid primary key, n integer not null default -3, j jsonb default '[]'::jsonb,
                        flag boolean default false, label text default 'it''s', by_user uuid default auth.uid());
        create unique index if not exists a_n_key on public.a (n);
        alter table a add column if not exists extra numeric default 1.5;
        alter table a add column parent uuid references a (id) on delete set null;
        alter table a add constraint a_label_key unique (label);
        create table b (id bigint, a_id uuid, constraint b_pk primary key (id),
                        constraint b_a foreign key (a_id) references a (id) on delete cascade);
    )");
    const Table* a = schema.table("a");
    // The minus sign belongs to the literal: "default -3" must be stored as the number -3.
    EXPECT_EQ(a->column("n")->defaultValue.literal.toLongLong(), -3);
    // The ::jsonb cast is dropped and the quoted text kept, so '[]'::jsonb becomes the string [].
    EXPECT_EQ(a->column("j")->defaultValue.literal.toString(), "[]");
    EXPECT_EQ(a->column("flag")->defaultValue.literal.toBool(), false);
    // A doubled quote inside an SQL string stands for one, so 'it''s' is stored as it's.
    EXPECT_EQ(a->column("label")->defaultValue.literal.toString(), "it's");
    // auth.uid() has no fixed value to store, so the default is kept as a kind that is resolved
    // later, not as a literal.
    EXPECT_EQ(a->column("by_user")->defaultValue.kind, ColumnDefault::Kind::CurrentUser);
    EXPECT_EQ(a->column("extra")->type, ColumnType::Numeric);
    // A unique index created after the table counts as a conflict target just like a unique
    // constraint, and so does the one added by "add constraint" for label.
    EXPECT_TRUE(a->hasConflictTarget({"n"}));
    EXPECT_TRUE(a->hasConflictTarget({"label"}));
    // The inline "references" on the added column is the only key of a: the plain columns and
    // by_user must not yield one.
    ASSERT_EQ(a->foreignKeys.size(), 1);
    EXPECT_EQ(a->foreignKeys[0].columns, QStringList{"parent"});
    const Table* b = schema.table("b");
    ASSERT_EQ(b->foreignKeys.size(), 1);
    // A key declared with "constraint b_a" keeps that name. The columns it refers to and its
    // delete action are read as well, the action in lower case.
    EXPECT_EQ(b->foreignKeys[0].name, "b_a");
    EXPECT_EQ(b->foreignKeys[0].refColumns, QStringList{"id"});
    EXPECT_EQ(b->foreignKeys[0].onDelete, "cascade");
}

// An index a later migration replaces is dropped there, never one of another schema.
TEST(DdlParser, DropsAnIndex)
{
    // The list is needed here because a dropped index shows only in the generated statements that
    // this test compares.
    QByteArrayList ddl;
    parse(R"(
        create table a (id uuid primary key, n integer);
        create index if not exists a_n_idx on public.a (n);
        drop index if exists public.a_n_idx;
        drop index a_other_idx;
    )",
          &ddl);
    // The two drops are the last statements of the script, so they are the last two entries. Both
    // come out with IF EXISTS and without the public prefix, although the second was written
    // without "if exists". value() yields an empty array when the list is too short, which fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(ddl.value(ddl.size() - 2), "DROP INDEX IF EXISTS \"a_n_idx\"");
    EXPECT_EQ(ddl.last(), "DROP INDEX IF EXISTS \"a_other_idx\"");
    // Only the public schema may be named; an index of storage must be refused, not dropped under
    // its bare name.
    EXPECT_THROW(parse("create table a (id uuid primary key); drop index storage.a_idx;"), DdlError);
}

TEST(DdlParser, SetsTheDefaultOfAColumnDeclaredEarlier)
{
    // The word "column" is optional in this statement, so both spellings appear. Neither column
    // had a default when the table was created, so what is checked below can only come from the
    // later statements.
    const Schema schema = parse(R"(
        create table a (id uuid primary key, updated_at timestamptz, n integer);
        alter table public.a alter column updated_at set default now();
        alter table a alter n set default 4;
    )");
    const Table* a = schema.table("a");
    EXPECT_EQ(a->column("updated_at")->defaultValue.kind, ColumnDefault::Kind::Now);
    EXPECT_EQ(a->column("n")->defaultValue.literal.toLongLong(), 4);
    // Three refusals around the same statement: a column that does not exist, dropping a default,
    // and a text value for an integer column.
    for (const char* sql :
         {"create table a (id uuid primary key); alter table a alter column nope set default 1",
          "create table a (id uuid primary key, n integer); alter table a alter column n drop default",
          "create table a (id uuid primary key, n integer); alter table a alter column n set default 'x'"}) {
        EXPECT_THROW(parse(sql), DdlError) << sql;
    }
}

TEST(DdlParser, AStampTriggerMakesCreatedAtTheServers)
{
    // The trigger marks created_at and leaves the other timestamptz column alone, so the stamp
    // does not follow from the column's type.
    const Schema schema = parse(R"(
        create table a (id uuid primary key, created_at timestamptz not null default now(), at timestamptz);
        create or replace trigger a_created_at before insert or update on public.a
          for each row execute function public.stamp_created_at();
    )");
    EXPECT_TRUE(schema.table("a")->column("created_at")->stampedByServer);
    EXPECT_FALSE(schema.table("a")->column("at")->stampedByServer);
    // Each script differs from the accepted one in what the stamp depends on: another function,
    // created_at without default now(), a table never declared, a trigger that runs after insert
    // only, and a different function on a table with no created_at.
    for (
        const char* sql :
        {"create table a (id uuid primary key, created_at timestamptz default now()); "
         "create or replace trigger t before insert or update on a for each row execute function public.other()",
         "create table a (id uuid primary key, created_at timestamptz); "
         "create or replace trigger t before insert or update on a for each row execute function public.stamp_created_at()",
         "create or replace trigger t before insert or update on a for each row execute function public.stamp_created_at()",
         "create table a (id uuid primary key, created_at timestamptz default now()); "
         "create or replace trigger t after insert on a for each row execute function public.stamp_created_at()",
         "create table a (id uuid primary key, name text); "
         "create or replace trigger t before insert or update on a for each row execute function "
         "public.refuse_second_live_site_name()"}) {
        EXPECT_THROW(parse(sql), DdlError) << sql;
    }
}

TEST(DdlParser, SkipsHostedOnlySectionsOnPurpose)
{
    // The statements between the markers are ones the parser would refuse elsewhere, such as
    // "enable row level security", and the function body has semicolons inside $$ quotes. Table b
    // comes after the end marker to show that reading resumes there.
    const Schema schema = parse(R"(
create table a (id uuid primary key);
-- hosted-only: begin
alter table a enable row level security;
create policy "x" on a for all to authenticated using (true);
create function f() returns trigger language plpgsql as $$ begin return new; end $$;
-- hosted-only: end
create table b (id uuid primary key);
)");
    EXPECT_NE(schema.table("a"), nullptr);
    EXPECT_NE(schema.table("b"), nullptr);
}

TEST(DdlParser, RefusesWhatItCannotHonourNamingFileAndLine)
{
    // Each row pairs a script with a fragment its message must contain. Rows that need a table
    // declare it first, so the refusal comes from the statement under test and not from an
    // undeclared name. A hosted-only section left open is refused too, as otherwise the rest of a
    // migration could be skipped unnoticed.
    const struct {
        const char* sql;
        const char* mentions;
    } cases[] = {
        {"create view v as select 1", "expected \"from\""},
        {"create table a (id uuid primary key); create view v as select nope from a", "unknown column"},
        {"create table a (id uuid primary key); create view v as select case id when 'x' then 'y' end from a",
         "needs a name"},
        {"create view v as select id from missing", "not declared"},
        {"create table a (id uuid primary key); create view v as select id from a where id is null", "unexpected text"},
        {"create table a (id uuid primary key); create view v as select id, id from a", "named twice"},
        {"create table a (id uuid primary key); create view a as select id from a", "already declared"},
        {"create table a (id uuid primary key); create view v as select lower(id) as x from a", "unknown column lower"},
        {"create table a (id uuid primary key, n integer check (n > 0))", "column constraint"},
        {"create table a (id uuid primary key, check (id is not null))", "check constraints"},
        {"create table a (id uuid primary key, tags text[])", "array"},
        {"create table a (id uuid primary key, at timestamp)", "use timestamptz"},
        {"create table a (id uuid primary key, shape polygon)", "column type"},
        {"create table a (id uuid primary key, n text default lower('X'))", "default"},
        {"create table a (id uuid primary key, n integer default 'abc')", "does not fit"},
        {"create table a (id uuid primary key, s uuid references missing (id))", "not declared"},
        {"create table a (n integer)", "primary key"},
        {"create table _secret (id uuid primary key)", "reserved"},
        {"create table auth.users (id uuid primary key)", "schema public"},
        {"create table a (id uuid primary key); create table a (id uuid primary key)", "declared twice"},
        {"create table a (id uuid primary key, unique (nope))", "unknown column"},
        {"alter table a enable row level security", "not declared"},
        {"create table a (id uuid primary key); alter table a enable row level security", "expected \"add\""},
        {"create table a (id uuid primary key, b uuid); alter table a add foreign key (b) references a (id)",
         "existing table"},
        {"create table a (id uuid primary key); alter table a add column n integer not null", "needs a default"},
        {"create extension postgis", "pgcrypto"},
        {"insert into public.sites (id) values ('x')", "storage.buckets"},
        {"create table a (id uuid primary key);\n-- hosted-only: begin\ncreate policy", "not closed"},
        {"grant select on a to anon", "not supported"},
    };
    for (const auto& c : cases) {
        // A plain try block is used instead of EXPECT_THROW because the message itself is
        // inspected.
        try {
            parse(c.sql);
            // Reached only when parse() returns. ADD_FAILURE does not stop the test, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const DdlError& error) {
            const QString message = QString::fromUtf8(error.what());
            // The file name must come first; the fragment may stand anywhere after it.
            EXPECT_TRUE(message.startsWith("test.sql:")) << message.toStdString();
            EXPECT_TRUE(message.contains(c.mentions)) << c.sql << " -> " << message.toStdString();
        }
    }
}

TEST(DdlParser, ReadsAReadOnlyViewOverOneTable)
{
    QByteArrayList ddl;
    // The view covers the forms that are read: a case over a column, a case with a condition, a
    // renamed column and a plain one. "security_invoker" is accepted but does not appear in the
    // statement expected below.
    const Schema schema = parse("create table t (id uuid primary key, kind text, day date);\n"
                                "create or replace view public.v with (security_invoker = true) as select\n"
                                "  case kind when 'a' then 'x' when 'it''s' then 'y' else 'z' end as code,\n"
                                "  case when kind = 'a' then 1 else null end as n, kind as label, day from public.t",
                                &ddl);
    // relation() finds the view, while table() must not: code that asks for a table would
    // otherwise take the view for one.
    const Table* view = schema.relation("v");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(schema.table("v"), nullptr) << "a view is not a table";
    EXPECT_EQ(view->viewOf, "t");
    QStringList names;
    for (const Column& c : view->columns)
        names << c.name;
    EXPECT_EQ(names, (QStringList{"code", "n", "label", "day"}));
    EXPECT_EQ(view->column("day")->type, ColumnType::Date) << "a copied column keeps its type";
    EXPECT_EQ(view->column("code")->type, ColumnType::Text);
    // One statement for the table and two for the view. SQLite has no CREATE OR REPLACE VIEW, so
    // the replacement is a drop followed by a create, in that order.
    ASSERT_EQ(ddl.size(), 3);
    EXPECT_EQ(ddl.at(1), "DROP VIEW IF EXISTS \"v\"");
    // The statement starts with the base row's rowid under a reserved name that is absent from the
    // view's column list checked above. Every column gets an explicit alias, even day, which keeps
    // its own name.
    EXPECT_EQ(ddl.at(2), "CREATE VIEW \"v\" AS SELECT b.rowid AS \"__base_rowid\", CASE b.\"kind\" WHEN 'a' THEN 'x' "
                         "WHEN 'it''s' THEN 'y' ELSE 'z' END AS \"code\", CASE WHEN b.\"kind\" = 'a' THEN 1 ELSE NULL "
                         "END AS \"n\", b.\"kind\" AS \"label\", b.\"day\" AS \"day\" FROM \"t\" b");
}

TEST(DdlParser, ReportsTheLineOfTheRefusedStatement)
{
    try {
        parse("create table a (id uuid primary key);\n\n\ncreate table b (id uuid primary key, x money);");
        FAIL() << "accepted";
    } catch (const DdlError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("test.sql:4:")) << error.what();
    }
}

// The access declarations of bounds and links: a column bound in place of its table's, a
// column named unbounded with a reason, a link through a child's parent that may name a gone
// row, and what each refuses.
TEST(DdlParser, ReadsBoundsAndLinksColumnByColumn)
{
    // The base every script of this test builds on. folders and logs carry their own site_id,
    // while lines reaches its site only through log_id, as its access rule says. The trailing
    // newline lets another statement be appended directly.
    const QString tables = "create table sites (id uuid primary key);\n"
                           "create table folders (id uuid primary key, site_id uuid);\n"
                           "create table logs (id uuid primary key, site_id uuid references sites (id), note text,\n"
                           "  sign text, extra jsonb, folder_id uuid references folders (id) on delete set null);\n"
                           "create table lines (id uuid primary key, log_id uuid references logs (id), line_of text);\n"
                           "insert into access.rules (target, rule) values ('lines', 'child of logs via log_id');\n";
    QByteArrayList ddl;
    const Schema schema =
        parse(tables
                  + "insert into access.text_limits (source, max_chars) values ('logs', '100');\n"
                    "insert into access.column_text_limits (source, column_name, max_chars) values\n"
                    "  ('logs', 'sign', '5000'), ('lines', 'line_of', '36');\n"
                    "insert into access.unbounded_text (source, column_name, reason) values\n"
                    "  ('logs', 'extra', '측정기가 보낸 그대로');\n"
                    "insert into access.site_links (source, link, target) values ('logs', 'folder_id', 'folders');\n"
                    "insert into access.site_links (source, link, target, missing_ok) values\n"
                    "  ('lines', 'line_of', 'logs', true);",
              &ddl);
    // The table's bound of 100 applies to note, which has no entry of its own. sign takes 5000
    // from its column entry, and extra has no bound at all because it is named unbounded.
    EXPECT_EQ(schema.textBound("logs", "note"), 100);
    EXPECT_EQ(schema.textBound("logs", "sign"), 5000);
    EXPECT_EQ(schema.textBound("logs", "extra"), std::nullopt);
    // A column bound works without a table bound: lines has none, yet line_of is held to 36.
    EXPECT_EQ(schema.textBound("lines", "line_of"), 36);
    EXPECT_EQ(schema.textBound("folders", "id"), std::nullopt);
    ASSERT_EQ(schema.siteLinks().size(), 2);
    // The links keep the order of their inserts, and missing_ok is false when the insert leaves it
    // out.
    EXPECT_FALSE(schema.siteLinks()[0].missingOk);
    EXPECT_TRUE(schema.siteLinks()[1].missingOk);
    // A deletion of a folder another site's log names is refused by a trigger; the text link
    // has no key, so deleting its log rewrites nothing.
    QByteArrayList guards;
    // Picks the delete triggers out of all generated statements. Two links are declared but only
    // folder_id has a foreign key, so one guard is expected.
    for (const QByteArray& statement : ddl)
        if (statement.contains("BEFORE DELETE"))
            guards << statement;
    ASSERT_EQ(guards.size(), 1);
    EXPECT_TRUE(guards[0].contains("ON \"folders\"")) << guards[0].constData();
    EXPECT_TRUE(guards[0].contains("violates foreign key constraint \"logs_folder_id_site\"")) << guards[0].constData();

    // Covers an unknown column, a uuid column, a bound of zero and a reason of blanks only. A
    // column both bounded and unbounded is refused in either order, since each insert has to look
    // for the other. The last two rows name sites, which is not itself a site table, and give a
    // quoted word where a boolean is required.
    const struct {
        const char* sql;
        const char* mentions;
    } refused[] = {
        {"insert into access.column_text_limits (source, column_name, max_chars) values ('logs', 'nope', '5')",
         "text or jsonb column"},
        {"insert into access.column_text_limits (source, column_name, max_chars) values ('logs', 'site_id', '5')",
         "text or jsonb column"},
        {"insert into access.column_text_limits (source, column_name, max_chars) values ('logs', 'note', '0')",
         "positive bound"},
        {"insert into access.unbounded_text (source, column_name, reason) values ('logs', 'note', ' ')", "a reason"},
        {"insert into access.column_text_limits (source, column_name, max_chars) values ('logs', 'note', '5');\n"
         "insert into access.unbounded_text (source, column_name, reason) values ('logs', 'note', 'x')",
         "has a bound"},
        {"insert into access.unbounded_text (source, column_name, reason) values ('logs', 'note', 'x');\n"
         "insert into access.column_text_limits (source, column_name, max_chars) values ('logs', 'note', '5')",
         "named unbounded"},
        {"insert into access.site_links (source, link, target) values ('logs', 'folder_id', 'sites')", "site tables"},
        {"insert into access.site_links (source, link, target, missing_ok) values ('logs', 'folder_id', 'folders', 'yes')",
         "true or false"},
    };
    for (const auto& c : refused) {
        try {
            // Each script runs on the bare tables, without the bounds and links accepted above, so
            // a conflict such as "has a bound" can only come from the script's own inserts.
            parse(tables + c.sql);
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const DdlError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.mentions)) << c.sql << " -> " << error.what();
        }
    }
}
