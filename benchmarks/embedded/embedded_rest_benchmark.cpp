// A filtered, ordered list of 10,000 rows: through the embedded REST path (parse,
// SQL, JSON answer) against the same query prepared and read on SQLite directly, also as
// the site's manager, whose every read carries the site rule. A head count through REST
// against count(*) on SQLite. A site's list of 100 rows in a table of 100,000 rows against
// the same list in a table of 1,000 rows (indexes). The notice board's 100 live notices
// among 100,000 written over the years (the rest deleted) against 100 among 1,000.
// Opening a project whose migrations are all applied (as every start does) against the same
// open with the migrations' DDL read again (its schema cache removed first).
#include "platform/embedded/embedded_project.h"
#include "platform/embedded/schema_cache.h"
#include "platform/http/http_types.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace veltaro;

namespace {

// Times an embedded project's REST answers against plain SQLite or against the same request on a
// smaller table, and times opening a project with and without its schema cache. A Fixture builds a
// project in a temporary folder, filling it through the same REST path that is measured later. The
// direct benchmarks open that project's database file themselves, so both sides of a pair read the
// same rows. The list and count benchmarks check the size of the answer, because a refused request
// would otherwise pass for a fast one. The pairs in main go by the names of the registered
// functions, so renaming one means changing both places.
constexpr int kListed = 10000;
// Rows of a second site in the same table, so that the site filter has something to leave out:
// 12,000 rows in all, of which 10,000 are listed.
constexpr int kOthers = 2000;

// `dir` has to stay ahead of `project`: members are destroyed in reverse order, so the project is
// closed before its folder is removed.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<EmbeddedProject> project;
    QByteArray token;
    QByteArray managerToken;
    QString siteId;
    QString adminId;

    // Sends as the administrator, so `token` must be set first. The Prefer header asks for the
    // stored rows in the answer, which is where addSite finds the new id.
    HttpResponse send(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl::fromEncoded(QByteArray(EmbeddedProject::kOrigin) + path);
        request.setHeader("Authorization", "Bearer " + token);
        request.setHeader("Prefer", "return=representation");
        request.body = body;
        return project->send(request);
    }

    QString addSite(const QString& name)
    {
        const QJsonObject site{{"name", name}};
        const HttpResponse response = send("POST", "/rest/v1/sites", QJsonDocument(site).toJson());
        // An insert answers an array even for a single row, hence element 0.
        return QJsonDocument::fromJson(response.body).array()[0].toObject().value("id").toString();
    }

    // Sends at most 1000 rows in one request: 2500 would go as 1000, 1000 and 500. A count of 0
    // sends nothing, which NoticeBoard makes use of.
    void addWorkers(const QString& site, int count)
    {
        for (int start = 0; start < count; start += 1000) {
            QJsonArray rows;
            // Work types repeat every 37 rows while names do not, so among 10,000 rows about 270
            // share a work type and the second sort key has real work to do.
            for (int i = start; i < std::min(count, start + 1000); ++i)
                rows.append(QJsonObject{{"site_id", site},
                                        {"work_type", QString("공종%1").arg(i % 37)},
                                        {"name", QString("근로자%1").arg(i)},
                                        {"signature", "iVBORw0KGgo"}});
            send("POST", "/rest/v1/tbm_workers?columns=site_id,work_type,name,signature", QJsonDocument(rows).toJson());
        }
    }

    // Carries the anonymous key because no session exists yet. The password is the one the
    // constructor gives to both accounts.
    QByteArray signIn(const QByteArray& email)
    {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QString(EmbeddedProject::kOrigin) + "/auth/v1/token?grant_type=password");
        request.setHeader("Authorization", "Bearer " + project->anonKey());
        request.body = R"({"email":")" + email + R"(","password":"bench-password"})";
        return QJsonDocument::fromJson(project->send(request).body).object().value("access_token").toString().toUtf8();
    }

    // The order is fixed by what each step needs: the administrator before the sign-in, the token
    // before sites and workers, the site before the manager who is tied to it. Fixture(100, 900)
    // makes a table of 1,000 rows, 100 of them in the measured site.
    explicit Fixture(int listed = kListed, int others = kOthers)
    {
        project = EmbeddedProject::open(dir.path(), {embedded::PasswordCost::Minimal, {}});
        adminId = project->createFirstAdministrator("bench@veltaro.test", "bench", "bench-password");
        token = signIn("bench@veltaro.test");
        siteId = addSite("측정 현장");
        addWorkers(siteId, listed);
        addWorkers(addSite("다른 현장"), others);
        project->createAccount("manager@veltaro.test", "manager", "site_manager", siteId, "bench-password");
        managerToken = signIn("manager@veltaro.test");
    }
};

// Built at the first call and shared from then on. The benchmarks call it ahead of their loops, so
// the building is not timed.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void listAs(benchmark::State& state, const QByteArray& token)
{
    Fixture& f = fixture();
    const QByteArray path = "/rest/v1/tbm_workers?select=*&site_id=eq." + f.siteId.toUtf8()
                            + "&deleted_at=is.null&order=work_type.asc,name.asc";
    HttpRequest request;
    request.url = QUrl::fromEncoded(QByteArray(EmbeddedProject::kOrigin) + path);
    request.setHeader("Authorization", "Bearer " + token);
    // An untimed request that must bring all 10,000 rows. After SkipWithError the loop below runs
    // no rounds.
    const HttpResponse first = f.project->send(request);
    if (first.status != 200 || QJsonDocument::fromJson(first.body).array().size() != kListed)
        state.SkipWithError("unexpected answer");
    for (auto _ : state) {
        const HttpResponse response = f.project->send(request);
        benchmark::DoNotOptimize(response.body.data());
    }
}

void BM_EmbeddedRestList(benchmark::State& state) { listAs(state, fixture().token); }
// The manager belongs to the listed site and must get the same 10,000 rows, so the two list
// benchmarks differ only in whose token they send.
void BM_EmbeddedRestListAsSiteManager(benchmark::State& state) { listAs(state, fixture().managerToken); }

void BM_SqliteDirectList(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    const QByteArray file = (f.dir.path() + "/" + EmbeddedProject::kDatabaseFile).toUtf8();
    // Read-only, as the fixture's project has the same file open and the rows must stay as they
    // are for the other benchmarks.
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Prepared once outside the loop, so that no parsing of SQL is timed on this side. NULLS LAST
    // is spelled out because SQLite puts nulls first in ascending order.
    sqlite3_prepare_v2(
        db,
        "SELECT id, site_id, work_type, name, signature, created_at, deleted_at FROM tbm_workers "
        "WHERE site_id = ? AND deleted_at IS NULL ORDER BY work_type ASC NULLS LAST, name ASC NULLS LAST",
        -1, &stmt, nullptr);
    // Must outlive the loop: SQLITE_STATIC lets SQLite read these bytes in place without a copy.
    const QByteArray site = f.siteId.toUtf8();
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, site.constData(), int(site.size()), SQLITE_STATIC);
        int rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Fetches each value as the REST side must; 7 is the number of columns in the SELECT
            // above. The text is asked for before its length, so that the length is that of the
            // text form.
            for (int c = 0; c < 7; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                bytes += size_t(sqlite3_column_bytes(stmt, c));
            }
            ++rows;
        }
        // A statement that has been stepped takes no new binding until it is reset, so the next
        // round depends on this.
        sqlite3_reset(stmt);
        if (rows != kListed)
            state.SkipWithError("unexpected row count");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void BM_EmbeddedRestHeadCount(benchmark::State& state)
{
    Fixture& f = fixture();
    HttpRequest request;
    request.method = "HEAD";
    request.url = QUrl::fromEncoded(QByteArray(EmbeddedProject::kOrigin) + "/rest/v1/tbm_workers?select=id&site_id=eq."
                                    + f.siteId.toUtf8() + "&deleted_at=is.null");
    request.setHeader("Authorization", "Bearer " + f.token);
    request.setHeader("Prefer", "count=exact");
    // The total stands behind the slash of Content-Range, so the header must end in "/10000"; a
    // HEAD answer carries no rows to count.
    if (!f.project->send(request).header("Content-Range").endsWith("/" + QByteArray::number(kListed)))
        state.SkipWithError("unexpected count");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.project->send(request).headers.size());
}

void BM_SqliteDirectCount(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    const QByteArray file = (f.dir.path() + "/" + EmbeddedProject::kDatabaseFile).toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM tbm_workers WHERE site_id = ? AND deleted_at IS NULL", -1, &stmt,
                       nullptr);
    const QByteArray site = f.siteId.toUtf8();
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, site.constData(), int(site.size()), SQLITE_STATIC);
        // One step is enough, as count(*) gives a single row.
        sqlite3_step(stmt);
        if (sqlite3_column_int(stmt, 0) != kListed)
            state.SkipWithError("unexpected count");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// A list of 100 rows read through REST again and again.
void hundredRows(benchmark::State& state, Fixture& f, const QByteArray& pathAndQuery)
{
    HttpRequest request;
    request.url = QUrl::fromEncoded(QByteArray(EmbeddedProject::kOrigin) + pathAndQuery);
    request.setHeader("Authorization", "Bearer " + f.token);
    // The 100 is fixed here, so each fixture passed in must hold just that many matching rows.
    if (QJsonDocument::fromJson(f.project->send(request).body).array().size() != 100)
        state.SkipWithError("unexpected answer");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.project->send(request).body.data());
}

// One site's 100 rows, beside tables of 1,000 and 100,000 rows.
void siteList(benchmark::State& state, Fixture& f)
{
    hundredRows(state, f,
                "/rest/v1/tbm_workers?select=*&site_id=eq." + f.siteId.toUtf8()
                    + "&deleted_at=is.null&order=work_type.asc,name.asc");
}

void BM_SiteListIn1kTable(benchmark::State& state)
{
    // Static because the library may call the function several times while it settles on a number
    // of rounds; the table is built once.
    static Fixture small(100, 900);
    siteList(state, small);
}

void BM_SiteListIn100kTable(benchmark::State& state)
{
    // The site keeps its 100 rows and only the other site grows, so extra time against the small
    // table comes from rows that are not in the answer.
    static Fixture large(100, 99900);
    siteList(state, large);
}

// `live` notices and `deleted` soft-deleted ones, listed as the notice board lists them.
struct NoticeBoard {
    // Brings the accounts and two sites but no workers.
    Fixture f{0, 0};

    NoticeBoard(int live, int deleted)
    {
        for (int start = 0; start < live + deleted; start += 1000) {
            QJsonArray rows;
            for (int i = start; i < std::min(live + deleted, start + 1000); ++i) {
                // Every fiftieth notice is pinned; among 100 live ones these are 0 and 50, so both
                // values of the first sort key occur in the answer.
                QJsonObject row{{"title", QString("공지 %1").arg(i)},
                                {"body", "본문"},
                                {"is_pinned", i % 50 == 0},
                                {"created_by", f.adminId}};
                // Numbers below `live` stay live and the rest are deleted: with 100 and 900,
                // notices 0 to 99 are listed and 100 to 999 are not.
                if (i >= live)
                    row.insert("deleted_at", "2024-01-01T00:00:00Z");
                rows.append(row);
            }
            f.send("POST", "/rest/v1/notices", QJsonDocument(rows).toJson());
        }
    }
};

void noticeList(benchmark::State& state, NoticeBoard& board)
{
    hundredRows(
        state, board.f,
        "/rest/v1/notices?select=*&deleted_at=is.null&order=is_pinned.desc.nullslast,created_at.desc.nullslast");
}

void BM_NoticeListIn1kTable(benchmark::State& state)
{
    static NoticeBoard small(100, 900);
    noticeList(state, small);
}

void BM_NoticeListIn100kTable(benchmark::State& state)
{
    static NoticeBoard large(100, 99900);
    noticeList(state, large);
}

} // namespace

// An existing project opened again, with or without its schema cache.
void openExisting(benchmark::State& state, bool withCache)
{
    QTemporaryDir dir;
    EmbeddedOptions options;
    options.passwordCost = embedded::PasswordCost::Minimal;
    // The first opening, untimed, applies the migrations. Its project is dropped at once, so it is
    // closed again before the loop starts.
    EmbeddedProject::open(dir.path(), options);
    const QString cache = dir.filePath(embedded::kSchemaCacheFile);
    for (auto _ : state) {
        if (!withCache) {
            // Removing the file is kept out of the time. It is done in each round, as the opening
            // before may have written the cache again.
            state.PauseTiming();
            QFile::remove(cache);
            state.ResumeTiming();
        }
        // The project is a temporary, so closing it is timed along with opening it, in both
        // variants alike.
        benchmark::DoNotOptimize(EmbeddedProject::open(dir.path(), options));
    }
}

void BM_OpenProject(benchmark::State& state) { openExisting(state, true); }
void BM_OpenProjectReadingMigrations(benchmark::State& state) { openExisting(state, false); }

BENCHMARK(BM_SqliteDirectList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbeddedRestList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbeddedRestListAsSiteManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteDirectCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmbeddedRestHeadCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiteListIn1kTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiteListIn100kTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoticeListIn1kTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoticeListIn100kTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenProjectReadingMigrations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Each entry gives a benchmark, the one it is compared with and the limit for their ratio:
    // against a direct list of 20 ms, the REST list has 26 ms. The last limit is below 1, so there
    // the opening with the cache has to be the faster one, at half the time.
    return veltaro::bench::runWithRatios(argc, argv,
                                         {{"BM_EmbeddedRestList", "BM_SqliteDirectList", 1.3},
                                          {"BM_EmbeddedRestListAsSiteManager", "BM_SqliteDirectList", 1.3},
                                          {"BM_EmbeddedRestHeadCount", "BM_SqliteDirectCount", 1.2},
                                          {"BM_SiteListIn100kTable", "BM_SiteListIn1kTable", 2.0},
                                          {"BM_NoticeListIn100kTable", "BM_NoticeListIn1kTable", 2.0},
                                          {"BM_OpenProject", "BM_OpenProjectReadingMigrations", 0.5}});
}
