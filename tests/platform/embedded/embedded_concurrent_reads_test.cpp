// No request holds the others: while a save holds its write transaction open, reads of every
// kind are answered from what was committed before it, and a second write waits its turn.
#include "embedded_fixture.h"
#include "support/wait.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <vector>

using namespace veltaro;
using namespace veltaro::test;

namespace {

// Two tests drive one embedded project from several threads. The first parks a save inside the
// `beforeCommit` callback, using one promise to learn that it has arrived and another to let it
// go, and sends reads and a second write in between. The second runs one writer beside eight
// readers and compares each answer's row count with the total in its `Content-Range` header.
// Requests run under `std::async`, so the main thread can time out on them, and results are judged
// back on the main thread.
constexpr auto kHung = std::chrono::milliseconds(hangGuardMs);

class EmbeddedConcurrentReads : public EmbeddedFixture {
protected:
    void reopen(EmbeddedOptions options)
    {
        // Set here on the by-value copy, so a caller's options keep the cheap password cost
        // whatever else they carry.
        options.passwordCost = embedded::PasswordCost::Minimal;
        // The old project is destroyed first; a plain assignment would open the new one on the
        // same directory while the old one still existed.
        project.reset();
        project = EmbeddedProject::open(dir.path(), options);
    }

    // An answer, or none when it did not come before the guard (the caller then lets go of
    // the held write, so that the test ends instead of hanging).
    static std::optional<HttpResponse> answerOf(std::future<HttpResponse>& pending)
    {
        // Bounds the wait only: the request goes on running after a timeout, and `pending` still
        // owns it. On success `get()` consumes the future, so it can be asked once.
        if (pending.wait_for(kHung) != std::future_status::ready)
            return std::nullopt;
        return pending.get();
    }
};

} // namespace

TEST_F(EmbeddedConcurrentReads, ReadsAreAnsweredWhileASaveHoldsItsTransactionAndWritesWaitTheirTurn)
{
    std::atomic<bool> armed = false;
    std::atomic<bool> letGo = false;
    std::atomic<int> heldCommits = 0;
    std::atomic<bool> overlapped = false;
    std::promise<void> holding;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    EmbeddedOptions options;
    options.beforeCommit = [&] {
        // Commits made while the test data is being prepared pass straight through, neither held
        // nor counted.
        if (!armed)
            return;
        // The increment gives each armed commit its own number: the save gets 1 and is parked, the
        // second write gets 2 and only checks whether the save had been let go.
        if (++heldCommits == 1) {
            holding.set_value();
            released.wait();
        } else if (!letGo) {
            overlapped = true; // a second write inside the first one's transaction
        }
    };
    // The hook is part of the options given at opening, so the project must be reopened to get it.
    // The administrator's token from `SetUp` is still the one sent afterwards.
    reopen(options);

    const QJsonArray sites =
        insert("sites", QJsonArray{QJsonObject{{"name", "현장A"}}, QJsonObject{{"name", "현장B"}}});
    const QString siteA = sites[0].toObject().value("id").toString();
    const QString siteB = sites[1].toObject().value("id").toString();
    insert("tbm_logs", QJsonArray{QJsonObject{{"site_id", siteB}, {"work_name", "B의 일지"}}});
    project->createAccount("manager-b@veltaro.test", "B 관리자", "site_manager", siteB, "manager-b-pw");
    const QByteArray managerB =
        signIn("manager-b@veltaro.test", "manager-b-pw").value("access_token").toString().toUtf8();
    ASSERT_EQ(
        call("POST", "/storage/v1/object/documents/s/a.pdf", "stored bytes", {{"Content-Type", "application/pdf"}})
            .status,
        200);

    // Armed only after the sites, log, account, sign-in and stored object are in place; a setup
    // commit made while armed would park the main thread itself.
    armed = true;
    const QString logId = "e0000000-0000-4000-8000-00000000000e";
    // Two operations in one request: a new log for the first site and two lines under that log.
    // They share one held commit, so reads must see neither until the release.
    const QJsonArray ops{QJsonObject{{"op", "put"},
                                     {"table", "tbm_logs"},
                                     {"id", logId},
                                     {"values", QJsonObject{{"work_name", "A의 새 일지"}}},
                                     {"row", QJsonObject{{"site_id", siteA}, {"work_name", "A의 새 일지"}}}},
                         QJsonObject{{"op", "replace"},
                                     {"table", "tbm_pairs"},
                                     {"parent", QJsonObject{{"tbm_log_id", logId}}},
                                     {"rows", QJsonArray{QJsonObject{{"cause", "1"}}, QJsonObject{{"cause", "2"}}}}}};
    auto save = std::async(std::launch::async, [&] {
        return post("/rest/v1/rpc/save_document", QJsonObject{{"ops", ops}});
    });
    // The second write is started only once the save is known to be parked, so the save is surely
    // commit number 1.
    ASSERT_EQ(holding.get_future().wait_for(kHung), std::future_status::ready) << "the save reaches its commit";
    auto second = std::async(std::launch::async, [&] { return post("/rest/v1/sites", QJsonObject{{"name", "나중"}}); });

    // Each expected body describes the state before the save: the second site's log exists, the
    // first site has no logs, and there are no lines at all.
    const struct {
        const char* what;
        std::function<HttpResponse()> send;
        int status;
        QByteArray body; // empty: not compared
    } reads[] = {
        {"another site's manager reads its logs",
         [&] { return call("GET", "/rest/v1/tbm_logs?select=work_name", {}, {}, managerB); }, 200,
         R"([{"work_name":"B의 일지"}])"},
        {"the held save's logs are not seen half written",
         [&] { return get("/rest/v1/tbm_logs?select=work_name&site_id=eq." + siteA.toUtf8()); }, 200, "[]"},
        {"nor its lines", [&] { return get("/rest/v1/tbm_pairs?select=cause"); }, 200, "[]"},
        {"a head count",
         [&] {
             return call("HEAD", "/rest/v1/tbm_logs", {}, {{"Prefer", "count=exact"}});
         },
         200,
         {}},
        {"a stored object",
         [&] { return call("GET", "/storage/v1/object/public/documents/s/a.pdf", {}, {}, QByteArray()); }, 200,
         "stored bytes"},
        {"a day's heat-index log",
         [&] {
             return call("POST", "/rest/v1/rpc/heat_index_day",
                         toBytes(QJsonObject{{"p_site_id", siteB}, {"p_log_date", "2026-07-01"}}), {}, managerB);
         },
         200, "null"},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        auto pending = std::async(std::launch::async, read.send);
        const std::optional<HttpResponse> answer = answerOf(pending);
        if (!answer) {
            // Release comes before `FAIL`, which returns from the test: destroying a future from
            // `std::async` waits for its thread, so a save still parked would block the exit for
            // good.
            letGo = true;
            release.set_value();
            FAIL() << "the read waited for the held write";
        }
        EXPECT_EQ(answer->status, read.status) << answer->body.constData();
        if (!read.body.isEmpty())
            EXPECT_EQ(answer->body, read.body);
    }
    // One row in total, at positions 0 to 0: the second site's log. The held log would have made
    // the total 2.
    EXPECT_EQ(call("HEAD", "/rest/v1/tbm_logs", {}, {{"Prefer", "count=exact"}}).header("Content-Range"), "0-0/1");
    // A zero wait only polls. By now every read has been answered, yet the second write, started
    // before them, is still pending.
    EXPECT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "a second write waits for the first";

    // The flag must be set before the release; otherwise the second write could commit while it
    // still reads false and be reported as an overlap.
    letGo = true;
    release.set_value();
    EXPECT_EQ(save.get().status, 200);
    EXPECT_EQ(second.get().status, 201);
    EXPECT_FALSE(overlapped) << "writes stay one at a time";
    // One commit for the whole save, despite its two operations, and one for the second write.
    EXPECT_EQ(heldCommits, 2);
    EXPECT_EQ(names(get("/rest/v1/tbm_pairs?select=cause&order=cause"), "cause"), (QStringList{"1", "2"}));
    EXPECT_EQ(names(get("/rest/v1/tbm_logs?select=work_name&site_id=eq." + siteA.toUtf8()), "work_name"),
              QStringList{"A의 새 일지"});
}

// Reads at once beside writes, each on a connection of its own: every one is answered, and its
// rows and its count agree, whatever commits between the two statements that answer it.
TEST_F(EmbeddedConcurrentReads, ManyReadsBesideWritesEachSeeOneStateOfTheDatabase)
{
    const QJsonArray sites = insert("sites", QJsonArray{QJsonObject{{"name", "현장A"}}});
    const QByteArray siteA = sites[0].toObject().value("id").toString().toUtf8();
    constexpr int kWrites = 40;
    auto writer = std::async(std::launch::async, [&] {
        int stored = 0;
        // The comparison adds 1 for each 201, so the total reaches 40 only if no write was
        // refused.
        for (int i = 0; i < kWrites; ++i)
            stored += post("/rest/v1/tbm_logs", QJsonObject{{"site_id", QString::fromUtf8(siteA)}}).status == 201;
        return stored;
    });
    std::vector<std::future<QString>> readers;
    for (int r = 0; r < 8; ++r)
        readers.push_back(std::async(std::launch::async, [&] {
            // Eight threads make 20 reads each, 160 in all. A reader stops at its first problem
            // and returns it as text; an empty string means that all its reads agreed.
            for (int i = 0; i < 20; ++i) {
                const HttpResponse read =
                    get("/rest/v1/tbm_logs?select=id&site_id=eq." + siteA, {{"Prefer", "count=exact"}});
                if (read.status != 200)
                    return QString::fromUtf8(read.body);
                const qsizetype rows = json(read).toArray().size();
                const QByteArray range = read.header("Content-Range");
                // The total is the part after the slash: seven rows need a header ending in `/7`.
                // A commit falling between fetching the rows and counting them would show up as a
                // total of 8 against 7 rows.
                if (range.split('/').value(1).toLongLong() != rows)
                    return QString("%1 rows answered with Content-Range %2").arg(rows).arg(QString::fromUtf8(range));
            }
            return QString();
        }));
    for (auto& reader : readers)
        EXPECT_EQ(reader.get(), QString());
    EXPECT_EQ(writer.get(), kWrites);
}
