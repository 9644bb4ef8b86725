// Access rules are stored text the embedded project reads at every start. Whatever a rule
// says, it is refused with AccessRuleError or becomes conditions SQLite can run: never a
// crash, never SQL that fails.
#include "platform/embedded/access_policy.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/sqlite_db.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace veltaro::embedded;

namespace {

// Holds the schema and an in-memory database built from the same migrations, so a table or column
// a rule may name exists in both.
struct Project {
    Schema schema;
    SqliteDb db{":memory:"};

    Project()
    {
        const QDir folder(VELTARO_MIGRATIONS_DIR);
        // Sorted by name, because later migrations build on the schema and tables left by earlier
        // ones.
        for (const QString& name : folder.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::ReadOnly);
            QByteArrayList ddl;
            DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, &ddl);
            for (const QByteArray& statement : ddl)
                db.exec(statement);
        }
    }
};

} // namespace

// "target\nrule": the rule replaces the target's declared one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the whole process, which spares every later input the
    // migrations.
    static Project project;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    // Only the first newline splits: "sites\ntrue" puts the rule "true" on "sites", while plain
    // "true" becomes the rule of tbm_workers.
    const QString target = newline < 0 ? QStringLiteral("tbm_workers") : input.left(newline);
    // A copy, so one input's rule does not carry over into the next.
    Schema schema = project.schema;
    schema.declareRule(DeclaredRule{target, newline < 0 ? input : input.mid(newline + 1), "fuzz.sql:1"});
    try {
        const AccessPolicy policy(schema);
        const bool bucket = target.startsWith(bucketTarget({}));
        const AccessContext manager{"00000000-0000-4000-8000-000000000001", true, false, true,
                                    "00000000-0000-4000-8000-000000000002"};
        for (AccessOp op : kAccessOps) {
            QVariantList params;
            // A bucket rule is tested on values taken from an object path, a table rule on the
            // alias t0, which must match the alias in the FROM clause below.
            const RowRef row =
                bucket ? RowRef::fromValues(AccessPolicy::objectColumns("a/b/c.pdf", {})) : RowRef::of("t0");
            const QByteArray condition = policy.condition(target, op, row, manager, params);
            // A bucket, or a target the schema does not know, has no table to select from, so its
            // condition has to run alone.
            const QByteArray from =
                bucket || !schema.table(target) ? QByteArray() : " FROM " + quoteIdent(target) + " t0";
            auto statement = project.db.prepare("SELECT 1" + from + " WHERE " + condition);
            // condition() has filled params by now, so binding comes after it; the list starts
            // empty for each operation.
            statement->bindAll(params);
            statement->step();
        }
    } catch (const AccessRuleError&) {
    } catch (const SqliteError& error) {
        // Refused rules are caught above as a normal answer; aborting here makes the fuzzer keep
        // the input as a crash.
        std::fprintf(stderr, "SQL of a rule failed: %s\n", error.what());
        std::abort();
    }
    return 0;
}
