/*
 * Drives the storage and functions clients against a fake transport, so nothing leaves the
 * process. A test queues an answer with reply(), makes a client call, then reads the request the
 * transport recorded through last(). Refusals are queued the same way, as a status and a body, and
 * have to come out as the client's own exception type with its text and status. For a call that
 * must not send, no reply is queued and the list of recorded requests has to stay empty.
 */
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/storage_client.h"
#include "support/fake_backend_client.h"
#include "support/fake_http_transport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace veltaro;

namespace {

// A body that is not a JSON object gives an empty object here, so a later value() is undefined and
// the comparison fails instead of crashing.
QJsonObject bodyOf(const HttpRequest& request) { return QJsonDocument::fromJson(request.body).object(); }

} // namespace

TEST(StorageBucket, UploadSendsBytesWithCacheTypeAndUpsertHeaders)
{
    test::FakeBackendClient f;
    const QByteArray pdf("%PDF-1.7 bytes");
    f.transport->reply(200, R"({"Key":"documents/s1/11/d1.pdf","Id":"x"})");
    const QString key = f.client.storage().from("documents").upload("s1/11/d1.pdf", pdf, "application/pdf", "0", true);
    EXPECT_EQ(key, "s1/11/d1.pdf");
    HttpRequest r = f.transport->last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url.toEncoded(), "https://proj.example/storage/v1/object/documents/s1/11/d1.pdf");
    EXPECT_EQ(r.header("cache-control"), "max-age=0");
    EXPECT_EQ(r.header("content-type"), "application/pdf");
    EXPECT_EQ(r.header("x-upsert"), "true");
    EXPECT_EQ(r.header("apikey"), "anon-key");
    EXPECT_EQ(r.body, pdf);

    // Leaving out the last two arguments gives a cache time of 3600 seconds and no upsert. The key
    // loses its outer and doubled slashes, and the name is percent-encoded as UTF-8 with its space
    // as %20.
    f.transport->reply(200, "{}");
    f.client.storage().from("photo-sheets").upload("/o1//사진 1.jpg/", "jpeg", "image/jpeg");
    r = f.transport->last();
    EXPECT_EQ(r.url.toEncoded(), "https://proj.example/storage/v1/object/photo-sheets/o1/%EC%82%AC%EC%A7%84%201.jpg");
    EXPECT_EQ(r.header("cache-control"), "max-age=3600");
    EXPECT_EQ(r.header("x-upsert"), "false");
}

TEST(StorageBucket, WithoutAContentTypeTheKeysExtensionNamesIt)
{
    test::FakeBackendClient f;
    const StorageBucket bucket = f.client.storage().from("notice-files");
    // The extension is matched without regard to case (PNG), and an unknown extension or none at
    // all falls back to application/octet-stream.
    const QList<std::pair<QString, QByteArray>> cases = {
        {"n/1_2s.pdf", "application/pdf"},
        {"n/1_2s.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"n/1_2s.PNG", "image/png"},
        {"n/1_2s.zzq", "application/octet-stream"},
        {"n/1_2s", "application/octet-stream"},
    };
    for (const auto& [key, expected] : cases) {
        f.transport->reply(200, "{}");
        bucket.upload(key, "x", QString());
        EXPECT_EQ(f.transport->last().header("content-type"), expected) << key.toStdString();
    }
}

TEST(StorageBucket, PublicUrlDownloadAndRemove)
{
    test::FakeBackendClient f;
    const StorageBucket bucket = f.client.storage().from("worker-docs");
    EXPECT_EQ(bucket.getPublicUrl("w1/id card#1.png"),
              "https://proj.example/storage/v1/object/public/worker-docs/w1/id%20card%231.png");
    // The public URL is put together locally, without asking the server.
    EXPECT_TRUE(f.transport->requests().isEmpty());

    f.transport->reply(200, "PNGDATA");
    EXPECT_EQ(bucket.download("w1/a.png"), "PNGDATA");
    EXPECT_EQ(f.transport->last().method, "GET");
    EXPECT_EQ(f.transport->last().url.path(), "/storage/v1/object/worker-docs/w1/a.png");

    f.transport->reply(200, R"([{"name":"w1/a.png"},{"name":"w1/b.png"}])");
    // The second key loses its leading slash before it goes into prefixes, and the URL of the
    // request ends at the bucket.
    EXPECT_EQ(bucket.remove({"w1/a.png", "/w1/b.png"}).size(), 2);
    const HttpRequest r = f.transport->last();
    EXPECT_EQ(r.method, "DELETE");
    EXPECT_EQ(r.url.toEncoded(), "https://proj.example/storage/v1/object/worker-docs");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(r).value("prefixes").toArray(), (QJsonArray{"w1/a.png", "w1/b.png"}));
}

TEST(StorageBucket, KeysThatCouldLeaveTheBucketAreRefusedBeforeSending)
{
    test::FakeBackendClient f;
    const StorageBucket bucket = f.client.storage().from("photo-sheets");
    // Parent steps, a dot segment, a backslash and an embedded null character are refused, and so
    // are keys that have no segment left, such as "//".
    for (const QString& key : {QString("../x"), QString("a/../../documents/x.pdf"), QString("./a"), QString("a\\b"),
                               QString("a") + QChar(0) + "b", QString(""), QString("//")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_THROW(bucket.upload(key, "x"), StorageError);
        EXPECT_THROW(bucket.download(key), StorageError);
        // One refused key stops the whole removal, so ok.png is not deleted on its own.
        EXPECT_THROW(bucket.remove({"ok.png", key}), StorageError);
        EXPECT_THROW(bucket.getPublicUrl(key), StorageError);
    }
    // Seven keys through four calls make 28 refusals, and none of them reached the transport.
    EXPECT_TRUE(f.transport->requests().isEmpty());
    // A leading slash only names the bucket's root, as the hosted service reads it.
    EXPECT_EQ(bucket.getPublicUrl("/etc/passwd"),
              "https://proj.example/storage/v1/object/public/photo-sheets/etc/passwd");
}

TEST(StorageBucket, RefusalsBecomeStorageErrors)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    // The text comes from the JSON message first, then from a plain body, and only an empty body
    // gives the client's own sentence with the status in it.
    const std::vector<Case> cases = {
        {409, R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})",
         "The resource already exists"},
        {404, R"({"statusCode":"404","error":"not_found","message":"Object not found"})", "Object not found"},
        {413, "Payload Too Large", "Payload Too Large"},
        {500, "", "파일 저장소 요청이 거부되었습니다 (HTTP 500)"},
    };
    for (const Case& c : cases) {
        test::FakeBackendClient f;
        f.transport->reply(c.status, c.body);
        try {
            f.client.storage().from("documents").download("a.pdf");
            // Without this line a download that returned normally would let the case pass
            // unchecked.
            ADD_FAILURE() << "must throw";
        } catch (const StorageError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
            EXPECT_EQ(e.httpStatus(), c.status);
        }
    }
}

TEST(FunctionsClient, InvokeSendsJsonWithTheUsersTokenAndReadsTheAnswer)
{
    test::FakeBackendClient f;
    f.transport->reply(200, R"({"user_id":"u9"})", {{"Content-Type", "application/json"}});
    const QJsonValue answer =
        f.client.functions().invoke("create-user", QJsonObject{{"email", "a@b"}, {"phone", QJsonValue::Null}});
    EXPECT_EQ(answer.toObject().value("user_id"), "u9");
    const HttpRequest r = f.transport->last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url.toEncoded(), "https://proj.example/functions/v1/create-user");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Nobody has signed in on this client, so the anon key also serves as the bearer token.
    EXPECT_EQ(r.header("Authorization"), "Bearer anon-key");
    // An undefined value is not null in Qt, so this also proves that the key was sent and not
    // dropped.
    EXPECT_TRUE(bodyOf(r).value("phone").isNull());

    f.transport->reply(200, "done");
    EXPECT_EQ(f.client.functions().invoke("reset-password").toString(), "done");
    // A null error field is no failure; the 200 cases in the next test carry a text or an object
    // there.
    f.transport->reply(200, R"({"error":null,"ok":true})");
    EXPECT_TRUE(f.client.functions().invoke("reset-password").toObject().value("ok").toBool());
}

TEST(FunctionsClient, FailuresCarryTheServersText)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
        bool reported; // a 2xx answer that reports an error
    };
    // A 200 answer with an error field throws as well, and only then is isReportedError() true.
    // The field may be a plain text or an object with a message.
    const std::vector<Case> cases = {
        {200, R"({"error":"이미 등록된 아이디입니다"})", "이미 등록된 아이디입니다", true},
        {200, R"({"error":{"message":"bad role"}})", "bad role", true},
        {400, R"({"error":"Forbidden: admin only"})", "Forbidden: admin only", false},
        {500, "function crashed", "function crashed", false},
        {500, "", "서버 함수 호출에 실패했습니다 (HTTP 500)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        test::FakeBackendClient f;
        f.transport->reply(c.status, c.body);
        try {
            f.client.functions().invoke("create-user", {});
            ADD_FAILURE() << "must throw";
        } catch (const FunctionsError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
            EXPECT_EQ(e.httpStatus(), c.status);
            EXPECT_EQ(e.isReportedError(), c.reported);
        }
    }

    test::FakeBackendClient f;
    f.transport->reply(400, "plain words");
    try {
        f.client.functions().invoke("reset-password", {});
        ADD_FAILURE() << "must throw";
    } catch (const FunctionsError& e) {
        // A body that is not JSON is kept as a string.
        EXPECT_EQ(e.details().toString(), "plain words");
    }
    f.transport->reply(400, "");
    try {
        f.client.functions().invoke("reset-password", {});
        ADD_FAILURE() << "must throw";
    } catch (const FunctionsError& e) {
        // An empty body gives null details, not an empty string.
        EXPECT_TRUE(e.details().isNull());
    }
}
