#include "embedded_fixture.h"

#include "platform/embedded/embedded_storage.h"

#include <QDir>
#include <QFile>

using namespace veltaro;
using namespace veltaro::test;

namespace {

class EmbeddedStorageTest : public EmbeddedFixture {
protected:
    HttpResponse upload(const QByteArray& bucketAndKey, const QByteArray& bytes, bool upsert = false)
    {
        return call("POST", "/storage/v1/object/" + bucketAndKey, bytes,
                    {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"}, {"x-upsert", upsert ? "true" : "false"}});
    }

    HttpResponse publicGet(const QByteArray& bucketAndKey)
    {
        return call("GET", "/storage/v1/object/public/" + bucketAndKey, {}, {}, QByteArray());
    }
};

} // namespace

TEST_F(EmbeddedStorageTest, UploadPublicReadUpsertAndRemove)
{
    const HttpResponse stored = upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "first");
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    EXPECT_EQ(json(stored).toObject().value("Key").toString(), "photo-sheets/tbm/L1/1700000000000_0.JPG");

    const HttpResponse read = publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG");
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "first");
    EXPECT_EQ(read.header("Content-Type"), "image/png");

    const HttpResponse duplicate = upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "second");
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(json(duplicate).toObject().value("error").toString(), "Duplicate");
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").body, "first");
    EXPECT_EQ(upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "second", true).status, 200);
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").body, "second");
    EXPECT_EQ(call("GET", "/storage/v1/object/photo-sheets/tbm/L1/1700000000000_0.JPG").body, "second");

    const HttpResponse removed = call("DELETE", "/storage/v1/object/photo-sheets",
                                      R"({"prefixes":["tbm/L1/1700000000000_0.JPG","tbm/none.png"]})");
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(json(removed).toArray().size(), 1);
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").status, 404);
    EXPECT_EQ(upload("no-such-bucket/a.png", "x").status, 404);
}

TEST_F(EmbeddedStorageTest, KeysThatCouldLeaveTheBucketAreRefused)
{
    const QByteArray attacks[] = {
        "../x", "a/../../x", "/etc/passwd", "a%5Cb", "..%2F..%2Fx", "a/./b", "a//b", "x%00y", "%2E%2E/x",
    };
    for (const QByteArray& key : attacks) {
        const HttpResponse response = upload("documents/" + key, "evil", true);
        EXPECT_EQ(response.status, 400) << key.constData() << " " << response.body.constData();
        EXPECT_NE(publicGet("documents/" + key).status, 200) << key.constData();
    }
    EXPECT_FALSE(QFile::exists(dir.file("x")));
    EXPECT_FALSE(QFile::exists(dir.file("storage/x")));
    EXPECT_TRUE(QDir(dir.file("storage/documents")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    for (const QString& key : QStringList{"../x", "/etc/passwd", "a\\b", QString("a") + QChar(0), "", "a/", "./a"})
        EXPECT_FALSE(embedded::EmbeddedStorage::isValidKey(key)) << key.toStdString();
    for (const QString& key : QStringList{"a", "sign/1.png", "3/12/abc.pdf", "파일..pdf"})
        EXPECT_TRUE(embedded::EmbeddedStorage::isValidKey(key)) << key.toStdString();
}

TEST_F(EmbeddedStorageTest, PrivateBucketsHaveNoPublicUrls)
{
    TempDir migrations;
    writeMigrations(migrations, "insert into storage.buckets (id, name, public) values ('private-docs', 'private-docs', false);\n"
                                "insert into access.rules (target, rule) values ('bucket:private-docs', 'read, write: anyone');\n");
    project.reset();
    project = open(migrations.path());
    ASSERT_EQ(upload("private-docs/a.pdf", "secret").status, 200);
    EXPECT_EQ(publicGet("private-docs/a.pdf").status, 400);
    EXPECT_EQ(call("GET", "/storage/v1/object/authenticated/private-docs/a.pdf").body, "secret");
    EXPECT_NE(call("GET", "/storage/v1/object/private-docs/a.pdf", {}, {}, project->anonKey()).status, 200);
}

TEST_F(EmbeddedStorageTest, FormUploadsStoreTheFilePartOnly)
{
    const QByteArray file("\x89PNG\r\n--not-a-boundary\r\n", 24);
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                            "Content-Type: image/png\r\n\r\n" + file + "\r\n--XyZ--\r\n";
    const HttpResponse stored = call("POST", "/storage/v1/object/worker-docs/sign/a.png", body,
                                     {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    const HttpResponse read = publicGet("worker-docs/sign/a.png");
    EXPECT_EQ(read.body, file);
    EXPECT_EQ(read.header("Content-Type"), "image/png");
    EXPECT_EQ(read.header("Cache-Control"), "max-age=60");

    const HttpResponse broken = call("POST", "/storage/v1/object/worker-docs/sign/b.png", "--XyZ\r\nno end",
                                     {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(publicGet("worker-docs/sign/b.png").status, 404);
}
