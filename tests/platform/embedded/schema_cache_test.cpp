#include "embedded_fixture.h"
#include "platform/embedded/builtin_migrations.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/schema_cache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
        {"another layout's mark", QByteArray(cache).replace("cache 2", "cache 9")},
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
