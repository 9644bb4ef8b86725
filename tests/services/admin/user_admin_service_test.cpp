/*
 * Drives UserAdminService against an embedded backend that records requests and keeps stored rows,
 * so a test can check both the calls made and what they left behind. A test notes how many
 * requests were recorded, makes its call and reads the entries after that mark; rows are read back
 * through the stored-row helpers. Fault cases put a handler in front of the backend and take it
 * out again before the test ends. The signed-in user decides what the server lets through, so the
 * rights test changes that user between its steps. PasswordGenerator is checked by itself, without
 * a backend.
 */
#include "models/accounts/profile.h"
#include "platform/backend/backend_errors.h"
#include "platform/http/http_types.h"
#include "services/admin/password_generator.h"
#include "services/admin/user_admin_service.h"
#include "services/kit/row_writes.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

#include <functional>

using namespace veltaro;

namespace {

// Built from a date and a time alone, so this is 09:00 in local time, not UTC.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 0));

// "METHOD table" of every request after the first `from`, functions as "POST fn:name".
QStringList requestsFrom(const test::EmbeddedBackend& backend, qsizetype from)
{
    QStringList lines;
    const QList<HttpRequest> all = backend.requests();
    // `from` is an index into the recorded requests, taken as requests().size() before the call
    // under test; if nothing was sent since, the loop does not run and the list is empty.
    for (qsizetype i = from; i < all.size(); ++i) {
        // section('/', 3) drops the empty part before the leading slash and the next two parts:
        // /rest/v1/profiles gives "profiles", and /functions/v1/create-user gives
        // "fn:create-user". The query is not part of path(), so filters never show up in the
        // lines.
        const QString path = all.at(i).url.path();
        const QString target = path.startsWith(QStringLiteral("/functions/v1/"))
                                   ? QStringLiteral("fn:") + path.section('/', 3)
                                   : path.section('/', 3);
        lines << QString::fromLatin1(all.at(i).method) + QLatin1Char(' ') + target;
    }
    return lines;
}

QJsonObject profileRow(const QString& id) { return test::storedRow(QStringLiteral("profiles"), id); }

QJsonObject profileByEmail(const QString& email)
{
    return test::rowWhere(QStringLiteral("profiles"), QStringLiteral("email"), email);
}

// The defaults, no site and both AI switches on, describe an account that needs nothing beyond the
// create-user call. Passing a site or switching a flag off brings in the profile writes that
// follow it. Phone, grade and title stay unset and are sent as null.
NewAccount account(const QString& email, UserRole role, std::optional<QString> site = std::nullopt, bool aiTest = true,
                   bool aiSettings = true)
{
    AccountFields f{.displayName = QStringLiteral("홍길동"),
                    .role = role,
                    .siteId = site,
                    .aiTestEnabled = aiTest,
                    .aiSettingsEnabled = aiSettings};
    return {.email = email, .password = QStringLiteral("Abcdefgh23"), .fields = f};
}

// googletest builds a new fixture for each TEST_F, so accounts, sites and recorded requests do not
// carry over from one test to the next.
class UserAdminServiceTest : public ::testing::Test {
protected:
    test::SampleSites sample{kNow};
    // Refers into `sample`, so it has to stay declared after it: members are initialized in the
    // order of declaration.
    test::EmbeddedBackend& backend = sample.backend;
};

} // namespace

// What the caller reads of a function's reply, for both functions.
TEST_F(UserAdminServiceTest, FunctionRepliesAreReadAsTheServerMeantThem)
{
    // One reply of the server and the message the caller should see. The fallback text differs per
    // function, so the case without a body leaves `failure` empty and gets its text in the loop
    // below.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> failure; // none: success
    };
    // Status 200 is a failure only when `error` holds a text; a null `error` or a body that is not
    // JSON still passes. With status 400 the message is the `error` text if there is one,
    // otherwise the body as it came.
    const QList<Case> cases{
        {"200 with an error", 200, R"({"error":"x"})", QStringLiteral("x")},
        {"200 with another body", 200, R"({"user_id":"u1","error":null})", std::nullopt},
        {"200 with text", 200, "done", std::nullopt},
        {"400 with a JSON error", 400, R"({"error":"이미 등록된 아이디입니다"})",
         QStringLiteral("이미 등록된 아이디입니다")},
        {"400 with a JSON body without error", 400, R"({"message":"m"})", QStringLiteral(R"({"message":"m"})")},
        {"400 with plain text", 400, "plain refusal", QStringLiteral("plain refusal")},
        {"400 with no body", 400, "", std::nullopt},
    };
    for (const char* function : {"create-user", "reset-password"}) {
        const QString fallback = QString::fromLatin1(function) == QStringLiteral("create-user")
                                     ? QStringLiteral("계정 생성 실패")
                                     : QStringLiteral("비밀번호 초기화 실패");
        for (const Case& c : cases) {
            // Answers only function calls. Returning nullopt hands other requests on to the
            // backend, so its normal handling stays in place for them.
            backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
                if (!r.url.path().startsWith(QStringLiteral("/functions/")))
                    return std::nullopt;
                return HttpResponse{
                    c.status, {{"Content-Type", c.body.startsWith('{') ? "application/json" : "text/plain"}}, c.body};
            });
            // An empty body gives the caller nothing to show, so the function's own fallback is
            // expected: for create-user "400 with no body" expects "계정 생성 실패", for reset-password
            // "비밀번호 초기화 실패".
            const std::optional<QString> expected = c.body.isEmpty() ? std::optional(fallback) : c.failure;
            try {
                // The account has no site and both switches on, so a passing reply ends the call.
                // The intercepted function stores no profile, and a follow-up write would find
                // none to change.
                if (QByteArray(function) == "create-user")
                    UserAdminService::createUser(account(QStringLiteral("a@b.test"), UserRole::worker));
                else
                    UserAdminService::resetPassword(QStringLiteral("someone"), QStringLiteral("Abcdefgh23"));
                // Reached only when nothing was thrown, which is right just for the cases that
                // expect no message.
                EXPECT_FALSE(expected) << function << ": " << c.name << " passed";
            } catch (const FunctionsError& e) {
                // Wrapping the message in an optional lets a case that should have passed fail
                // here too: a text never equals nullopt. Exceptions of another type are not caught
                // and fail the test.
                EXPECT_EQ(std::optional(e.message()), expected) << function << ": " << c.name;
            }
        }
    }
    // The handler refers to locals of this test, while the fixture outlives the test body; it must
    // not stay installed.
    backend.intercept({});
}

TEST_F(UserAdminServiceTest, CreateUserSendsItsBodyAndWritesOnlyWhatIsNeeded)
{
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));

    // Taken after the site is added, so the setup requests stay out of the comparison.
    qsizetype from = backend.requests().size();
    NewAccount plain = account(QStringLiteral("plain@site.test"), UserRole::siteManager);
    plain.fields.phone = QStringLiteral("010-1234-5678");
    UserAdminService::createUser(plain);
    // The whole list is compared, so an extra read or write after the call would fail the test as
    // well.
    EXPECT_EQ(requestsFrom(backend, from), QStringList{QStringLiteral("POST fn:create-user")});
    const QByteArray body = backend.requests().at(from).body;
    // Compared as parsed objects, so the order of the keys does not matter. Unset grade and title
    // must be present as null; leaving the keys out would make the objects differ.
    EXPECT_EQ(
        QJsonDocument::fromJson(body).object(),
        QJsonDocument::fromJson(R"({"email":"plain@site.test","password":"Abcdefgh23","display_name":"홍길동",)"
                                R"("role":"site_manager","phone":"010-1234-5678","job_grade":null,"job_title":null})")
            .object());
    const QJsonObject made = profileByEmail(QStringLiteral("plain@site.test"));
    EXPECT_EQ(made.value("ai_test_enabled"), QJsonValue(true)) << "an account made with both switches on has both on";
    EXPECT_EQ(made.value("ai_settings_enabled"), QJsonValue(true));

    from = backend.requests().size();
    UserAdminService::createUser(account(QStringLiteral("worker@site.test"), UserRole::worker, site.id, true, false));
    // A site and a switched-off flag cost two rounds of GET and PATCH on profiles after the call.
    // The order counts too: the profile is looked up before each write.
    EXPECT_EQ(requestsFrom(backend, from),
              (QStringList{QStringLiteral("POST fn:create-user"), QStringLiteral("GET profiles"),
                           QStringLiteral("PATCH profiles"), QStringLiteral("GET profiles"),
                           QStringLiteral("PATCH profiles")}));
    const QJsonObject worker = profileByEmail(QStringLiteral("worker@site.test"));
    EXPECT_EQ(worker.value("site_id").toString(), site.id);
    EXPECT_EQ(worker.value("ai_test_enabled"), QJsonValue(true));
    EXPECT_EQ(worker.value("ai_settings_enabled"), QJsonValue(false));
    EXPECT_FALSE(body.contains("site_id")) << "the site is not part of the call";
}

// The sign-in service keeps e-mails in small letters; the site still finds the account.
TEST_F(UserAdminServiceTest, TheSiteAndFlagsGoToTheNewestLiveProfileOfTheEmail)
{
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    // Inserted as a row of its own with a creation time in 2020, so the profile that createUser
    // makes next is the newer of the two with this e-mail.
    const QString older = test::insertRow(QStringLiteral("profiles"), {{"id", "00000000-0000-4000-8000-0000000000aa"},
                                                                       {"email", "dup@site.test"},
                                                                       {"display_name", "예전 계정"},
                                                                       {"role", "worker"},
                                                                       {"created_at", "2020-01-01T00:00:00Z"}});
    UserAdminService::createUser(account(QStringLiteral("Dup@Site.test"), UserRole::worker, site.id, false, false));

    EXPECT_TRUE(profileRow(older).value("site_id").isNull());
    EXPECT_EQ(profileRow(older).value("ai_test_enabled"), QJsonValue(false)) << "left as it was";
    const QList<Profile> users = UserAdminService::listUsers();
    // Two profiles carry the e-mail, so three or more means at least one further account is in the
    // list. The assertion also guards first() below against an empty list.
    ASSERT_GE(users.size(), 3);
    // The list is newest first, so this is the profile just made and not the one from 2020.
    const Profile newest = users.first();
    EXPECT_EQ(newest.email, QStringLiteral("dup@site.test"));
    EXPECT_EQ(newest.siteId, site.id);
    EXPECT_EQ(newest.aiTestEnabled, false);
    EXPECT_EQ(newest.aiSettingsEnabled, false);
}

TEST_F(UserAdminServiceTest, UpdateWritesAllEightColumnsAndANullSite)
{
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    // The account starts with a site, so an update that skipped unset fields instead of writing
    // null would leave the old site in place and fail below.
    const QString id =
        backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("근로자"), QStringLiteral("worker"), site.id);
    // The two AI flags get different values, so a mix-up of their columns shows in the checks.
    UserAdminService::updateUser(id, {.displayName = QStringLiteral("관리자로"),
                                      .role = UserRole::admin,
                                      .phone = QStringLiteral("010"),
                                      .jobGrade = std::nullopt,
                                      .jobTitle = QStringLiteral("소장"),
                                      .siteId = std::nullopt,
                                      .aiTestEnabled = false,
                                      .aiSettingsEnabled = true});
    const QJsonObject row = profileRow(id);
    EXPECT_EQ(row.value("display_name").toString(), QStringLiteral("관리자로"));
    EXPECT_EQ(row.value("role").toString(), QStringLiteral("admin"));
    EXPECT_EQ(row.value("phone").toString(), QStringLiteral("010"));
    EXPECT_TRUE(row.value("job_grade").isNull());
    EXPECT_EQ(row.value("job_title").toString(), QStringLiteral("소장"));
    EXPECT_TRUE(row.value("site_id").isNull());
    EXPECT_EQ(row.value("ai_test_enabled"), QJsonValue(false));
    EXPECT_EQ(row.value("ai_settings_enabled"), QJsonValue(true));
}

TEST_F(UserAdminServiceTest, SoftDeleteWritesUtcAndTheListLeavesTheAccountOut)
{
    const QString id =
        backend.createUser(QStringLiteral("gone@site.test"), QStringLiteral("퇴사자"), QStringLiteral("worker"));
    const qsizetype from = backend.requests().size();
    UserAdminService::softDelete(id);
    // The first request after the mark is the write itself, and its body is what the service sent,
    // before the backend stored it.
    const QJsonObject sent = QJsonDocument::fromJson(backend.requests().at(from).body).object();
    // The closing Z marks the text as UTC. A local time sent without an offset would name another
    // moment: 09:00 in Seoul is 00:00Z.
    EXPECT_TRUE(sent.value("deleted_at").toString().endsWith(QLatin1Char('Z')))
        << sent.value("deleted_at").toString().toStdString();
    // The row is still there with its deletion time set; only the list leaves it out.
    EXPECT_FALSE(profileRow(id).value("deleted_at").isNull());
    for (const Profile& p : UserAdminService::listUsers())
        EXPECT_NE(p.id, id);
}

TEST_F(UserAdminServiceTest, ListsAreNewestFirstAndSiteNamesKeepDeletedSites)
{
    const test::SiteRef kept = test::SampleSites::addSite(QStringLiteral("남은 현장"));
    const test::SiteRef gone = test::SampleSites::addSite(QStringLiteral("지운 현장"));
    // Deleted before the names are read, so finding it below shows that the lookup does not filter
    // out deleted sites.
    test::deleteSite(gone.id);
    backend.createUser(QStringLiteral("first@site.test"), QStringLiteral("첫째"), QStringLiteral("worker"), kept.id);
    backend.createUser(QStringLiteral("second@site.test"), QStringLiteral("둘째"), QStringLiteral("worker"), kept.id);

    QStringList names;
    for (const Profile& p : UserAdminService::listUsers())
        names << p.displayName;
    // Only the first two places are compared, because accounts that existed before this test may
    // follow them.
    EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("둘째"), QStringLiteral("첫째")}));
    const QHash<QString, QString> sites = UserAdminService::listSiteNames();
    EXPECT_EQ(sites.value(kept.id), QStringLiteral("남은 현장"));
    EXPECT_EQ(sites.value(gone.id), QStringLiteral("지운 현장"));

    // A refused site read must give an empty map instead of an exception, so a caller can go on
    // without names.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, QStringLiteral("sites")); });
    EXPECT_TRUE(UserAdminService::listSiteNames().isEmpty());
    backend.refuseWhen({});
}

// Rights are the server's: the functions and the profile rule refuse what the caller may
// not do, and a write the rule hides is a failure, never "done".
TEST_F(UserAdminServiceTest, TheServerRefusesWhatTheCallerMayNotDo)
{
    const test::SiteRef own = test::SampleSites::addSite(QStringLiteral("우리 현장"));
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("남의 현장"));
    const QString ownWorker =
        backend.createUser(QStringLiteral("ow@site.test"), QStringLiteral("우리"), QStringLiteral("worker"), own.id);
    const QString otherWorker =
        backend.createUser(QStringLiteral("tw@site.test"), QStringLiteral("남"), QStringLiteral("worker"), other.id);
    // The manager belongs to `own`; that site decides which of the two workers made above the
    // server lets this user manage.
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), own.id);
    backend.signIn(QStringLiteral("mgr@site.test"));

    // A manager may add a worker to the own site, as the next call does, but not another manager.
    EXPECT_THROW(UserAdminService::createUser(account(QStringLiteral("m2@site.test"), UserRole::siteManager)),
                 FunctionsError);
    UserAdminService::createUser(account(QStringLiteral("new@site.test"), UserRole::worker, own.id));
    UserAdminService::resetPassword(ownWorker, QStringLiteral("Newpass234"));
    EXPECT_THROW(UserAdminService::resetPassword(otherWorker, QStringLiteral("Newpass234")), FunctionsError);

    // These three stand without an EXPECT: if the server refused one, the exception would fail the
    // test.
    UserAdminService::setActive(ownWorker, false);
    UserAdminService::setAiTestEnabled(ownWorker, false);
    UserAdminService::setAiSettingsEnabled(ownWorker, false);
    // Each write is aimed at a worker of the other site, whose row the profile rule hides from
    // this manager.
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { UserAdminService::setActive(otherWorker, false); },
             [&] { UserAdminService::softDelete(otherWorker); },
             [&] { UserAdminService::updateUser(otherWorker, {.displayName = QStringLiteral("x")}); },
         }) {
        try {
            write();
            ADD_FAILURE() << "a hidden account was written";
        } catch (const std::exception& e) {
            // The write matches no row, and the service has to turn that into an exception with
            // this message. A bare check for success would report a change that never happened.
            EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
        }
    }

    backend.createUser(QStringLiteral("plainworker@site.test"), QStringLiteral("근로"), QStringLiteral("worker"),
                       own.id);
    backend.signIn(QStringLiteral("plainworker@site.test"));
    try {
        UserAdminService::createUser(account(QStringLiteral("w3@site.test"), UserRole::worker, own.id));
        ADD_FAILURE() << "a worker made an account";
    } catch (const FunctionsError& e) {
        // The server's own text has to reach the caller, not the fallback "계정 생성 실패".
        EXPECT_EQ(e.message(), QStringLiteral("계정을 관리할 권한이 없습니다"));
    }
}

TEST(PasswordGenerator, DrawsTenCharactersOfTheFiftySixOnly)
{
    const QString alphabet = PasswordGenerator::alphabet();
    // The 62 ASCII letters and digits less the six characters listed below leave 56.
    ASSERT_EQ(alphabet.size(), 56);
    QSet<QChar> seen;
    // 2,000 passwords of 10 characters are 20,000 draws, about 357 for each of the 56 characters
    // if they are equally likely, so a missing one points to the generator and not to chance.
    for (int i = 0; i < 2000; ++i) {
        const QString password = PasswordGenerator::generate();
        ASSERT_EQ(password.size(), 10);
        for (QChar c : password) {
            ASSERT_TRUE(alphabet.contains(c)) << password.toStdString();
            seen.insert(c);
        }
    }
    for (QChar never : QStringLiteral("IOlo01"))
        EXPECT_FALSE(seen.contains(never));
    // Each character seen was found in the alphabet, so 56 different ones also prove that the
    // alphabet holds no duplicate.
    EXPECT_EQ(seen.size(), 56) << "20,000 draws reach every character";
}

// A site manager's new site exists only with its account: a refused account takes it away again.
TEST_F(UserAdminServiceTest, ASiteManagerWhoseAccountFailsLeavesNoSite)
{
    // Sorted, so two calls can be compared whatever order the rows come in. Duplicates stay in the
    // list, so a second site of the same name would show as well.
    const auto siteNames = [] {
        QStringList names;
        for (const QJsonValue& row : test::tableRows(QStringLiteral("sites"), QStringLiteral("name")))
            names << row[QStringLiteral("name")].toString();
        names.sort();
        return names;
    };
    const QStringList before = siteNames();
    // Takes the e-mail first, so the account step of createSiteManager below is the one that
    // fails.
    UserAdminService::createUser(account(QStringLiteral("taken@site.test"), UserRole::worker));
    EXPECT_ANY_THROW(UserAdminService::createSiteManager(
        account(QStringLiteral("taken@site.test"), UserRole::siteManager), QStringLiteral("남으면 안 되는 현장")));
    // Compared with the whole list from before, so both a site left behind and an existing site
    // removed by mistake would show.
    EXPECT_EQ(siteNames(), before);

    UserAdminService::createSiteManager(account(QStringLiteral("boss@site.test"), UserRole::siteManager),
                                        QStringLiteral("새 현장"));
    EXPECT_TRUE(siteNames().contains(QStringLiteral("새 현장")));
    // Follows the new profile's site_id to the site row, which shows that the account was tied to
    // the site made with it and not merely that both exist.
    const QJsonObject boss = profileByEmail(QStringLiteral("boss@site.test"));
    const QJsonObject site = test::rowWhere(QStringLiteral("sites"), QStringLiteral("id"),
                                            boss.value("site_id").toString(), QStringLiteral("name"));
    EXPECT_EQ(site.value("name").toString(), QStringLiteral("새 현장"));
}
