/*
 * Exercises sign-in, token refresh, sign-out and session storage of BackendClient against a fake
 * HTTP transport and a replaceable global clock. A test scripts the server's answer first, then
 * makes the client call, then inspects the recorded requests, the signed-in user and the session
 * file. Clients made by the fixture share one transport and one session path, so building a second
 * client plays the part of an app restart. Moving the clock past the expiry in the scripted
 * session is what sets off a refresh. The clock is process-wide, so the fixture installs it before
 * a test and removes it afterwards.
 */
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/http/network_error.h"
#include "support/fake_http_transport.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrlQuery>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace veltaro;

namespace {

const QUrl kBase(QStringLiteral("https://proj.example"));
// Expiry times are written as offsets from this instant, so a token valid for 3600 s ends at
// 1'700'003'600 whatever the real date is.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Builds the token endpoint's success answer. Only the tokens and expires_at vary; expires_in
// stays 3600 even where a caller passes an expiry much further off, such as kStart + 99999.
QByteArray sessionBody(const QString& access, const QString& refresh, qint64 expiresAt)
{
    return QJsonDocument(QJsonObject{
                             {"access_token", access},
                             {"token_type", "bearer"},
                             {"expires_in", 3600},
                             {"expires_at", static_cast<double>(expiresAt)},
                             {"refresh_token", refresh},
                             {"user", QJsonObject{{"id", "user-1"}, {"email", "kim@site"}}},
                         })
        .toJson(QJsonDocument::Compact);
}

// Masking with 0777 drops the file type bits, so a plain file with owner read and write gives
// exactly 0600. A path that can't be examined gives 0, which fails a comparison with an expected
// mode instead of ending the test.
unsigned modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// A fixed time that notes which other threads have read it, so a test can hold an answer
// until they all have.
class ReadersClock final : public Clock {
public:
    explicit ReadersClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override
    {
        // Reads by the constructing thread are not counted, so the test's own thread can use the
        // clock without using up a place in the count.
        if (std::this_thread::get_id() != owner_) {
            std::lock_guard lock(mutex_);
            // A set of ids counts threads, not calls: one thread reading the time three times
            // still adds 1.
            readers_.insert(std::this_thread::get_id());
            read_.notify_all();
        }
        return at_;
    }
    // Blocks until that many distinct threads have called now(). The wait is bounded at 10 s and
    // then returns false, so a missing reader shows up as a failed expectation and not as a hung
    // run.
    bool waitForReaders(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        return read_.wait_for(lock, std::chrono::seconds(10), [&] { return readers_.size() >= count; });
    }

private:
    QDateTime at_;
    // Taken at construction, so the clock must be created on the thread whose reads are to be
    // ignored.
    std::thread::id owner_ = std::this_thread::get_id();
    // The bookkeeping is mutable because now() is const yet records its caller.
    mutable std::mutex mutex_;
    mutable std::condition_variable read_;
    mutable std::set<std::thread::id> readers_;
};

class AuthClientTest : public ::testing::Test {
protected:
    void SetUp() override { setNow(kStart); }
    // Without this reset the next test in the process would start with this test's frozen time.
    void TearDown() override { Clock::setInstance(nullptr); }

    // Installs a new fixed clock instead of advancing the old one, so a test may jump to any time,
    // in any order, even while a client exists.
    static void setNow(const QDateTime& at) { Clock::setInstance(std::make_shared<FixedClock>(at)); }

    // The session path is the same on each call, so a new client picks up whatever an earlier one
    // in the same test saved there.
    std::unique_ptr<BackendClient> newClient() const
    {
        return std::make_unique<BackendClient>(kBase, "anon-key", transport, dir.file("config/veltaro/session.json"));
    }

    // The scripted token runs out at kStart + 3600 even if the clock has moved on since. The
    // spaces around the password are deliberate: the first test checks that they reach the server
    // untrimmed.
    void signIn(BackendClient& client) const
    {
        transport->reply(200, sessionBody("access-1", "refresh-1", kStart.toSecsSinceEpoch() + 3600));
        client.auth().signInWithPassword("kim@site", " pass word ");
    }

    test::TempDir dir;
    std::shared_ptr<test::FakeHttpTransport> transport = std::make_shared<test::FakeHttpTransport>();
};

} // namespace

TEST_F(AuthClientTest, PasswordSignInSendsTheGrantAndAuthorisesLaterRequests)
{
    auto client = newClient();
    EXPECT_FALSE(client->auth().currentUser());
    signIn(*client);

    const HttpRequest grant = transport->last();
    EXPECT_EQ(grant.method, "POST");
    EXPECT_EQ(grant.url.toEncoded(), "https://proj.example/auth/v1/token?grant_type=password");
    EXPECT_EQ(grant.header("apikey"), "anon-key");
    // Before anyone is signed in, the public key doubles as the bearer token. After sign-in the
    // bearer changes to the access token, while the apikey header stays the same.
    EXPECT_EQ(grant.header("Authorization"), "Bearer anon-key");
    EXPECT_TRUE(grant.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(grant.body).object();
    EXPECT_EQ(body.value("email"), "kim@site");
    EXPECT_EQ(body.value("password"), " pass word "); // sent exactly as typed

    const auto user = client->auth().currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, "user-1");
    EXPECT_EQ(user->email, "kim@site");

    client->from("profiles").select().execute();
    EXPECT_EQ(transport->last().header("Authorization"), "Bearer access-1");
    EXPECT_EQ(transport->last().header("apikey"), "anon-key");
}

TEST_F(AuthClientTest, RefusalsBecomeAuthErrorsWithTheStatusAsText)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
        QString errorCode;
    };
    // Covers three JSON error shapes, a plain text body and an empty one. A numeric "code" is
    // passed over in favour of "error_code", and the "error" field of the third shape is not
    // reported as an error code. Plain text becomes the message as it stands; an empty body gives
    // a built-in message that carries the status.
    const std::vector<Case> cases = {
        {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", "Invalid login credentials",
         "invalid_credentials"},
        {400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})",
         "Invalid login credentials", "invalid_credentials"},
        {400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})",
         "Invalid login credentials", ""},
        {429, "Too many requests", "Too many requests", ""},
        {500, "", "인증에 실패했습니다 (HTTP 500)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        auto client = newClient();
        transport->reply(c.status, c.body);
        try {
            client->auth().signInWithPassword("kim@site", "wrong");
            ADD_FAILURE() << "must throw";
        } catch (const AuthError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.statusCode(), QString::number(c.status));
            EXPECT_EQ(e.errorCode(), c.errorCode);
            // Rebuilds the text a user would see from the error's parts, for example "[Auth] Too
            // many requests | code: 429". The status is an optional string, hence the "null"
            // fallback.
            const QString toast = "[Auth] " + e.message() + " | code: " + e.statusCode().value_or("null");
            EXPECT_EQ(toast, "[Auth] " + c.message + " | code: " + QString::number(c.status));
        }
        EXPECT_FALSE(client->auth().currentUser());
    }
}

TEST_F(AuthClientTest, SignInSurvivesARestartInAnOwnerOnlyFile)
{
    {
        // The inner scope destroys the first client, so the second one can know the sign-in only
        // from the file.
        auto client = newClient();
        signIn(*client);
    }
    const QString path = dir.file("config/veltaro/session.json");
    ASSERT_TRUE(QFileInfo::exists(path));
    // The file holds tokens, so group and others get no access, and both directories created on
    // the way to it are closed to them as well.
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(dir.file("config/veltaro")), 0700);
    EXPECT_EQ(modeOf(dir.file("config")), 0700);
    // No temporary sibling may remain after a completed save, since it could hold the same tokens.
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));

    // Forgets the sign-in request, so that the emptiness check below speaks for the restore alone.
    transport->clear();
    auto restarted = newClient();
    EXPECT_TRUE(transport->requests().isEmpty()); // restoring asks nothing of the server
    ASSERT_TRUE(restarted->auth().currentUser());
    EXPECT_EQ(restarted->auth().currentUser()->id, "user-1");
    restarted->from("sites").select().execute();
    EXPECT_EQ(transport->last().header("Authorization"), "Bearer access-1");
}

TEST_F(AuthClientTest, ExpiredTokenIsRefreshedOnceBeforeUse)
{
    auto client = newClient();
    signIn(*client);
    // Five seconds past the expiry of access-1, so the next request can't use it.
    setNow(kStart.addSecs(3600 + 5));
    const qint64 later = kStart.toSecsSinceEpoch() + 7200;
    transport->reply(200, sessionBody("access-2", "refresh-2", later));

    client->from("sites").select().execute();
    const QList<HttpRequest> sent = transport->requests();
    // The sign-in, the refresh and the query itself, in that order: the query waits for the new
    // token instead of going out with the old one.
    ASSERT_EQ(sent.size(), 3);
    const HttpRequest refresh = sent.at(1);
    EXPECT_EQ(refresh.url.toEncoded(), "https://proj.example/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(QJsonDocument::fromJson(refresh.body).object().value("refresh_token"), "refresh-1");
    // The refresh goes out under the public key, because the access token it replaces has already
    // expired.
    EXPECT_EQ(refresh.header("Authorization"), "Bearer anon-key");
    EXPECT_EQ(sent.at(2).header("Authorization"), "Bearer access-2");

    client->from("sites").select().execute();
    EXPECT_EQ(transport->requests().size(), 4); // still fresh: no second refresh

    auto restarted = newClient(); // the refreshed session was persisted
    EXPECT_EQ(restarted->auth().session()->refreshToken, "refresh-2");
}

TEST_F(AuthClientTest, ExpiredRestoredSignInIsRefreshedInTheBackground)
{
    {
        auto first = newClient();
        signIn(*first);
    }
    transport->clear();
    auto fresh = newClient();
    // The clock still stands at kStart, an hour before the expiry.
    fresh->refreshSessionInBackground(); // not expired: nothing to do
    setNow(kStart.addSecs(7200));
    transport->reply(200, sessionBody("access-2", "refresh-2", kStart.toSecsSinceEpoch() + 99999));
    // Created after the clock has moved, this client loads access-1 from the file when it is
    // already 3600 s out of date.
    auto restarted = newClient();
    restarted->refreshSessionInBackground();
    // The call above doesn't wait for its result, so the test polls for the new token instead of
    // checking once.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto session = restarted->auth().session();
        return session && session->accessToken == "access-2";
    }));
    // The request log was cleared before the fresh client was made, so a count of 1 also shows
    // that the fresh one sent nothing.
    ASSERT_EQ(transport->requests().size(), 1);
    EXPECT_EQ(transport->last().url.path(), "/auth/v1/token");
}

TEST_F(AuthClientTest, TokenAboutToExpireIsRefreshedAndFreshOneIsNot)
{
    auto client = newClient();
    signIn(*client);
    // With a margin of M seconds, this moment leaves M + 1 seconds of validity, so the old token
    // is still handed out. Two seconds later M - 1 are left and the same call refreshes first,
    // although the token hasn't expired yet.
    setNow(kStart.addSecs(3600 - AuthClient::kExpiryMarginSecs - 1));
    EXPECT_EQ(client->auth().accessToken(), "access-1");
    setNow(kStart.addSecs(3600 - AuthClient::kExpiryMarginSecs + 1));
    transport->reply(200, sessionBody("access-2", "refresh-2", kStart.toSecsSinceEpoch() + 7200));
    EXPECT_EQ(client->auth().accessToken(), "access-2");
}

TEST_F(AuthClientTest, RefusedRefreshEndsTheSignInButAnOutageKeepsIt)
{
    auto client = newClient();
    signIn(*client);
    setNow(kStart.addSecs(7200));

    // A 5xx answer says nothing about the refresh token, so the request fails but the user stays
    // signed in and a later attempt can succeed.
    transport->reply(503, "upstream down");
    EXPECT_THROW(client->from("sites").select().execute(), AuthError);
    EXPECT_TRUE(client->auth().currentUser());

    transport->onRequest([](const HttpRequest&) -> HttpResponse { throw NetworkError("offline"); });
    EXPECT_THROW(client->from("sites").select().execute(), NetworkError);
    EXPECT_TRUE(client->auth().currentUser());
    // Takes the throwing handler away, so that the scripted refusal below is what the client gets.
    transport->onRequest(nullptr);

    transport->reply(
        400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})");
    EXPECT_THROW(client->from("sites").select().execute(), AuthError);
    EXPECT_FALSE(client->auth().currentUser());
    // The stored copy must go too, or the next start would restore a sign-in that the server has
    // refused.
    EXPECT_FALSE(QFileInfo::exists(dir.file("config/veltaro/session.json")));

    client->from("sites").select().execute(); // signed out: the public key again
    EXPECT_EQ(transport->last().header("Authorization"), "Bearer anon-key");
}

TEST_F(AuthClientTest, SignOutForgetsLocallyAndRevokesOnTheServer)
{
    auto client = newClient();
    signIn(*client);
    transport->reply(204);
    client->auth().signOut();
    const HttpRequest logout = transport->last();
    EXPECT_EQ(logout.method, "POST");
    EXPECT_EQ(logout.url.path(), "/auth/v1/logout");
    // The logout has to carry the user's own token, which tells the server whose session to end,
    // so it is sent with that token even though the client then forgets it.
    EXPECT_EQ(logout.header("Authorization"), "Bearer access-1");
    EXPECT_FALSE(client->auth().currentUser());
    EXPECT_FALSE(QFileInfo::exists(dir.file("config/veltaro/session.json")));
    EXPECT_FALSE(newClient()->auth().currentUser());

    // An already revoked token is not a failure; an outage is reported, but the local sign-in is gone.
    signIn(*client);
    transport->reply(401, R"({"code":"bad_jwt","message":"invalid JWT"})");
    EXPECT_NO_THROW(client->auth().signOut());
    signIn(*client);
    transport->onRequest([](const HttpRequest&) -> HttpResponse { throw NetworkError("offline"); });
    EXPECT_THROW(client->auth().signOut(), NetworkError);
    EXPECT_FALSE(client->auth().currentUser());

    transport->clear();
    EXPECT_NO_THROW(client->auth().signOut()); // nobody signed in: nothing sent
    EXPECT_TRUE(transport->requests().isEmpty());
}

TEST_F(AuthClientTest, DamagedSessionFileMeansSignedOut)
{
    QDir().mkpath(dir.file("config/veltaro"));
    // One content isn't JSON at all; the other parses but lacks the refresh token and the user.
    // Both must leave the client usable and signed out.
    for (const QByteArray& content : {QByteArray("not json"), QByteArray(R"({"access_token":"a"})")}) {
        QFile file(dir.file("config/veltaro/session.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_FALSE(newClient()->auth().currentUser()) << content.constData();
    }
}

TEST_F(AuthClientTest, ConcurrentRequestsShareOneRefresh)
{
    auto client = newClient();
    signIn(*client);
    // Built on the test's thread, so the eight workers alone count as readers. At kStart + 7200
    // the token is an hour past its expiry for all of them.
    auto clock = std::make_shared<ReadersClock>(kStart.addSecs(7200));
    Clock::setInstance(clock);
    constexpr int kThreads = 8;
    // Atomic because the handler below runs on whichever worker sends a request.
    std::atomic<int> refreshes = 0;
    transport->onRequest([&](const HttpRequest& r) {
        if (r.url.path() == "/auth/v1/token") {
            ++refreshes;
            // Every thread has found the token expiring before the new one arrives.
            EXPECT_TRUE(clock->waitForReaders(kThreads));
            return HttpResponse{200, {}, sessionBody("access-2", "refresh-2", kStart.toSecsSinceEpoch() + 99999)};
        }
        return HttpResponse{200, {}, "[]"};
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] { client->from("sites").select().execute(); });
    for (auto& t : threads)
        t.join();
    // The refresh was held until all eight workers had seen the stale token, so a client lacking
    // coordination would have sent several. One refresh means the others waited for its result.
    EXPECT_EQ(refreshes.load(), 1);
    for (const HttpRequest& r : transport->requests()) {
        if (r.url.path() == "/rest/v1/sites") {
            EXPECT_EQ(r.header("Authorization"), "Bearer access-2");
        }
    }
}

namespace {
// Qt takes a plain function pointer as message handler, which can't capture a local, so the
// messages are collected at namespace scope.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { capturedMessages.append(message); }
} // namespace

TEST_F(AuthClientTest, UnwritableSessionFileKeepsTheSignInForThisRunAndLogsNoSecret)
{
    // An ordinary file stands where the session's directory would have to be, so the save fails
    // whatever rights the test runs with.
    QFile blocker(dir.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackendClient client(kBase, "anon-key", transport, dir.file("blocker/session.json")); // parent is a file

    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Both tokens and the password contain the word "secret", so one search of the log covers all
    // three.
    transport->reply(200, sessionBody("access-secret", "refresh-secret", kStart.toSecsSinceEpoch() + 3600));
    EXPECT_NO_THROW(client.auth().signInWithPassword("kim@site", "password-secret"));
    // Put back before the checks, so that messages from later code are not captured.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(client.auth().currentUser());
    // Shows that the failed save was reported at all; with no messages, the loop below would pass
    // without checking anything.
    EXPECT_FALSE(capturedMessages.isEmpty());
    for (const QString& message : capturedMessages)
        EXPECT_FALSE(message.contains("secret")) << message.toStdString();
}
