// The program's own backend client against the embedded project: both sides of the
// same wire protocol, in-process.
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/backend/storage_client.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {

// Each test starts with a fresh project, a client signed in as its administrator, and three sites
// whose ids are in siteIds.
class EmbeddedWithClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = EmbeddedProject::open(dir.file("project"), {embedded::PasswordCost::Minimal, {}});
        project->createFirstAdministrator("admin@veltaro.test", "관리자", "admin-password");
        // The client is given only the origin, so the project must be registered under it before
        // the sign-in sends a request. The administrator must exist by then as well.
        HttpClient::registerLocalOrigin(HttpClient::embeddedOrigin(), project);
        client = std::make_unique<BackendClient>(HttpClient::embeddedOrigin(), QString::fromLatin1(project->anonKey()),
                                                 HttpClient::transport(), dir.file("session.json"));
        client->auth().signInWithPassword("admin@veltaro.test", "admin-password");
        // The rows are picked for the queries below: one address is null, and one name is full of
        // characters that have a meaning in PostgREST filters, such as commas, parentheses, quotes
        // and dots.
        const QJsonArray sites = client->from("sites")
                                     .insert(QJsonArray{QJsonObject{{"name", "알파"}, {"address", "서울"}},
                                                        QJsonObject{{"name", "베타"}, {"address", QJsonValue::Null}},
                                                        QJsonObject{{"name", "a,b (c) \"d\".e"}, {"address", "부산"}}})
                                     .select("id, name")
                                     .execute();
        for (const QJsonValue& site : sites)
            siteIds << site.toObject().value("id").toString();
    }

    // The registration is made through a static function and does not end with the fixture, so it
    // is taken back here before the next test registers its own project.
    void TearDown() override { HttpClient::unregisterLocalOrigin(HttpClient::embeddedOrigin()); }

    static QStringList names(const QJsonArray& rows)
    {
        QStringList out;
        for (const QJsonValue& row : rows)
            out << row.toObject().value("name").toString();
        return out;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the project
    // and the client that use it.
    test::TempDir dir;
    std::shared_ptr<EmbeddedProject> project;
    std::unique_ptr<BackendClient> client;
    QStringList siteIds;
};

} // namespace

TEST_F(EmbeddedWithClient, QueryFormsOfTheClientAreUnderstood)
{
    const QString tricky = "a,b (c) \"d\".e";
    EXPECT_EQ(names(client->from("sites").select("name").eq("name", tricky).execute()), QStringList{tricky});
    // Sent unquoted, the commas and parentheses of the tricky name would break up the list, and
    // the row would not be found.
    EXPECT_EQ(names(client->from("sites").select("name").in_("name", {tricky, "베타"}).order("name").execute()),
              (QStringList{tricky, "베타"}));
    // The tricky row matches the first branch. 베타 matches the second, having no address and a name
    // that starts with 베. 알파 matches neither and must be absent.
    const QJsonArray either =
        client->from("sites")
            .select("name")
            .or_({Filter::eq("name", tricky), Filter::and_({Filter::isNull("address"), Filter::like("name", "베*")})})
            .order("name")
            .execute();
    EXPECT_EQ(names(either), (QStringList{tricky, "베타"}));
    // False means descending, so 서울 comes before 부산. PostgreSQL puts nulls first in a descending
    // order, and only the explicit Last moves 베타 to the end.
    EXPECT_EQ(names(client->from("sites").select("name").order("address", false, NullsOrder::Last).execute()),
              (QStringList{"알파", tricky, "베타"}));

    // Both ends of the range are inclusive and count from 0, so (1, 1) gives just the second row,
    // while the count still covers all three.
    const RowsWithCount page = client->from("sites").select("name").order("name").range(1, 1).executeWithCount();
    EXPECT_EQ(page.count, 3);
    EXPECT_EQ(page.rows.size(), 1);
    EXPECT_EQ(client->from("sites").select("*").notIsNull("address").count(), 2);

    EXPECT_FALSE(client->from("sites").select("id").eq("name", "없음").maybeSingle().has_value());
    try {
        // Three rows match, so single() must throw. Without the ADD_FAILURE a call that returned
        // normally would pass unnoticed.
        client->from("sites").select("id").single();
        ADD_FAILURE() << "several rows made one object";
    } catch (const PostgrestError& error) {
        EXPECT_EQ(error.code(), "PGRST116");
    }
}

TEST_F(EmbeddedWithClient, EmbeddingUpsertStorageAndFunctionsWork)
{
    // 나 is inserted before 가, so the order asked for below differs from the order of insertion.
    client->from("tbm_workers")
        .insert(QJsonArray{QJsonObject{{"site_id", siteIds[0]}, {"name", "나"}},
                           QJsonObject{{"site_id", siteIds[0]}, {"name", "가"}}})
        .execute();
    // Naming tbm_workers makes the order and the limit act on the embedded rows and not on sites.
    // Sorted first and then cut to one, the list holds 가.
    const QJsonObject site = client->from("sites")
                                 .select("name, tbm_workers(name)")
                                 .eq("id", siteIds[0])
                                 .order("name", true, NullsOrder::Default, "tbm_workers")
                                 .limit(1, "tbm_workers")
                                 .single();
    EXPECT_EQ(site.value("tbm_workers").toArray().size(), 1);
    EXPECT_EQ(site.value("tbm_workers").toArray()[0].toObject().value("name").toString(), "가");

    const QJsonObject entry{
        {"site_id", siteIds[0]}, {"doc_type", "TBM 일지"}, {"source_doc_id", "L1"}, {"title", "처음"}};
    // The second argument names the columns that decide a conflict. The second upsert repeats both
    // values and changes only the title, so it must update the row and not add another.
    client->from("document_archive").upsert(entry, "doc_type,source_doc_id").execute();
    QJsonObject changed = entry;
    changed["title"] = "다시";
    client->from("document_archive").upsert(changed, "doc_type,source_doc_id").execute();
    const QJsonArray archive = client->from("document_archive").select("title").execute();
    ASSERT_EQ(archive.size(), 1);
    EXPECT_EQ(archive[0].toObject().value("title").toString(), "다시");

    auto bucket = client->storage().from("documents");
    const QString key = siteIds[0] + "/3/L1.pdf";
    bucket.upload(key, "%PDF-1.4", "application/pdf", "0", true);
    // This GET takes nothing but the URL, so the object is read without the client's session.
    const HttpResponse published = HttpClient::get(QUrl(bucket.getPublicUrl(key)));
    EXPECT_EQ(published.status, 200);
    EXPECT_EQ(published.body, "%PDF-1.4");
    EXPECT_EQ(bucket.remove({key}).size(), 1);
    EXPECT_EQ(HttpClient::get(QUrl(bucket.getPublicUrl(key))).status, 404);

    // The call runs with the administrator's session from SetUp, and the optional fields are sent
    // as explicit nulls. A missing user_id would read as an empty string, so the check below
    // covers that too.
    const QJsonValue created = client->functions().invoke("create-user", QJsonObject{{"email", "worker@veltaro.test"},
                                                                                     {"password", "worker-pw"},
                                                                                     {"display_name", "근로자"},
                                                                                     {"role", "worker"},
                                                                                     {"phone", QJsonValue::Null},
                                                                                     {"job_grade", QJsonValue::Null},
                                                                                     {"job_title", QJsonValue::Null}});
    EXPECT_FALSE(created.toObject().value("user_id").toString().isEmpty());
}
