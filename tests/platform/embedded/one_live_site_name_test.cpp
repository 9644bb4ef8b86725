// One live site of one name (migration 0240), on the embedded project as on the hosted one:
// a second live site of a trimmed name is refused with 409 23505 and the hosted function's
// words; sites stored under one name before the migration stay, and stay editable.
#include "embedded_fixture.h"

namespace veltaro {
namespace {

using test::TempDir;

class OneLiveSiteName : public test::EmbeddedFixture {
protected:
    // The project as it was before the migration, with its administrator.
    void SetUp() override
    {
        writeMigrations(older);
        ASSERT_TRUE(QFile::remove(older.file(QStringLiteral("0240_one_live_site_name.sql"))));
        project = open(older.path());
        adminId = project->createFirstAdministrator(test::kAdminEmail, "관리자", test::kAdminPassword);
        token = signIn(test::kAdminEmail, test::kAdminPassword).value("access_token").toString().toUtf8();
    }

    HttpResponse patch(const QString& id, const QJsonObject& values)
    {
        return call("PATCH", "/rest/v1/sites?id=eq." + id.toUtf8(), toBytes(values),
                    {{"Prefer", "return=representation"}});
    }
    HttpResponse add(const QString& name) { return post("/rest/v1/sites", QJsonObject{{"name", name}}); }

    static void expectRefused(const HttpResponse& response, const char* what)
    {
        EXPECT_EQ(response.status, 409) << what;
        const QJsonObject error = json(response).toObject();
        EXPECT_EQ(error.value("code").toString(), "23505") << what;
        EXPECT_EQ(error.value("message").toString(), QStringLiteral("같은 이름의 현장이 이미 있습니다")) << what;
    }

    TempDir older;
};

TEST_F(OneLiveSiteName, ASecondLiveSiteOfOneNameIsRefusedAndStoredPairsStay)
{
    const QString first =
        insert("sites", {QJsonObject{{"name", "한빛 신축공사"}}})[0].toObject().value("id").toString();
    const QString second =
        insert("sites", {QJsonObject{{"name", " 한빛 신축공사 "}}})[0].toObject().value("id").toString();

    project.reset();
    project = open(); // every migration: the pair stored before does not stop the start
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&deleted_at=is.null")).size(), 2);

    EXPECT_EQ(patch(second, {{"address", "세종시"}}).status, 200) << "a stored pair stays editable";
    EXPECT_EQ(patch(second, {{"name", " 한빛 신축공사 "}, {"address", "세종시 1"}}).status, 200)
        << "its own name written back unchanged";
    expectRefused(add(QStringLiteral("한빛 신축공사")), "a new site of a taken name");
    expectRefused(add(QStringLiteral("한빛 신축공사  ")), "the same name with blanks around it");
    EXPECT_EQ(names(get("/rest/v1/sites?select=name")).size(), 2) << "nothing of the refused rows was kept";

    const QString other =
        insert("sites", {QJsonObject{{"name", "수원 물류센터"}}})[0].toObject().value("id").toString();
    expectRefused(patch(other, {{"name", "한빛 신축공사"}}), "a rename onto a taken name");
    EXPECT_EQ(patch(other, {{"name", "수원 물류센터 2단지"}}).status, 200);

    // Deleted sites do not count; a restore that would make a pair is refused.
    EXPECT_EQ(patch(second, {{"deleted_at", "2026-03-05T09:00:00+09:00"}}).status, 200);
    expectRefused(patch(second, {{"deleted_at", QJsonValue()}}), "a restore onto a live name");
    EXPECT_EQ(patch(first, {{"deleted_at", "2026-03-05T09:00:00+09:00"}}).status, 200);
    EXPECT_EQ(add(QStringLiteral("한빛 신축공사")).status, 201) << "the name is free once no live site has it";
}

} // namespace
} // namespace veltaro
