/*
 * Exercises sign-in, sessions, tokens and account administration of an embedded project by sending
 * it HTTP requests and reading the status and JSON error code. The fixture supplies the project,
 * its directory, an administrator and that account's current tokens; requests sent without an
 * explicit bearer use the member token, so several tests replace it to act as another session or
 * user. Time-dependent tests pin the clock and move it forward instead of waiting. Where separate
 * installations matter, a test opens further projects in directories of their own.
 */
#include "embedded_fixture.h"

#include "platform/embedded/jwt.h"
#include "platform/embedded/sign_in_throttle.h"
#include "platform/http/http_types.h"
#include "support/pinned_clock.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

using namespace veltaro;
using namespace veltaro::test;

namespace {

// Adds a refresh call and the release of the clock. Google Test runs TearDown even after a failed
// ASSERT, so a time pinned by one test does not stay in force for the next.
class EmbeddedAuthTest : public EmbeddedFixture {
protected:
    void TearDown() override { unpinClock(); }

    // Trades a refresh token for a new session. The token travels in the body and the request
    // carries the anon key, so it works even when the access token is no longer accepted. The
    // response is returned as it is, because several callers expect a refusal.
    HttpResponse refresh(const QString& refreshToken)
    {
        return call("POST", "/auth/v1/token?grant_type=refresh_token",
                    toBytes(QJsonObject{{"refresh_token", refreshToken}}), {}, project->anonKey());
    }
};

} // namespace

TEST_F(EmbeddedAuthTest, SignInAnswersASessionAndWrongPasswordsTheHostedText)
{
    // The address is typed with blanks and capitals on purpose: it must be matched, and returned,
    // as the plain lower-case one.
    const QJsonObject session = signIn("  ADMIN@veltaro.test ", kAdminPassword);
    EXPECT_EQ(session.value("token_type").toString(), "bearer");
    EXPECT_EQ(session.value("expires_in").toInt(), 3600);
    EXPECT_EQ(session.value("user").toObject().value("id").toString(), adminId);
    EXPECT_EQ(session.value("user").toObject().value("email").toString(), kAdminEmail);

    // A wrong password, an unknown account and an empty password get the same status, text and
    // code, so the answer does not reveal whether an account exists.
    for (const auto& [email, password] :
         {std::pair{kAdminEmail, QString("wrong")}, std::pair{QString("nobody@x"), kAdminPassword},
          std::pair{kAdminEmail, QString()}}) {
        const HttpResponse refused =
            call("POST", "/auth/v1/token?grant_type=password",
                 toBytes(QJsonObject{{"email", email}, {"password", password}}), {}, project->anonKey());
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(json(refused).toObject().value("msg").toString(), "Invalid login credentials");
        EXPECT_EQ(json(refused).toObject().value("error_code").toString(), "invalid_credentials");
    }
}

TEST_F(EmbeddedAuthTest, EveryTableRequestNeedsAValidUserToken)
{
    // The claims are those of the real administrator; only the signing key is wrong, so a refusal
    // can only come from the signature check.
    const QByteArray forged =
        embedded::Jwt::sign(QJsonObject{{"role", "authenticated"}, {"sub", adminId}}, "not the secret");
    // The code tells the cases apart although the status is 401 for each: no token, a token that
    // does not verify, and a valid token whose role may not read the table.
    const struct {
        QByteArray bearer;
        QString code;
    } cases[] = {
        {"", "PGRST302"},
        {"garbage", "PGRST301"},
        {forged, "PGRST301"},
        {project->anonKey(), "42501"},
    };
    for (const auto& c : cases) {
        const HttpResponse response = call("GET", "/rest/v1/profiles?select=*", {}, {}, c.bearer);
        EXPECT_EQ(response.status, 401) << c.bearer.constData();
        EXPECT_EQ(json(response).toObject().value("code").toString(), c.code);
    }
    // The same request with the fixture's own token succeeds, which shows the refusals above were
    // about the bearer. The functions and storage paths answer the anon key with statuses of their
    // own, 401 and 403.
    EXPECT_EQ(call("GET", "/rest/v1/profiles?select=*").status, 200);
    EXPECT_EQ(call("POST", "/functions/v1/create-user", "{}", {}, project->anonKey()).status, 401);
    EXPECT_EQ(call("POST", "/storage/v1/object/documents/a.pdf", "x", {}, project->anonKey()).status, 403);
}

TEST_F(EmbeddedAuthTest, RefreshRotatesTheRefreshToken)
{
    const HttpResponse refreshed = refresh(refreshToken);
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.constData();
    const QJsonObject session = json(refreshed).toObject();
    EXPECT_NE(session.value("refresh_token").toString(), refreshToken);
    // get() takes no bearer, so the new access token is stored in the member for the next request
    // to prove that it works.
    token = session.value("access_token").toString().toUtf8();
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 200);

    // A token that was never issued gets a different code from one that has been spent, which the
    // next test looks at.
    EXPECT_EQ(json(refresh("made-up")).toObject().value("error_code").toString(), "refresh_token_not_found");
}

TEST_F(EmbeddedAuthTest, ASpentRefreshTokenUsedAgainEndsItsSession)
{
    // The order matters: this first refresh spends refreshToken, leaving next as the session's
    // newest one. The second sign-in opens a separate session of the same account, which must
    // survive what follows.
    const QJsonObject rotated = json(refresh(refreshToken)).toObject();
    const QString next = rotated.value("refresh_token").toString();
    // The member now holds the rotated access token, so the 401 below shows that the replay ends
    // even the newest token of the session, not just the one it was first given.
    token = rotated.value("access_token").toString().toUtf8();
    const QJsonObject otherSession = signIn(kAdminEmail, kAdminPassword);

    const HttpResponse reused = refresh(refreshToken); // the thief, or the user, replays it
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(json(reused).toObject().value("error_code").toString(), "refresh_token_already_used");
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 401) << "the session's access token is refused";
    EXPECT_EQ(refresh(next).status, 400) << "and so is its newest refresh token";
    EXPECT_EQ(
        call("GET", "/rest/v1/sites?select=id", {}, {}, otherSession.value("access_token").toString().toUtf8()).status,
        200)
        << "other sessions of the account live on";
}

TEST_F(EmbeddedAuthTest, TokensMustBeSpelledAsSignedAndCarryAnExpiry)
{
    QFile secretFile(dir.file(EmbeddedProject::kSecretFile));
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    // The secret is kept as hex text; the tests need the raw bytes to sign tokens that differ from
    // a good one in a single respect.
    const QByteArray secret = QByteArray::fromHex(secretFile.readAll().trimmed());
    // Starting from the payload of a working token leaves the missing exp as the only reason to
    // refuse it.
    QJsonObject endless = embedded::Jwt::verify(token, secret).value();
    endless.remove("exp");
    // The last character of a 32-byte signature carries two unused bits: another spelling
    // of the same bytes.
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QByteArray strayBits = token;
    // 32 bytes are 256 bits and 43 letters hold 258, so the last letter's lowest two bits are
    // spare and zero when signed. Flipping the lowest turns E (4) into F (5), for example, which
    // still decodes to the same signature bytes. Comparing decoded bytes alone would accept it.
    strayBits.back() = alphabet.at(alphabet.indexOf(strayBits.back()) ^ 1);

    const struct {
        QByteArray bearer;
        const char* why;
    } refused[] = {
        {token + "=", "a signature with padding"},
        {token + "==", "a signature with two pad characters"},
        {strayBits, "a signature with stray bits"},
        {embedded::Jwt::sign(endless, secret), "a signed user token without exp"},
        {embedded::Jwt::sign(QJsonObject{{"role", "anon"}}, secret), "an anon token without exp"},
    };
    for (const auto& c : refused) {
        const HttpResponse response = call("GET", "/rest/v1/sites?select=id", {}, {}, c.bearer);
        EXPECT_EQ(response.status, 401) << c.why;
        EXPECT_EQ(json(response).toObject().value("code").toString(), "PGRST301") << c.why;
    }
    // The untouched token still works, so the refused variants did not end the session.
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 200);
    EXPECT_EQ(
        json(call("GET", "/rest/v1/sites?select=id", {}, {}, project->anonKey())).toObject().value("code").toString(),
        "42501")
        << "the anon key is still a valid token (of a role that reaches no table)";
}

TEST_F(EmbeddedAuthTest, RepeatedFailuresBackOffPerAccountAndPerAddress)
{
    // One fixed start keeps all the steps below relative to the same moment; at(3) means three
    // seconds after it, however long the test really takes.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto at = [&](qint64 seconds) { pinClock(start.addSecs(seconds)); };
    auto attempt = [&](const QString& email, const QString& password) {
        return call("POST", "/auth/v1/token?grant_type=password",
                    toBytes(QJsonObject{{"email", email}, {"password", password}}), {}, project->anonKey());
    };
    using Throttle = embedded::SignInThrottle;
    at(0);
    // Every failure within the allowance is answered as a plain wrong password; the last of them
    // starts the first wait of one second.
    for (int i = 0; i < Throttle::kFreeAccountFailures; ++i)
        EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 400);
    const HttpResponse limited = attempt(kAdminEmail, kAdminPassword); // even the right password waits
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(json(limited).toObject().value("error_code").toString(), "over_request_rate_limit");
    EXPECT_EQ(limited.header("Retry-After"), "1");
    EXPECT_EQ(attempt("nobody@veltaro.test", "x").status, 400) << "other accounts are not held up by one";

    // The wait runs from 0 to 1, so this attempt is looked at again. It fails and starts a wait of
    // two seconds, up to 3. The attempt turned away at 0 was not counted, or this one would still
    // be held up.
    at(1);
    EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 400);
    EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).header("Retry-After"), "2") << "each failure doubles the wait";
    at(3);
    // The right password is accepted once the wait is over and clears the account's count, so the
    // wrong one after it is a plain 400 and not a 429.
    EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 200);
    EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 400) << "a success starts the account over";

    // Made-up accounts from one address are counted together.
    for (int i = 0; i < Throttle::kFreeAddressFailures; ++i)
        attempt(QString("guess%1@veltaro.test").arg(i), "x");
    // Each guess used a new address, so no single account had failures enough to be held up; the
    // count behind this 429 belongs to where the requests come from.
    EXPECT_EQ(attempt("guess-next@veltaro.test", "x").status, 429);
    // The clock stood at 3 during the last failures, so the period for forgetting is added to
    // that.
    at(3 + Throttle::kForgetAfterSecs);
    EXPECT_EQ(attempt("guess-next@veltaro.test", "x").status, 400) << "a quiet hour forgets";
}

TEST_F(EmbeddedAuthTest, LogoutRevokesTheSessionsTokens)
{
    const HttpResponse user = call("GET", "/auth/v1/user");
    EXPECT_EQ(json(user).toObject().value("id").toString(), adminId);

    // The tokens are well within their lifetime, so the refusals after this can only come from the
    // session having been ended on the server's side. The status depends on the path: 400 for a
    // refresh, 401 for a table and 403 for the user endpoint.
    EXPECT_EQ(call("POST", "/auth/v1/logout?scope=global").status, 204);
    EXPECT_EQ(refresh(refreshToken).status, 400);
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 401);
    EXPECT_EQ(call("GET", "/auth/v1/user").status, 403);
}

TEST_F(EmbeddedAuthTest, AccessTokensExpireAfterAnHour)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // The clock is pinned before signing in, so the hour of the new token counts from start. It
    // must still work at 3599 seconds and be refused at 3601; the exact second 3600 is left
    // untested.
    pinClock(start);
    token = signIn(kAdminEmail, kAdminPassword).value("access_token").toString().toUtf8();
    pinClock(start.addSecs(3599));
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 200);
    pinClock(start.addSecs(3601));
    EXPECT_EQ(get("/rest/v1/sites?select=id").status, 401);
}

TEST_F(EmbeddedAuthTest, SecretIsOwnerOnlyAndTokensDoNotCrossInstallations)
{
    // Qt reports the owner's rights under both the Owner and the User flags, so both are masked
    // out. Whatever remains is a right of the group or others, or an execute bit, and must be
    // nothing.
    const QFile::Permissions permissions = QFile::permissions(dir.file(EmbeddedProject::kSecretFile));
    EXPECT_EQ(permissions & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions())
        << "secret readable by others: " << int(permissions);
    const QByteArray anon = project->anonKey();
    // The first project is destroyed before the directory is opened again, so two instances never
    // share it here. An equal anon key afterwards shows that the secret was read back and not made
    // anew.
    project.reset();
    project = open();
    EXPECT_EQ(project->anonKey(), anon);

    // The second project has its own directory and so its own secret: the fixture's token, valid
    // at home, must not verify there.
    TempDir other;
    auto stranger = EmbeddedProject::open(other.path(), {embedded::PasswordCost::Minimal, {}});
    EXPECT_NE(stranger->anonKey(), anon);
    HttpRequest request;
    request.url = QUrl(QString(EmbeddedProject::kOrigin) + "/auth/v1/user");
    request.setHeader("Authorization", "Bearer " + token);
    EXPECT_EQ(stranger->send(request).status, 403);
}

TEST_F(EmbeddedAuthTest, FirstAdministratorOnlyWhileThereIsNoAccount)
{
    TempDir fresh;
    auto empty = EmbeddedProject::open(fresh.path(), {embedded::PasswordCost::Minimal, {}});
    EXPECT_FALSE(empty->hasAccounts());
    // The password is checked before anything is stored. If a half-made account were left behind,
    // the installation would count as having one and the valid call below would be refused.
    EXPECT_THROW(empty->createFirstAdministrator("a@b", "이름", "short"), EmbeddedProjectError);
    EXPECT_FALSE(empty->hasAccounts()) << "a refused password leaves no half-made account";
    empty->createFirstAdministrator("a@b", "이름", "long-enough");
    EXPECT_TRUE(empty->hasAccounts());
    // The password and address are fine this time; the call is refused only because an account
    // already exists.
    EXPECT_THROW(empty->createFirstAdministrator("c@d", "둘째", "long-enough"), EmbeddedProjectError);
    EXPECT_THROW(project->createAccount(kAdminEmail, "중복", "worker", {}, "long-enough"), EmbeddedProjectError);

    TempDir raced;
    auto racing = EmbeddedProject::open(raced.path(), {embedded::PasswordCost::Minimal, {}});
    // Four threads change this counter, hence the atomic. Each uses a different address, so the
    // losers are turned away by the rule of one first administrator and not by a duplicate.
    std::atomic<int> winners = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The number i is captured by value, because the loop changes it while the thread is
        // already running.
        threads.emplace_back([&, i] {
            // The exception has to be caught inside the thread; one that leaves a thread function
            // ends the whole program. The counter is reached only when the call did not throw.
            try {
                racing->createFirstAdministrator(QString("admin%1@x").arg(i), "관리자", "long-enough");
                ++winners;
            } catch (const EmbeddedProjectError&) {
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(winners, 1);
    // "boss" is not a role the project knows; the address and password are acceptable, so the role
    // is the reason.
    EXPECT_THROW(project->createAccount("x@y", "역할", "boss", {}, "long-enough"), EmbeddedProjectError);
}

TEST_F(EmbeddedAuthTest, FunctionsCreateAccountsAndResetPasswordsForAdministratorsOnly)
{
    const QJsonObject body{{"email", "worker@veltaro.test"},
                           {"password", "worker-pw"},
                           {"display_name", "근로자"},
                           {"role", "site_manager"},
                           {"phone", "010"},
                           {"job_grade", QJsonValue::Null},
                           {"job_title", "과장"}};
    const HttpResponse created = post("/functions/v1/create-user", body);
    ASSERT_EQ(created.status, 200) << created.body.constData();
    const QString userId = json(created).toObject().value("user_id").toString();
    // Undefined means that the key is absent, which differs from an error of null.
    EXPECT_TRUE(json(created).toObject().value("error").isUndefined());

    // Reading the profile back shows that the function stored the row as well as the sign-in
    // identity, under the same id.
    const QJsonObject profile =
        json(get("/rest/v1/profiles?select=*&email=eq.worker@veltaro.test")).toArray()[0].toObject();
    EXPECT_EQ(profile.value("id").toString(), userId);
    EXPECT_EQ(profile.value("role").toString(), "site_manager");
    EXPECT_EQ(profile.value("job_title").toString(), "과장");
    EXPECT_TRUE(profile.value("is_active").toBool());

    // The same body again: the address is now taken, and the answer carries a text under "error".
    const HttpResponse duplicate = post("/functions/v1/create-user", body);
    EXPECT_EQ(duplicate.status, 400);
    EXPECT_FALSE(json(duplicate).toObject().value("error").toString().isEmpty());

    // The administrator's token is put aside because the member is about to hold the worker's; it
    // is restored below for the reset that must succeed.
    const QByteArray adminToken = token;
    token = signIn("worker@veltaro.test", "worker-pw").value("access_token").toString().toUtf8();
    // A site manager tries to set the administrator's password. The role is what counts, so this
    // is refused although the token is valid.
    const HttpResponse refused =
        post("/functions/v1/reset-password", QJsonObject{{"user_id", adminId}, {"new_password", "hijack!"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(json(refused).toObject().value("error").toString().isEmpty());

    token = adminToken;
    const HttpResponse reset =
        post("/functions/v1/reset-password", QJsonObject{{"user_id", userId}, {"new_password", "new-pw-1"}});
    EXPECT_EQ(reset.status, 200) << reset.body.constData();
    // The reset has to replace the old password, not add a second one, so the old one is tried
    // before signing in with the new.
    EXPECT_EQ(call("POST", "/auth/v1/token?grant_type=password",
                   toBytes(QJsonObject{{"email", "worker@veltaro.test"}, {"password", "worker-pw"}}), {},
                   project->anonKey())
                  .status,
              400);
    signIn("worker@veltaro.test", "new-pw-1");
    EXPECT_EQ(
        post("/functions/v1/reset-password", QJsonObject{{"user_id", "nobody"}, {"new_password", "x12345"}}).status,
        404);
    EXPECT_EQ(post("/functions/v1/unknown", QJsonObject{}).status, 404);

    // A deactivated administrator keeps the role but loses the functions.
    call("PATCH", "/rest/v1/profiles?id=eq." + adminId.toUtf8(), toBytes(QJsonObject{{"is_active", false}}));
    // The token is the one that worked a moment ago and the role is unchanged, so the refusal
    // shows that is_active is looked up per request and not taken from the time of signing in.
    EXPECT_EQ(
        post("/functions/v1/reset-password", QJsonObject{{"user_id", userId}, {"new_password", "new-pw-2"}}).status,
        403);
}

TEST_F(EmbeddedAuthTest, OnlyTheEnabledServiceRoleKeyReachesTheAuthAdminInterface)
{
    const QByteArray userToken = token;
    // Signed with the project's own secret, but not the key this process handed out.
    const QByteArray lookalike = embedded::Jwt::sign(QJsonObject{{"role", "service_role"}, {"exp", 4102444800LL}}, [&] {
        QFile file(dir.file(EmbeddedProject::kSecretFile));
        file.open(QIODevice::ReadOnly);
        return QByteArray::fromHex(file.readAll().trimmed());
    }());
    const QByteArray newUser = toBytes(QJsonObject{{"email", "x@veltaro.test"}, {"password", "long-enough"}});
    // Tries the three places the service role opens: creating an account, deleting one and reading
    // a table. The auth paths answer 403 and the table path 401.
    const auto refusedEverywhere = [&](const QByteArray& bearer, const char* what) {
        EXPECT_EQ(call("POST", "/auth/v1/admin/users", newUser, {}, bearer).status, 403) << what;
        EXPECT_EQ(call("DELETE", "/auth/v1/admin/users/" + adminId.toUtf8(), {}, {}, bearer).status, 403) << what;
        EXPECT_EQ(call("GET", "/rest/v1/error_logs?select=id", {}, {}, bearer).status, 401) << what;
    };
    // Until serve asks for it, no token is the service role: not even the one it would get.
    refusedEverywhere(lookalike, "before it was enabled");
    // The lookalike was refused while the role was off and is tried again below now that it is on,
    // since the right secret and role claim still do not make it the key that was handed out.
    const QByteArray key = project->enableServiceRole();
    EXPECT_EQ(project->enableServiceRole(), key) << "one key per process";
    for (const auto& [bearer, what] :
         {std::pair{lookalike, "a lookalike"}, std::pair{project->anonKey(), "the anon key"},
          std::pair{key.chopped(1) + (key.endsWith('A') ? "B" : "A"), "one letter off"},
          std::pair{QByteArray(), "no token"}}) {
        EXPECT_EQ(call("POST", "/auth/v1/admin/users", newUser, {}, bearer).status, 403) << what;
    }
    EXPECT_EQ(call("POST", "/auth/v1/admin/users", newUser, {}, userToken).status, 403)
        << "the administrator's own token";

    // The service role reads every table as the administrator and is no user.
    EXPECT_EQ(call("GET", "/rest/v1/error_logs?select=id", {}, {}, key).status, 200);
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, {}, key).status, 403);
    EXPECT_EQ(call("POST", "/functions/v1/create-user", "{}", {}, key).status, 401);
}

TEST_F(EmbeddedAuthTest, TheAuthAdminInterfaceCreatesSetsPasswordsAndDeletesIdentities)
{
    const QByteArray key = project->enableServiceRole();
    // Sends each request with the service role's key. An empty object is sent as no body at all,
    // which is what the GET and DELETE calls below rely on.
    const auto admin = [&](const QByteArray& method, const QByteArray& path, const QJsonObject& body = {}) {
        return call(method, "/auth/v1/admin/" + path, body.isEmpty() ? QByteArray() : toBytes(body), {}, key);
    };
    const HttpResponse created =
        admin("POST", "users", {{"email", " New@Veltaro.test "}, {"password", "first-pw"}, {"email_confirm", true}});
    ASSERT_EQ(created.status, 200) << created.body.constData();
    const QString id = json(created).toObject().value("id").toString();
    EXPECT_EQ(json(created).toObject().value("email").toString(), "new@veltaro.test");
    // A session from before the password change is kept so that its end can be checked afterwards.
    const QString session = signIn("new@veltaro.test", "first-pw").value("access_token").toString();

    // The refusals run while the account exists, so NEW@ collides with new@ once the case is
    // ignored. Five characters are too few both when creating and when changing a password. A PUT
    // that carries only an address is refused, an unknown id is 404 for PUT as for DELETE, and
    // listing the users is not offered.
    const struct {
        QByteArray method, path;
        QJsonObject body;
        int status;
        const char* code;
    } refusals[] = {
        {"POST", "users", {{"email", "NEW@veltaro.test"}, {"password", "other-pw"}}, 422, "email_exists"},
        {"POST", "users", {{"email", "short@veltaro.test"}, {"password", "12345"}}, 422, "weak_password"},
        {"POST", "users", {{"password", "no-email-pw"}}, 400, "validation_failed"},
        {"PUT", "users/" + id.toUtf8(), {{"password", "12345"}}, 422, "weak_password"},
        {"PUT", "users/" + id.toUtf8(), {{"email", "moved@veltaro.test"}}, 422, "validation_failed"},
        {"PUT", "users/no-such-id", {{"password", "long-enough"}}, 404, "user_not_found"},
        {"DELETE", "users/no-such-id", {}, 404, "user_not_found"},
        {"GET", "users", {}, 404, "not_found"},
    };
    for (const auto& r : refusals) {
        const HttpResponse refused = admin(r.method, r.path, r.body);
        EXPECT_EQ(refused.status, r.status)
            << r.method.constData() << " " << r.path.constData() << refused.body.constData();
        EXPECT_EQ(json(refused).toObject().value("error_code").toString(), r.code) << r.path.constData();
    }

    // Signing in with the new password below works, so this change took effect after all the
    // refused ones before it.
    const HttpResponse changed = admin("PUT", "users/" + id.toUtf8(), {{"password", "second-pw"}});
    ASSERT_EQ(changed.status, 200) << changed.body.constData();
    EXPECT_EQ(json(changed).toObject().value("id").toString(), id);
    signIn("new@veltaro.test", "second-pw");
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, {}, session.toUtf8()).status, 403) << "the old password's sessions end";

    // The identity takes its profile row along, as the hosted cascade does.
    insert("profiles", QJsonArray{QJsonObject{{"id", id}, {"email", "new@veltaro.test"}, {"display_name", "새 사람"}}});
    // This session was opened after the password change, so its end can only be the work of the
    // deletion.
    const QString kept = signIn("new@veltaro.test", "second-pw").value("access_token").toString();
    ASSERT_EQ(admin("DELETE", "users/" + id.toUtf8()).status, 200);
    EXPECT_TRUE(json(get("/rest/v1/profiles?select=id&id=eq." + id.toUtf8())).toArray().isEmpty());
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, {}, kept.toUtf8()).status, 403);
    EXPECT_EQ(call("POST", "/auth/v1/token?grant_type=password",
                   toBytes(QJsonObject{{"email", "new@veltaro.test"}, {"password", "second-pw"}}), {},
                   project->anonKey())
                  .status,
              400);
    EXPECT_EQ(admin("POST", "users", {{"email", "new@veltaro.test"}, {"password", "third-pw"}}).status, 200)
        << "the address is free again";
}

TEST_F(EmbeddedAuthTest, ConcurrentRequestsFromWorkerThreadsAllLand)
{
    const QJsonArray site = insert("sites", QJsonArray{QJsonObject{{"name", "동시"}}});
    const QString siteId = site[0].toObject().value("id").toString();
    // 8 threads with 20 inserts each make 160 rows. Every name combines thread and round, as in
    // w3-7, so no two rows are alike.
    constexpr int kThreads = 8, kEach = 20;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads only read token and siteId, so these need no lock. Failures are counted in
        // an atomic and checked after the joins, on the test's own thread.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                HttpRequest request;
                request.method = "POST";
                request.url = QUrl(QString(EmbeddedProject::kOrigin) + "/rest/v1/tbm_workers");
                request.setHeader("Authorization", "Bearer " + token);
                request.body = toBytes(QJsonObject{{"site_id", siteId}, {"name", QString("w%1-%2").arg(t).arg(i)}});
                if (project->send(request).status != 201)
                    ++failures;
                // A joined read follows each insert, so reads overlap with the other threads'
                // writes. An answer that reports the database as busy would count as a failure.
                HttpRequest read;
                read.url = QUrl(QString(EmbeddedProject::kOrigin) + "/rest/v1/tbm_workers?select=name,sites(name)");
                read.setHeader("Authorization", "Bearer " + token);
                if (project->send(read).status != 200)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // The range counts from 0 and includes its end, so 160 rows read 0-159. The total catches an
    // insert that was answered with 201 but lost; it relies on the table having been empty at the
    // start.
    EXPECT_EQ(get("/rest/v1/tbm_workers?select=id", {{"Prefer", "count=exact"}}).header("Content-Range"),
              QByteArray("0-159/160"));
}

TEST_F(EmbeddedAuthTest, LocalToolsGetASessionOfTheFirstActiveAdministrator)
{
    // The first administrator is deactivated: the next active one is taken, never a manager.
    const QString manager = project->createAccount("kim@veltaro.test", "김현장", "site_manager", {}, "manager-pw");
    const QString second = project->createAccount("second@veltaro.test", "둘째", "admin", {}, "second-pw");
    // The administrator deactivates the account with its own token. With return=minimal the
    // success has no body, hence 204.
    ASSERT_EQ(call("PATCH", "/rest/v1/profiles?id=eq." + adminId.toUtf8(), toBytes(QJsonObject{{"is_active", false}}),
                   {{"Prefer", "return=minimal"}})
                  .status,
              204);

    const QJsonObject session = project->openAdministratorSession();
    EXPECT_EQ(session.value("user").toObject().value("id").toString(), second);
    const QByteArray access = session.value("access_token").toString().toUtf8();
    const HttpResponse profiles = call("GET", "/rest/v1/profiles?select=id", {}, {}, access);
    EXPECT_EQ(profiles.status, 200);
    // Seeing the manager's profile shows that the session reads rows of other accounts.
    EXPECT_TRUE(names(profiles, "id").contains(manager)) << "the session acts as the administrator";
    EXPECT_EQ(call("POST", "/auth/v1/logout", {}, {}, access).status, 204);
    EXPECT_EQ(call("GET", "/rest/v1/sites?select=id", {}, {}, access).status, 401) << "and ends like any session";

    TempDir other;
    EmbeddedOptions options;
    options.passwordCost = embedded::PasswordCost::Minimal;
    // An installation whose only account is a manager must throw and not fall back to that
    // account.
    const auto withoutAdministrator = EmbeddedProject::open(other.path(), options);
    withoutAdministrator->createAccount("lee@veltaro.test", "이현장", "site_manager", {}, "manager-pw");
    EXPECT_THROW(withoutAdministrator->openAdministratorSession(), EmbeddedProjectError);
}
