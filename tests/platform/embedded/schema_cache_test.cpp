#include "embedded_fixture.h"
#include "platform/embedded/builtin_migrations.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/schema_cache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <bit>

using namespace veltaro;
using namespace veltaro::embedded;
using namespace veltaro::test;

namespace {

QList<QPair<QString, QByteArray>> programMigrations()
{
    QList<QPair<QString, QByteArray>> out;
    for (const QString& name : QDir(":/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(":/migrations/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        out.append({name, file.readAll()});
    }
    return out;
}

Schema parsed(const QList<QPair<QString, QByteArray>>& migrations)
{
    Schema schema;
    for (const auto& [name, bytes] : migrations)
        DdlParser::apply(QString::fromUtf8(bytes), name, schema, nullptr);
    return schema;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QByteArray kKey = schemaCacheKey("the data folder's secret");

// The stored layout spelled out byte by byte, as every cache so far was written: numbers
// big-endian, a string as its UTF-16BE byte count (0xffffffff: null) and units.
struct Bytes {
    QByteArray out;

    Bytes& u8(quint8 v)
    {
        out += char(v);
        return *this;
    }
    Bytes& u32(quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char(v >> shift);
        return *this;
    }
    Bytes& i64(qint64 v) { return u32(quint32(quint64(v) >> 32)).u32(quint32(v)); }
    Bytes& real(double v) { return i64(std::bit_cast<qint64>(v)); }
    Bytes& str(const QString& s)
    {
        if (s.isNull())
            return u32(0xffffffff);
        u32(quint32(s.size() * 2));
        for (QChar c : s)
            u8(quint8(c.unicode() >> 8)).u8(quint8(c.unicode()));
        return *this;
    }
    // A table of one column: name, type, not null, default kind, stamped, then the literal.
    Bytes& oneColumnTable(quint8 type, quint8 defaultKind, quint8 literalKind)
    {
        str("t").str({}).u32(0).u32(1).str("c").u8(type).u8(0).u8(defaultKind).u8(0).u8(literalKind);
        return u32(0).u32(0).u32(0); // primary key, unique keys, foreign keys
    }
};

} // namespace

TEST(SchemaCache, TheProgramsSchemaComesBackWhole)
{
    const auto migrations = programMigrations();
    const QByteArray digest = migrationsDigest(migrations);
    const Schema schema = parsed(migrations);
    const QByteArray cache = writeSchemaCache(schema, digest, kKey);
    ASSERT_FALSE(cache.isEmpty());

    const std::optional<Schema> read = readSchemaCache(cache, digest, kKey);
    ASSERT_TRUE(read);
    EXPECT_EQ(writeSchemaCache(*read, digest, kKey), cache); // every table, view, rule, link and limit
    EXPECT_EQ(read->tables().size(), schema.tables().size());
    EXPECT_EQ(read->views().size(), schema.views().size());
    EXPECT_EQ(read->declaredRules().size(), schema.declaredRules().size());
    const Table* sites = read->table("sites");
    ASSERT_TRUE(sites);
    EXPECT_EQ(sites->column("id")->defaultValue.kind, ColumnDefault::Kind::RandomUuid);
}

TEST(SchemaCache, ACacheOfOtherMigrationsOrDamagedIsNotRead)
{
    auto migrations = programMigrations();
    const QByteArray digest = migrationsDigest(migrations);
    const QByteArray cache = writeSchemaCache(parsed(migrations), digest, kKey);

    auto edited = migrations;
    edited.back().second += "\n-- a comment\n";
    auto renamed = migrations;
    renamed.back().first += "x";
    EXPECT_NE(migrationsDigest(edited), digest);
    EXPECT_NE(migrationsDigest(renamed), digest);
    EXPECT_NE(migrationsDigest(migrations.mid(1)), digest);
    EXPECT_EQ(readSchemaCache(cache, migrationsDigest(edited), kKey), std::nullopt);

    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty", {}},
        {"cut in half", cache.left(cache.size() / 2)},
        {"one byte short", cache.chopped(1)},
        {"a byte more", cache + 'x'},
        {"a byte changed in the schema", QByteArray(cache).replace(cache.size() - 100, 1, "\x7f")},
        {"a byte changed in the middle", QByteArray(cache).replace(cache.size() / 2, 1, "\x01")},
        {"another layout's mark", QByteArray(cache).replace("cache 3", "cache 9")},
        {"not a cache", QByteArray("create table x (id uuid primary key);")},
    };
    for (const auto& d : damaged)
        EXPECT_EQ(readSchemaCache(d.bytes, digest, kKey), std::nullopt) << d.name;
    // The hash is keyed: a cache another folder wrote, or one with a payload changed and its
    // hash recomputed without the key, is not read.
    EXPECT_EQ(readSchemaCache(cache, digest, schemaCacheKey("another folder's secret")), std::nullopt);
    EXPECT_TRUE(readSchemaCache(cache, digest, kKey));
}

TEST(SchemaCache, ADamagedPayloadIsRefusedWithoutReadingPastItsBytes)
{
    Schema schema;
    Table notes;
    notes.name = "notes";
    notes.columns = {{.name = "id", .type = ColumnType::Uuid, .notNull = true}};
    notes.primaryKey = {"id"};
    schema.addTable(notes);
    const QByteArray good = writeSchemaCache(schema, "d", kKey);
    ASSERT_TRUE(readSchemaCache(good, "d", kKey));

    // A column type past the last one, as a damaged file could hold it.
    const QByteArray payload = good.mid(good.indexOf(QByteArray("\0\0\0\1", 4)));
    for (qsizetype at = 0; at < payload.size(); ++at) {
        QByteArray changed = payload;
        changed[at] = char(0xff);
        readSchemaPayload(changed); // answers or refuses; never reads past its bytes
    }
    EXPECT_EQ(readSchemaPayload(QByteArray("\xff\xff\xff\xff", 4)), std::nullopt); // four billion tables
}

// Every value the cache holds comes back as written: null and empty strings, text beyond the
// basic plane, each literal kind at its edges, 64-bit bounds, the last type and kinds.
TEST(SchemaCache, EveryKindOfValueComesBackAsWritten)
{
    using K = ColumnDefault::Kind;
    Schema schema;
    Table sites;
    sites.name = "sites";
    sites.columns = {{.name = "id", .type = ColumnType::Uuid, .notNull = true, .defaultValue = {K::RandomUuid, {}}},
                     {.name = "site_id", .type = ColumnType::Uuid}};
    sites.primaryKey = {"id"};
    schema.addTable(sites);
    Table notes;
    notes.name = "notes";
    notes.columns = {
        {.name = "id", .type = ColumnType::Uuid, .notNull = true, .defaultValue = {K::RandomUuid, {}}},
        {.name = "site_id", .type = ColumnType::Uuid},
        {.name = "body", .type = ColumnType::Jsonb, .defaultValue = {K::Literal, QString("안전 점검 😷")}},
        {.name = "memo", .type = ColumnType::Text, .defaultValue = {K::Literal, QString("")}},
        {.name = "n", .type = ColumnType::BigInt, .defaultValue = {K::Literal, std::numeric_limits<qint64>::min()}},
        {.name = "ratio", .type = ColumnType::Numeric, .defaultValue = {K::Literal, -0.1}},
        {.name = "big", .type = ColumnType::Numeric, .defaultValue = {K::Literal, 1e300}},
        {.name = "done", .type = ColumnType::Boolean, .notNull = true, .defaultValue = {K::Literal, true}},
        {.name = "open", .type = ColumnType::Boolean, .defaultValue = {K::Literal, false}},
        {.name = "author", .type = ColumnType::Uuid, .defaultValue = {K::CurrentUser, {}}},
        {.name = "created_at", .type = ColumnType::Timestamptz, .defaultValue = {K::Now, {}}, .stampedByServer = true},
    };
    notes.primaryKey = {"id"};
    notes.uniqueKeys = {{"site_id", "n"}, {"memo"}};
    notes.foreignKeys = {{"notes_site_fk", {"site_id"}, "sites", {"id"}, "cascade"},
                         {"", {"author"}, "sites", {"id"}, {}}};
    schema.addTable(notes);
    Table view;
    view.name = "note_list";
    view.viewOf = "notes";
    view.viewReads = {"id", "body"};
    view.columns = {{.name = "id", .type = ColumnType::Uuid}};
    schema.setView(view);
    schema.setBucket({"photos", true});
    schema.setBucket({"", false});
    schema.declareRule({"notes", "read: site; write: site manager", "0001_안전.sql:12"});
    schema.declareSiteLink({"notes", "site_id", "sites", "0001.sql:20", true});
    schema.declareJsonLimit({"notes", "body", std::numeric_limits<qint64>::max(), {}, 1});
    schema.declareTextLimit({"notes", qint64(1) << 40});
    schema.declareTextLimit({"notes", 400, "memo"});
    schema.declareUnboundedText({"notes", "body", "측정값 그대로"});

    const QByteArray cache = writeSchemaCache(schema, "d", kKey);
    ASSERT_FALSE(cache.isEmpty());
    const std::optional<Schema> read = readSchemaCache(cache, "d", kKey);
    ASSERT_TRUE(read);
    EXPECT_EQ(writeSchemaCache(*read, "d", kKey), cache); // null and empty strings write apart

    const Table* back = read->table("notes");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->viewOf.isNull());
    EXPECT_EQ(back->column("body")->defaultValue.literal, QVariant(QString("안전 점검 😷")));
    const QVariant memo = back->column("memo")->defaultValue.literal;
    EXPECT_EQ(memo.typeId(), QMetaType::QString);
    EXPECT_TRUE(memo.toString().isEmpty() && !memo.toString().isNull());
    EXPECT_EQ(back->column("n")->defaultValue.literal, QVariant(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(back->column("ratio")->defaultValue.literal, QVariant(-0.1));
    EXPECT_EQ(back->column("big")->defaultValue.literal, QVariant(1e300));
    EXPECT_EQ(back->column("done")->defaultValue.literal, QVariant(true));
    EXPECT_EQ(back->column("open")->defaultValue.literal, QVariant(false));
    EXPECT_EQ(back->column("author")->defaultValue.kind, K::CurrentUser);
    EXPECT_TRUE(back->column("created_at")->stampedByServer);
    EXPECT_EQ(back->foreignKeys.value(1).onDelete, QString());
    EXPECT_EQ(read->view("note_list")->viewReads, QStringList({"id", "body"}));
    EXPECT_EQ(read->declaredRules().value(0).source, "0001_안전.sql:12");
    EXPECT_EQ(read->jsonLimits().value(0).maxBytes, std::numeric_limits<qint64>::max());
    EXPECT_TRUE(read->jsonLimits().value(0).listKey.isNull());
    EXPECT_EQ(read->textLimits().value(0).maxChars, qint64(1) << 40);
    EXPECT_EQ(read->textBound("notes", "memo"), 400);
    EXPECT_EQ(read->textBound("notes", "body"), std::nullopt);
    EXPECT_EQ(read->unboundedText().value(0).reason, "측정값 그대로");
    EXPECT_TRUE(read->siteLinks().value(0).missingOk);
    EXPECT_TRUE(read->bucket("photos")->isPublic);
}

// A payload laid out by hand as caches on disk hold it reads to the values it spells.
TEST(SchemaCache, ThePayloadLayoutOnDiskIsRead)
{
    Bytes payload; // one table: name, view of (empty), view reads, then three columns
    payload.u32(1).str("notes").str("").u32(0).u32(3);
    payload.str("id").u8(quint8(ColumnType::Uuid)).u8(1).u8(quint8(ColumnDefault::Kind::RandomUuid)).u8(0).u8(0);
    payload.str("score").u8(quint8(ColumnType::Numeric)).u8(0).u8(quint8(ColumnDefault::Kind::Literal)).u8(0);
    payload.u8(3).real(-2.5);
    payload.str("body").u8(quint8(ColumnType::Jsonb)).u8(0).u8(quint8(ColumnDefault::Kind::Literal)).u8(1);
    payload.u8(1).str("점검 😷");
    payload.u32(1).str("id").u32(0).u32(0);                    // primary key, unique keys, foreign keys
    payload.u32(0).u32(1).str("photos").u8(1);                 // views, buckets
    payload.u32(1).str("notes").str("site").str("0001.sql:3"); // declared rules
    payload.u32(0);                                            // site links
    payload.u32(1).str("notes").str("body").i64(qint64(5) << 32).str({}).i64(7); // json limits
    payload.u32(1).str("notes").i64(-1 + (qint64(1) << 33)).str({});             // text limits
    payload.u32(0);                                                              // unbounded text

    const std::optional<Schema> read = readSchemaPayload(payload.out);
    ASSERT_TRUE(read);
    const Table* notes = read->table("notes");
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->viewOf.isEmpty() && !notes->viewOf.isNull());
    ASSERT_EQ(notes->columns.size(), 3);
    EXPECT_EQ(notes->columns[0].type, ColumnType::Uuid);
    EXPECT_TRUE(notes->columns[0].notNull);
    EXPECT_EQ(notes->columns[0].defaultValue.kind, ColumnDefault::Kind::RandomUuid);
    EXPECT_EQ(notes->columns[1].defaultValue.literal, QVariant(-2.5));
    EXPECT_EQ(notes->columns[2].defaultValue.literal, QVariant(QString("점검 😷")));
    EXPECT_EQ(notes->primaryKey, QStringList{"id"});
    EXPECT_TRUE(read->bucket("photos")->isPublic);
    EXPECT_EQ(read->declaredRule("notes")->source, "0001.sql:3");
    ASSERT_EQ(read->jsonLimits().size(), 1);
    EXPECT_EQ(read->jsonLimits()[0].maxBytes, qint64(5) << 32);
    EXPECT_TRUE(read->jsonLimits()[0].listKey.isNull());
    EXPECT_EQ(read->jsonLimits()[0].maxItems, 7);
    ASSERT_EQ(read->textLimits().size(), 1);
    EXPECT_EQ(read->textLimits()[0].maxChars, -1 + (qint64(1) << 33));

    // The cache: magic, digest, keyed hash and payload, each as bytes behind their count. The
    // writer still lays it out so.
    const QByteArray written = writeSchemaCache(*read, "d", kKey);
    const QByteArray hash = written.mid(4 + 22 + 4 + 1 + 4, 32); // past "VELTARO schema cache 3" and "d"
    Bytes cache;
    for (const QByteArray& part : {QByteArray("VELTARO schema cache 3"), QByteArray("d"), hash, payload.out}) {
        cache.u32(quint32(part.size()));
        cache.out += part;
    }
    EXPECT_EQ(written.toHex().toStdString(), cache.out.toHex().toStdString());
    EXPECT_TRUE(readSchemaCache(cache.out, "d", kKey));
}

// Damaged bytes are refused, each fault alone in bytes that read whole without it.
TEST(SchemaCache, DamagedBytesAreRefusedWhereverTheyStand)
{
    // No tables or views, `buckets` (id and public), then no rules, links, limits or unbounded text.
    const auto withBuckets = [](const std::function<void(Bytes&)>& buckets) {
        Bytes b;
        b.u32(0).u32(0);
        buckets(b);
        b.u32(0).u32(0).u32(0).u32(0).u32(0);
        return b.out;
    };
    const auto emptyBuckets = [&](quint32 count) {
        return withBuckets([count](Bytes& b) {
            b.u32(count);
            for (quint32 i = 0; i < count; ++i)
                b.str("").u8(0);
        });
    };
    const auto oneTable = [](quint8 type, quint8 defaultKind, quint8 literalKind) {
        Bytes b;
        b.u32(1).oneColumnTable(type, defaultKind, literalKind).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
        return b.out;
    };
    const quint8 jsonb = quint8(ColumnType::Jsonb);
    const quint8 currentUser = quint8(ColumnDefault::Kind::CurrentUser);
    // The sound forms of what follows.
    ASSERT_TRUE(readSchemaPayload(withBuckets([](Bytes& b) { b.u32(1).str("p").u8(1); })));
    ASSERT_TRUE(readSchemaPayload(emptyBuckets(10000)));
    ASSERT_TRUE(readSchemaPayload(oneTable(jsonb, currentUser, 0)));

    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"a string of an odd byte count", withBuckets([](Bytes& b) { b.u32(1).u32(1).u8('p').u8(1); })},
        {"a string longer than the bytes", withBuckets([](Bytes& b) { b.u32(1).u32(0x7ffffffe).str("p").u8(1); })},
        {"a string of 0xfffffffe bytes", withBuckets([](Bytes& b) { b.u32(1).u32(0xfffffffe).str("p").u8(1); })},
        {"a null string's mark as a count", withBuckets([](Bytes& b) { b.u32(0xffffffff).str("p").u8(1); })},
        {"more entries than any list holds", emptyBuckets(10001)},
        {"a column type past the last", oneTable(jsonb + 1, currentUser, 0)},
        {"a default kind past the last", oneTable(jsonb, currentUser + 1, 0)},
        {"a literal kind past the last", oneTable(jsonb, currentUser, 5)},
        {"a byte after the end", oneTable(jsonb, currentUser, 0) + '\0'},
    };
    for (const auto& d : damaged)
        EXPECT_EQ(readSchemaPayload(d.bytes), std::nullopt) << d.name;

    // Cut anywhere, a payload or a cache is refused.
    Schema schema;
    Table notes;
    notes.name = "notes";
    notes.columns = {{.name = "id", .type = ColumnType::Uuid, .notNull = true},
                     {.name = "score", .defaultValue = {ColumnDefault::Kind::Literal, 0.5}}};
    notes.primaryKey = {"id"};
    schema.addTable(notes);
    schema.setBucket({"photos", true});
    schema.declareRule({"notes", "site", "0001.sql:1"});
    schema.declareTextLimit({"notes", 100});
    const QByteArray cache = writeSchemaCache(schema, "d", kKey);
    const QByteArray payload = cache.mid(4 + 22 + 4 + 1 + 4 + 32 + 4); // past magic, digest, hash, count
    ASSERT_TRUE(readSchemaPayload(payload));
    ASSERT_TRUE(readSchemaCache(cache, "d", kKey));
    for (qsizetype size = 0; size < payload.size(); ++size)
        EXPECT_EQ(readSchemaPayload(payload.left(size)), std::nullopt) << size;
    for (qsizetype size = 0; size < cache.size(); ++size)
        EXPECT_EQ(readSchemaCache(cache.left(size), "d", kKey), std::nullopt) << size;
    Bytes nullMagic;
    nullMagic.u32(0xffffffff);
    EXPECT_EQ(readSchemaCache(nullMagic.out + cache.mid(4 + 22), "d", kKey), std::nullopt);
}

class SchemaCacheAtStart : public EmbeddedFixture {
protected:
    static QList<QPair<QString, QByteArray>> folderMigrations(const QString& folder)
    {
        QList<QPair<QString, QByteArray>> files;
        for (const QString& name : QDir(folder).entryList({"*.sql"}, QDir::Files, QDir::Name))
            files.append({name, readAll(folder + "/" + name)});
        return files;
    }

    // `schema` without the table and what names it.
    static Schema without(const Schema& schema, const QString& name)
    {
        Schema out;
        for (const Table& table : schema.tables())
            if (table.name != name)
                out.addTable(table);
        for (const Table& view : schema.views())
            if (view.viewOf != name)
                out.setView(view);
        for (const Bucket& bucket : schema.buckets())
            out.setBucket(bucket);
        for (const DeclaredRule& rule : schema.declaredRules())
            if (rule.target != name && !rule.text.contains(name))
                out.declareRule(rule);
        for (const SiteLink& link : schema.siteLinks())
            if (link.table != name && link.target != name)
                out.declareSiteLink(link);
        for (const JsonLimit& limit : schema.jsonLimits())
            if (limit.table != name)
                out.declareJsonLimit(limit);
        for (const TextLimit& limit : schema.textLimits())
            if (limit.table != name)
                out.declareTextLimit(limit);
        for (const UnboundedText& named : schema.unboundedText())
            if (named.table != name)
                out.declareUnboundedText(named);
        return out;
    }

    void reopen(const QString& migrations)
    {
        project.reset();
        project = open(migrations);
    }
};

// A start whose migrations are unchanged and applied takes the schema from the cache; a
// changed migration or a damaged cache is read again from the migrations.
TEST_F(SchemaCacheAtStart, UnchangedMigrationsAreNotReadAgainAndAChangeOrADamagedCacheIs)
{
    TempDir migrations;
    writeMigrations(migrations);
    reopen(migrations.path());
    const QString cachePath = dir.file(kSchemaCacheFile);
    const QByteArray key =
        schemaCacheKey(QByteArray::fromHex(readAll(dir.file(EmbeddedProject::kSecretFile)).trimmed()));
    const QByteArray digest = migrationsDigest(folderMigrations(migrations.path()));
    const std::optional<Schema> schema = readSchemaCache(readAll(cachePath), digest, key);
    ASSERT_TRUE(schema);
    EXPECT_EQ(QFile::permissions(cachePath) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_EQ(get("/rest/v1/notices?select=id").status, 200);

    // A cache the program did not write (its hash keyed otherwise) is read past: the
    // notices stay, as the migrations declare them.
    writeAll(cachePath, writeSchemaCache(without(*schema, "notices"), digest, schemaCacheKey("guessed")));
    reopen(migrations.path());
    EXPECT_EQ(get("/rest/v1/notices?select=id").status, 200);

    // What the cache holds is the schema: without the notices, the start knows none.
    writeAll(cachePath, writeSchemaCache(without(*schema, "notices"), digest, key));
    reopen(migrations.path());
    EXPECT_EQ(get("/rest/v1/notices?select=id").status, 404);

    // A migration added: all are read again, and the cache is written for the new ones.
    QFile later(migrations.file("9999_test.sql"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.write("create table public.loose_notes (id uuid primary key default gen_random_uuid(), body text);\n");
    later.close();
    reopen(migrations.path());
    EXPECT_EQ(get("/rest/v1/notices?select=id").status, 200);
    const QByteArray newDigest = migrationsDigest(folderMigrations(migrations.path()));
    const std::optional<Schema> again = readSchemaCache(readAll(cachePath), newDigest, key);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->table("loose_notes"));
    EXPECT_TRUE(again->table("notices"));

    // A damaged cache is read past, and written anew.
    for (const QByteArray& damaged : {QByteArray("garbage"), readAll(cachePath).chopped(10), QByteArray()}) {
        writeAll(cachePath, damaged);
        reopen(migrations.path());
        EXPECT_EQ(get("/rest/v1/notices?select=id").status, 200);
        EXPECT_TRUE(readSchemaCache(readAll(cachePath), newDigest, key));
    }
}

// The compiled-in migrations are known by the names and digest made when the program is
// built: the names are the resource folder's, in its order, and a start with them all
// applied takes its schema from the cache written for that digest.
TEST_F(SchemaCacheAtStart, TheCompiledInMigrationsAreKnownWithoutReadingThem)
{
    EXPECT_EQ(builtInMigrationNames(), QDir(":/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name));
    EXPECT_EQ(builtInMigrationsDigest().size(), 64);
    const QString cachePath = dir.file(kSchemaCacheFile);
    const QByteArray key =
        schemaCacheKey(QByteArray::fromHex(readAll(dir.file(EmbeddedProject::kSecretFile)).trimmed()));
    const std::optional<Schema> schema = readSchemaCache(readAll(cachePath), builtInMigrationsDigest(), key);
    ASSERT_TRUE(schema);
    EXPECT_EQ(writeSchemaCache(*schema, "d", kKey), writeSchemaCache(parsed(programMigrations()), "d", kKey));

    writeAll(cachePath, writeSchemaCache(without(*schema, "notices"), builtInMigrationsDigest(), key));
    reopen({});
    EXPECT_EQ(get("/rest/v1/notices?select=id").status, 404);
}
