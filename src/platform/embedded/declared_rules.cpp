/*
 * Builds, on first use, a table of the access rules that the compiled-in migrations declare, and
 * answers lookups from it. Each migration is replayed in list order into one Schema, since later
 * statements build on earlier ones.
 */
#include "platform/embedded/declared_rules.h"

#include "platform/embedded/builtin_migrations.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/schema.h"

#include <QFile>
#include <QHash>

namespace veltaro::embedded {

namespace {
QHash<QString, AccessRule> readDeclaredRules()
{
    Schema schema;
    for (const QString& name : builtInMigrationNames()) {
        QFile file(QStringLiteral(":/migrations/") + name);
        if (!file.open(QIODevice::ReadOnly))
            return {}; // nothing to tell early: the server still decides
        DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, nullptr);
    }
    // insert() replaces, so the last declaration for a target wins.
    QHash<QString, AccessRule> rules;
    for (const DeclaredRule& declared : schema.declaredRules())
        rules.insert(declared.target, parseAccessRule(declared.text));
    return rules;
}
} // namespace

const AccessRule* declaredAccessRule(const QString& target)
{
    // Never changed after this, so returned pointers stay valid.
    static const QHash<QString, AccessRule> rules = [] {
        try {
            return readDeclaredRules();
        } catch (...) {
            return QHash<QString, AccessRule>(); // nothing to tell early: the server still decides
        }
    }();
    const auto found = rules.constFind(target);
    return found == rules.constEnd() ? nullptr : &*found;
}

} // namespace veltaro::embedded
