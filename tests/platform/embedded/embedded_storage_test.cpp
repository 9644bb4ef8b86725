/*
 * Sends requests to the storage routes of an embedded project and checks the answers together with
 * what is left on disk and in the database. Tests write with upload() and read back with
 * publicGet(), or use the fixture's call() when they need other headers, routes or credentials.
 * The fixture's project and dir are the shared state: the bytes of a bucket lie under storage/ in
 * that folder, uploads are staged in storage/.partial, and a row in _storage_objects holds the
 * header values. A test that reopens the project on the folder resets the old one first.
 */
#include "embedded_fixture.h"

#include "platform/embedded/embedded_storage.h"
#include "platform/http/http_types.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

using namespace veltaro;
using namespace veltaro::test;

namespace {

class EmbeddedStorageTest : public EmbeddedFixture {
protected:
    // The declared type is image/png whatever the key or bytes are, so a later read can tell this
    // upload from one that sent another type. The key goes into the path as given, and callers
    // must percent-encode it where needed.
    HttpResponse upload(const QByteArray& bucketAndKey, const QByteArray& bytes, bool upsert = false)
    {
        return call("POST", "/storage/v1/object/" + bucketAndKey, bytes,
                    {{"Content-Type", "image/png"},
                     {"Cache-Control", "max-age=3600"},
                     {"x-upsert", upsert ? "true" : "false"}});
    }

    // The last argument is the bearer. Passing an empty one keeps the fixture's default
    // credentials out of the read.
    HttpResponse publicGet(const QByteArray& bucketAndKey)
    {
        return call("GET", "/storage/v1/object/public/" + bucketAndKey, {}, {}, QByteArray());
    }
};

} // namespace

TEST_F(EmbeddedStorageTest, UploadPublicReadUpsertAndRemove)
{
    // The path and the returned Key both start with the bucket name, while the prefixes of the
    // DELETE below are relative to the bucket.
    const HttpResponse stored = upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "first");
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    EXPECT_EQ(json(stored).toObject().value("Key").toString(), "photo-sheets/tbm/L1/1700000000000_0.JPG");

    const HttpResponse read = publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG");
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "first");
    EXPECT_EQ(read.header("Content-Type"), "image/png");

    // Without x-upsert an existing key is a conflict, and the first bytes must survive it. The
    // same upload with the flag set then replaces them.
    const HttpResponse duplicate = upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "second");
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(json(duplicate).toObject().value("error").toString(), "Duplicate");
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").body, "first");
    EXPECT_EQ(upload("photo-sheets/tbm/L1/1700000000000_0.JPG", "second", true).status, 200);
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").body, "second");
    EXPECT_EQ(call("GET", "/storage/v1/object/photo-sheets/tbm/L1/1700000000000_0.JPG").body, "second");

    // One of the two prefixes was never stored. The answer lists what was removed, so its size is
    // 1, and the missing key does not turn the call into an error.
    const HttpResponse removed = call("DELETE", "/storage/v1/object/photo-sheets",
                                      R"({"prefixes":["tbm/L1/1700000000000_0.JPG","tbm/none.png"]})");
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(json(removed).toArray().size(), 1);
    EXPECT_EQ(publicGet("photo-sheets/tbm/L1/1700000000000_0.JPG").status, 404);
    EXPECT_EQ(upload("no-such-bucket/a.png", "x").status, 404);
}

TEST_F(EmbeddedStorageTest, KeysThatCouldLeaveTheBucketAreRefused)
{
    // Some keys are plain and some percent-encoded: a%5Cb decodes to a backslash, ..%2F..%2Fx to
    // ../../x and x%00y to a name with a NUL inside. A check made only on the undecoded path would
    // miss these.
    const QByteArray attacks[] = {
        "../x", "a/../../x", "/etc/passwd", "a%5Cb", "..%2F..%2Fx", "a/./b", "a//b", "x%00y", "%2E%2E/x",
    };
    for (const QByteArray& key : attacks) {
        // Upsert is on, so a refusal cannot come from an object that already exists.
        const HttpResponse response = upload("documents/" + key, "evil", true);
        EXPECT_EQ(response.status, 400) << key.constData() << " " << response.body.constData();
        EXPECT_NE(publicGet("documents/" + key).status, 200) << key.constData();
    }
    // These are the places an unchecked key would reach: from storage/documents, ../x lands on
    // storage/x and ../../x on x in the data folder itself. The listing below also catches a file
    // that stayed inside the bucket, as a//b would.
    EXPECT_FALSE(QFile::exists(dir.file("x")));
    EXPECT_FALSE(QFile::exists(dir.file("storage/x")));
    EXPECT_TRUE(QDir(dir.file("storage/documents")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // isValidKey() gets the decoded key. The NUL is appended as a QChar because a string literal
    // would end at it.
    for (const QString& key : QStringList{"../x", "/etc/passwd", "a\\b", QString("a") + QChar(0), "", "a/", "./a"})
        EXPECT_FALSE(embedded::EmbeddedStorage::isValidKey(key)) << key.toStdString();
    // Two dots within a longer name are allowed, so a plain search for ".." would wrongly refuse
    // the last key.
    for (const QString& key : QStringList{"a", "sign/1.png", "3/12/abc.pdf", "파일..pdf"})
        EXPECT_TRUE(embedded::EmbeddedStorage::isValidKey(key)) << key.toStdString();
}

TEST_F(EmbeddedStorageTest, PrivateBucketsHaveNoPublicUrls)
{
    TempDir migrations;
    // The rule grants reading and writing, so the refused public read below comes from the
    // bucket's public flag being false and not from a missing grant.
    writeMigrations(migrations,
                    "insert into storage.buckets (id, name, public) values ('private-docs', 'private-docs', false);\n"
                    "insert into access.rules (target, rule) values ('bucket:private-docs', 'read, write: anyone');\n");
    // Without the reset, the new project would be opened while the old one was still alive,
    // because the right side of the assignment runs first.
    project.reset();
    project = open(migrations.path());
    ASSERT_EQ(upload("private-docs/a.pdf", "secret").status, 200);
    EXPECT_EQ(publicGet("private-docs/a.pdf").status, 400);
    EXPECT_EQ(call("GET", "/storage/v1/object/authenticated/private-docs/a.pdf").body, "secret");
    // The anon key replaces the default bearer here. Even with "anyone" in the rule, that key
    // alone does not open a private object.
    EXPECT_NE(call("GET", "/storage/v1/object/private-docs/a.pdf", {}, {}, project->anonKey()).status, 200);
}

TEST_F(EmbeddedStorageTest, FormUploadsStoreTheFilePartOnly)
{
    // The content holds line breaks and a line starting with two dashes, so the parser must look
    // for the whole delimiter --XyZ. It also ends in a line break of its own: of the two before
    // the closing delimiter only the last belongs to the form, and all 24 bytes must come back.
    const QByteArray file("\x89PNG\r\n--not-a-boundary\r\n", 24);
    // The cacheControl field carries bare seconds, and 60 is served as max-age=60. The file part
    // is the one with an empty name and a filename.
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                            "Content-Type: image/png\r\n\r\n"
                            + file + "\r\n--XyZ--\r\n";
    const HttpResponse stored = call("POST", "/storage/v1/object/worker-docs/sign/a.png", body,
                                     {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    const HttpResponse read = publicGet("worker-docs/sign/a.png");
    EXPECT_EQ(read.body, file);
    EXPECT_EQ(read.header("Content-Type"), "image/png");
    EXPECT_EQ(read.header("Cache-Control"), "max-age=60");

    // This body has neither the end of the part's headers nor a closing delimiter, so it is
    // refused and nothing is stored under the key.
    const HttpResponse broken = call("POST", "/storage/v1/object/worker-docs/sign/b.png", "--XyZ\r\nno end",
                                     {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(publicGet("worker-docs/sign/b.png").status, 404);
}

TEST_F(EmbeddedStorageTest, KeysTheFileSystemCannotHoldAreRefusedInTheStorageForm)
{
    // Each of the 84 syllables takes 3 bytes, so 252 + 3 gives 255. Two such segments and a slash
    // make 511 bytes, which shows that the limit of 255 is per segment and not for the whole key.
    const QString longest = QString(84, QChar(u'가')) + "pdf"; // 255 bytes in UTF-8
    const HttpResponse fits =
        upload("documents/" + QUrl::toPercentEncoding(longest) + "/" + QUrl::toPercentEncoding(longest), "x");
    ASSERT_EQ(fits.status, 200) << fits.body.constData();
    ASSERT_EQ(upload("documents/a/b", "file b").status, 200);
    ASSERT_EQ(upload("documents/x/y/z", "file z").status, 200);

    // The first key has a segment of 256 bytes. The second has five segments of 250, each short
    // enough, but with four slashes they come to 1254 bytes. The others clash with the two small
    // objects stored above.
    const QByteArray refused[] = {
        "documents/" + QUrl::toPercentEncoding(longest + "a"),            // a segment over 255 bytes
        "documents/" + QByteArrayList(5, QByteArray(250, 'k')).join('/'), // a key over 1024 bytes
        "documents/a/b/c",                                                // b is an object
        "documents/x/y",                                                  // y is a folder
        "documents/x",
    };
    for (const QByteArray& key : refused) {
        const HttpResponse response = upload(key, "evil", true);
        EXPECT_EQ(response.status, 400) << key.left(80).constData() << " " << response.body.constData();
        EXPECT_EQ(json(response).toObject().value("statusCode").toString(), "400");
        EXPECT_EQ(json(response).toObject().value("error").toString(), "InvalidKey");
    }
    // The refused uploads asked to overwrite, so the objects they clashed with are read again to
    // prove that they are intact.
    EXPECT_EQ(publicGet("documents/a/b").body, "file b");
    EXPECT_EQ(publicGet("documents/x/y/z").body, "file z");
    EXPECT_TRUE(QDir(dir.file("storage/.partial")).isEmpty());
}

TEST_F(EmbeddedStorageTest, ControlCharactersInStoredHeaderValuesAreRefusedAndNeverSentOn)
{
    // Builds a form whose two header values are chosen by the caller, around a fixed file content.
    auto form = [](const QByteArray& cacheControl, const QByteArray& contentType) {
        return "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n" + cacheControl
               + "\r\n"
                 "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                 "Content-Type: "
               + contentType + "\r\n\r\nbytes\r\n--XyZ--\r\n";
    };
    const HttpHeaders multipart{{"Content-Type", "multipart/form-data; boundary=XyZ"}};
    // The values arrive both as form fields and as request headers. In the first attempt the line
    // break lies in the body of a form part, where it is legal, so only a check of the value
    // itself can refuse it. The second uses a control character that is no line break.
    const struct {
        QByteArray body;
        HttpHeaders headers;
    } attempts[] = {
        {form("60\r\nSet-Cookie: a=b", "image/png"), multipart},
        {form("60", "image/png\x01"), multipart},
        {"bytes", {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=60\nX-Evil: 1"}}},
        {"bytes", {{"Content-Type", "text/html\r\nX-Evil: 1"}}},
    };
    for (const auto& attempt : attempts) {
        const HttpResponse response =
            call("POST", "/storage/v1/object/worker-docs/sign/evil.png", attempt.body, attempt.headers);
        EXPECT_EQ(response.status, 400) << response.body.constData();
        EXPECT_EQ(json(response).toObject().value("error").toString(), "InvalidRequest");
        EXPECT_EQ(publicGet("worker-docs/sign/evil.png").status, 404);
    }
    // A value stored before the check is not echoed as a header.
    ASSERT_EQ(upload("worker-docs/old.png", "old").status, 200);
    // The row is changed over a second connection because an upload with such values is refused.
    // The UPDATE has no WHERE clause, which is fine while old.png is the only object in this test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file(EmbeddedProject::kDatabaseFile).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE _storage_objects SET cache_control = 'max-age=1\r\nSet-Cookie: a=b', "
                           "content_type = 'image/png\r\nX-Evil: 1'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const HttpResponse old = publicGet("worker-docs/old.png");
    EXPECT_EQ(old.body, "old");
    // Every header is checked, whatever its name, so the test leaves open whether a bad value is
    // dropped or replaced.
    for (const auto& [name, value] : old.headers)
        EXPECT_FALSE(value.contains('\r') || value.contains('\n')) << name.constData();
}

TEST_F(EmbeddedStorageTest, TheDataFolderIsOwnerOnlyWhoeverMadeIt)
{
    ASSERT_EQ(upload("photo-sheets/tbm/L1/a.png", "x").status, 200);
    project.reset();
    // Rights an older version or another tool left behind are mended on the next open.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // A file deep in the tree is loosened as well as the root, so mending the top folder alone is
    // not enough.
    QFile::setPermissions(dir.file("storage/photo-sheets/tbm/L1/a.png"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    project = open();
    // This makes a new folder and file after the reopening, so the walk below sees both mended and
    // fresh entries.
    ASSERT_EQ(upload("photo-sheets/tbm/L2/b.png", "y").status, 200);

    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Hidden entries are asked for because .partial starts with a dot. The iterator does not
    // return the root itself, which is why it is checked separately after the loop.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int checked = 0;
    for (; it.hasNext(); ++checked)
        EXPECT_EQ(QFileInfo(it.next()).permissions() & others, 0) << it.filePath().toStdString();
    EXPECT_EQ(QFileInfo(dir.path()).permissions() & others, 0);
    // Guards against a walk that found next to nothing and so passed without checking.
    EXPECT_GE(checked, 10);
}

TEST_F(EmbeddedStorageTest, AnUploadWhoseRowCannotBeWrittenKeepsTheOldBytesAndRow)
{
    // A short wait for the lock lets the two blocked uploads below fail soon.
    reopenWithBusyTimeout(30);
    ASSERT_EQ(upload("documents/s/a.pdf", "old bytes").status, 200);
    // Sends application/pdf where upload() sends image/png, so the served Content-Type shows which
    // row is in force.
    const auto overwrite = [&](const QByteArray& key) {
        return call("POST", "/storage/v1/object/documents/" + key, "new bytes",
                    {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}});
    };
    {
        // The lock lasts until the end of this block. One blocked write would replace an object
        // and the other would create one, and the two need different undoing: old bytes kept, or
        // no file left.
        const LockedDatabase lock(dir.file(EmbeddedProject::kDatabaseFile));
        EXPECT_EQ(overwrite("s/a.pdf").status, 503);
        EXPECT_EQ(overwrite("s/new.pdf").status, 503);
        const HttpResponse kept = publicGet("documents/s/a.pdf");
        EXPECT_EQ(kept.body, "old bytes");
        EXPECT_EQ(kept.header("Content-Type"), "image/png");
        EXPECT_EQ(publicGet("documents/s/new.pdf").status, 404);
    }
    // The 404 above could come from the missing row alone, so the disk is checked too.
    EXPECT_FALSE(QFile::exists(dir.file("storage/documents/s/new.pdf")));
    EXPECT_TRUE(QDir(dir.file("storage/.partial")).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "no staged file is left";
    ASSERT_EQ(overwrite("s/a.pdf").status, 200);
    const HttpResponse replaced = publicGet("documents/s/a.pdf");
    EXPECT_EQ(replaced.body, "new bytes");
    EXPECT_EQ(replaced.header("Content-Type"), "application/pdf");
}

TEST_F(EmbeddedStorageTest, AFileThatCannotBeWrittenIsAnsweredInKoreanWithoutTheSystemsText)
{
    ASSERT_EQ(upload("documents/s/a.pdf", "old bytes").status, 200);
    // Staging needs a folder no one can create files in, whoever runs the test.
    const QString staging = dir.file("storage/.partial");
    ASSERT_TRUE(QDir(staging).removeRecursively());
    // On Linux files cannot be created under /proc/self even by root, whom a change of permissions
    // would not stop.
    ASSERT_TRUE(QFile::link("/proc/self", staging));

    const HttpResponse refused = upload("documents/s/a.pdf", "new bytes", true);
    EXPECT_EQ(refused.status, 500);
    const QString message = json(refused).toObject().value("message").toString();
    EXPECT_FALSE(message.isEmpty());
    // Any Latin letter fails the test, since a system error text or a path would bring some in.
    // The check for an empty message comes first because an empty text would pass this one.
    EXPECT_FALSE(message.contains(QRegularExpression("[A-Za-z]"))) << message.toStdString();
    EXPECT_EQ(publicGet("documents/s/a.pdf").body, "old bytes");
}
