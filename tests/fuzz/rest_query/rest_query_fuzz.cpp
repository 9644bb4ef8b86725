// A REST query string comes from whoever can reach the project. Whatever it holds, the
// answer is rows or an error the caller caused (4xx): never a crash, and never a 500,
// which would mean the engine built SQL the database cannot run.
#include "platform/embedded/access_policy.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/rest_engine.h"
#include "platform/http/http_types.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace veltaro;
using namespace veltaro::embedded;

namespace {

struct Project {
    Schema schema;
    SqliteDb db{":memory:"};
    std::unique_ptr<AccessPolicy> policy;
    std::unique_ptr<RestEngine> rest;
    AccessContext manager; // a site manager, so every read carries its rule's condition

    Project()
    {
        db.exec("PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON;");
        const QDir folder(VELTARO_MIGRATIONS_DIR);
        for (const QString& name : folder.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::ReadOnly);
            QByteArrayList ddl;
            DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, &ddl);
            for (const QByteArray& statement : ddl)
                db.exec(statement);
        }
        policy = std::make_unique<AccessPolicy>(schema);
        rest = std::make_unique<RestEngine>(schema, *policy, db);
        const QJsonObject site = rest->insertRow("sites", {{"name", "현장 A"}, {"address", "서울"}});
        manager = AccessContext{"00000000-0000-4000-8000-000000000001", true, false, true, site.value("id").toString()};
        rest->insertRow("tbm_workers", {{"site_id", site.value("id")}, {"name", "홍길동"}, {"work_type", "철근"}});
        rest->insertRow("home_memos", {{"site_id", site.value("id")}, {"category", "daily"}, {"content", "메모"}});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Project project;
    // "table?query": the table name picks one of the schema's tables.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype mark = input.indexOf('?');
    const QString table = mark < 0 ? QStringLiteral("sites") : QString::fromUtf8(input.left(mark));
    HttpRequest request;
    request.method = "GET";
    try {
        project.rest->handle(request, table, mark < 0 ? input : input.mid(mark + 1), project.manager);
    } catch (const RestError& error) {
        if (error.status >= 500) {
            std::fprintf(stderr, "%d %s: %s\n", error.status, qPrintable(error.code), qPrintable(error.message));
            std::abort();
        }
    }
    return 0;
}
