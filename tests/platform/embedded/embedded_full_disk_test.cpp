/*
 * Checks what the embedded backend answers when its database cannot grow any further. The first
 * test caps a real project two pages above its present size, sends writes too large for that
 * through the REST and functions interfaces, and then shows that a small write still succeeds. The
 * second needs no database: it asks for the disk-full answer by request path and compares the JSON
 * key that carries the shared sentence.
 */
#include "embedded_fixture.h"
#include "platform/embedded/rest_engine.h"
#include "platform/embedded/rest_error.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/http/http_types.h"

#include <sqlite3.h>

namespace veltaro {
namespace {

using namespace embedded;

struct EmbeddedFullDisk : test::EmbeddedFixture {
    // The project again on a database that can grow by only a few pages, as on a full disk.
    void reopenNearlyFull()
    {
        // A separate SQLite connection reads the current size from the file itself. The ASSERT
        // macros return from the enclosing function on failure, which is why this helper has to be
        // void.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file(EmbeddedProject::kDatabaseFile).toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_stmt* pages = nullptr;
        sqlite3_prepare_v2(other, "PRAGMA page_count", -1, &pages, nullptr);
        ASSERT_EQ(sqlite3_step(pages), SQLITE_ROW);
        const int count = sqlite3_column_int(pages, 0);
        sqlite3_finalize(pages);
        sqlite3_close(other);
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        // The cap is relative to the measured size. With 100 pages in use the limit becomes 102,
        // so a short row can fit while a long text cannot.
        options.maxDatabasePages = count + 2;
        // The old project is released before the same directory is opened again under the new
        // limit.
        project.reset();
        project = EmbeddedProject::open(dir.path(), options);
    }
};

// A write with no room answers its own code and the same Korean sentence on every
// interface, never the engine's "database or disk is full" as a server error.
TEST_F(EmbeddedFullDisk, AWriteWithNoRoomLeftIsNamedOnEveryInterface)
{
    reopenNearlyFull();
    // 400,000 Hangul characters take 1.2 MB in UTF-8, while two SQLite pages hold at most 128 KiB.
    const QString big(400'000, QChar(u'가'));
    const HttpResponse rest = post("/rest/v1/home_memos", QJsonObject{{"category", "daily"}, {"content", big}});
    EXPECT_EQ(rest.status, 507) << rest.body.constData();
    EXPECT_EQ(json(rest).toObject().value("code").toString(), "53100");
    EXPECT_EQ(json(rest).toObject().value("message").toString(), kDiskFullText);

    const HttpResponse function = post("/functions/v1/create-user", QJsonObject{{"email", "new@veltaro.test"},
                                                                                {"password", "secret-pw-1"},
                                                                                {"display_name", big},
                                                                                {"role", "worker"}});
    EXPECT_EQ(function.status, 507) << function.body.constData();
    EXPECT_EQ(json(function).toObject().value("error").toString(), kDiskFullText);

    // What still fits is written as before.
    EXPECT_EQ(post("/rest/v1/home_memos", QJsonObject{{"category", "daily"}, {"content", "짧은 메모"}}).status, 201);
}

TEST(EmbeddedFullDiskAnswers, EachInterfaceInItsOwnForm)
{
    const struct {
        const char* path;
        const char* key;
    } interfaces[] = {
        {"/rest/v1/home_memos", "message"},
        {"/auth/v1/token", "msg"},
        {"/storage/v1/object/documents/a.pdf", "message"},
        {"/functions/v1/create-user", "error"},
    };
    // Only the path differs between the requests, so the path alone must decide whether the text
    // goes under message, msg or error.
    for (const auto& i : interfaces) {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QString(EmbeddedProject::kOrigin) + i.path);
        const HttpResponse answer = EmbeddedProject::diskFullResponse(request);
        EXPECT_EQ(answer.status, 507) << i.path;
        EXPECT_EQ(QJsonDocument::fromJson(answer.body).object().value(i.key).toString(), kDiskFullText)
            << i.path << " " << answer.body.constData();
    }
    // The engine's own error maps to the same code that the REST write above answers with.
    EXPECT_EQ(restErrorFromSqlite(SqliteError("database or disk is full", SQLITE_FULL), "t").code, "53100");
}

} // namespace
} // namespace veltaro
