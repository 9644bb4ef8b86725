/*
 * Exercises SiteFileService end to end against an embedded backend: posts, their attachments, the
 * categories, and saving downloaded bytes into a local folder. The fixture signs in an admin and
 * stores two sites, so a test starts with write access and switches user only where access itself
 * is tested. Writes go through the service and are checked by reading back through it, or from the
 * stored row where a column matters. The service's revision is a shared counter, so tests read it
 * just before the write they examine. Refused requests are set up on the backend, not in the
 * service.
 */
#include <gtest/gtest.h>

#include "platform/http/http_types.h"
#include "services/archive/site_file_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "support/embedded_backend.h"
#include "support/picked_files.h"
#include "support/pinned_clock.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QRegularExpression>

namespace veltaro {
namespace {

// Answers a marker instead of an empty array when the file can't be opened, so a missing file
// can't be taken for an empty one.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Member order matters: the backend is built before the constructor body signs in and stores
// sites, and it is destroyed after the destructor body has released the clock.
struct SiteFileServiceTest : ::testing::Test {
    test::EmbeddedBackend backend;
    QString adminId;
    QString siteA;
    QString siteB;

    SiteFileServiceTest()
    {
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        adminId = backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사"), "admin");
        siteA = test::saveSite(QStringLiteral("A 현장")).id;
        siteB = test::saveSite(QStringLiteral("B 현장")).id;
    }
    // Runs also when an ASSERT ends a test early, so the pinned clock doesn't reach the next test.
    ~SiteFileServiceTest() override { test::unpinClock(); }

    // Reads the row as stored, for columns to be compared as raw JSON.
    static QJsonObject attachmentRow(const QString& id)
    {
        return test::storedRow(SiteFileService::attachmentsTable, id);
    }
};

TEST_F(SiteFileServiceTest, PostsComeNewestFirstWithTheirNamesAndFilesAndLeaveWhenDeleted)
{
    SiteFileService::addCategory(QStringLiteral("도면"));
    const FileCategory drawings = SiteFileService::listCategories().first();
    const QString older =
        SiteFileService::createPost(siteA, drawings.id, QStringLiteral("배치도"), QStringLiteral("1층"));
    const QString newer = SiteFileService::createPost(siteB, std::nullopt, QStringLiteral("계획서"), std::nullopt);
    const QString gone = SiteFileService::createPost(siteA, std::nullopt, QStringLiteral("지울 글"), std::nullopt);
    SiteFileService::uploadAttachment(older, test::picked("a.pdf", "a"));
    SiteFileService::uploadAttachment(older, test::picked("b.pdf", "b"));
    const FileAttachment kept = SiteFileService::uploadAttachment(gone, test::picked("c.pdf", "c"));
    // Read after the setup writes, so the step of exactly one below belongs to the delete alone.
    const int before = SiteFileService::revision().value();
    SiteFileService::deletePost(gone);
    EXPECT_EQ(SiteFileService::revision().value(), before + 1);

    const QList<SiteFilePost> all = SiteFileService::listPosts();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, newer);
    EXPECT_TRUE(all[0].attachments.isEmpty());
    EXPECT_FALSE(all[0].categoryName);
    EXPECT_EQ(all[1].siteName, QStringLiteral("A 현장"));
    EXPECT_EQ(all[1].categoryName, QStringLiteral("도면"));
    EXPECT_EQ(all[1].uploadedBy, adminId) << "the backend fills in the author";
    ASSERT_EQ(all[1].attachments.size(), 2);
    EXPECT_EQ(all[1].attachments[0].fileName, "a.pdf");

    // Site A got two posts, "배치도" and the deleted one, so one is left.
    EXPECT_EQ(SiteFileService::listPosts(siteA).size(), 1);
    EXPECT_EQ(SiteFileService::listPosts(std::nullopt, drawings.id).size(), 1);
    EXPECT_FALSE(SiteFileService::getPost(gone));
    // The path comes from the upload's answer, because the deleted post can no longer be read to
    // find it.
    EXPECT_EQ(SiteFileService::downloadBytes(kept.filePath), "c") << "a deleted post keeps its files";

    // Comes last because the checks above need the category. The post outlives it and merely loses
    // the category name.
    SiteFileService::removeCategory(drawings.id);
    const std::optional<SiteFilePost> orphan = SiteFileService::getPost(older);
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->categoryName);
}

TEST_F(SiteFileServiceTest, CategoriesByOrderThenNameDescending)
{
    // Inserted directly to fix the orders: two rows tie at 10, so only the name can separate them,
    // and "나" comes before "가".
    test::insertRows(SiteFileService::categoriesTable, QJsonArray{QJsonObject{{"name", "가"}, {"sort_order", 10}},
                                                                  QJsonObject{{"name", "나"}, {"sort_order", 10}},
                                                                  QJsonObject{{"name", "맨 앞"}, {"sort_order", 90}}});
    SiteFileService::addCategory(QStringLiteral("새 분류"));
    QStringList names;
    for (const FileCategory& category : SiteFileService::listCategories())
        names << category.name;
    // The added category must sort below 90 but ahead of the rows at 10. Even if it also had order
    // 10, "새 분류" would lead "나" when names descend.
    EXPECT_EQ(names, QStringList({"맨 앞", "새 분류", "나", "가"}));
}

TEST_F(SiteFileServiceTest, KeysAreAsciiWhileTheRowKeepsTheNameAndItsType)
{
    const QString post = SiteFileService::createPost(siteA, std::nullopt, "t", std::nullopt);
    struct Case {
        QString name;
        QString keySuffix;
        // A default QJsonValue is null, which differs from undefined, so for "notes." the column
        // has to be present and hold null.
        QJsonValue mime;
    };
    // The extension is what follows the last dot, in lower case. A name without a dot counts as
    // its own extension, hence ".readme". A Hangul extension is left out of the key but kept in
    // the mime column.
    const QList<Case> cases = {
        {"Plan.PDF", ".pdf", "pdf"},
        {"notes.", "", QJsonValue()},
        {"README", ".readme", "readme"},
        {QStringLiteral("보고서.한글"), "", QStringLiteral("한글")},
    };
    for (const Case& c : cases) {
        const FileAttachment stored = SiteFileService::uploadAttachment(post, test::picked(c.name, "x"));
        // Anchored at both ends, so nothing else may slip into the key: post id, slash, digits,
        // underscore, one to eight lower-case hex digits, suffix. The suffix is escaped so that
        // its dot matches only a dot.
        const QRegularExpression shape("^" + post + "/\\d+_[0-9a-f]{1,8}" + QRegularExpression::escape(c.keySuffix)
                                       + "$");
        EXPECT_TRUE(shape.match(stored.filePath).hasMatch())
            << c.name.toStdString() << " -> " << stored.filePath.toStdString();
        const QJsonObject row = attachmentRow(stored.id);
        EXPECT_EQ(row.value("file_name").toString(), c.name);
        EXPECT_EQ(row.value("mime_type"), c.mime) << c.name.toStdString();
        EXPECT_EQ(row.value("file_size").toInt(), 1);
    }
}

TEST_F(SiteFileServiceTest, AFileWithoutContentSendsNothing)
{
    const QString post = SiteFileService::createPost(siteA, std::nullopt, "t", std::nullopt);
    // Counted after the post is created, so any request of the refused upload would show.
    const qsizetype sent = backend.requests().size();
    try {
        SiteFileService::uploadAttachment(post, PickedFile{"a.pdf", 3, std::nullopt});
        FAIL() << "a file without content was uploaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("파일 데이터를 읽지 못했습니다"));
    }
    EXPECT_EQ(backend.requests().size(), sent);
}

TEST_F(SiteFileServiceTest, DeletingAnAttachmentTakesTheRowEvenWhenTheObjectWontGo)
{
    const QString post = SiteFileService::createPost(siteA, std::nullopt, "t", std::nullopt);
    const FileAttachment a = SiteFileService::uploadAttachment(post, test::picked("a.pdf", "a"));
    const FileAttachment b = SiteFileService::uploadAttachment(post, test::picked("b.pdf", "b"));
    SiteFileService::deleteAttachment(a);
    EXPECT_ANY_THROW(SiteFileService::downloadBytes(a.filePath));
    // From here storage requests are refused. An exception from the second delete would fail the
    // test, so the storage error has to be swallowed and the row removed anyway.
    backend.refuseWhen(test::isStorageRequest);
    SiteFileService::deleteAttachment(b);
    backend.refuseWhen({});
    EXPECT_TRUE(SiteFileService::getPost(post)->attachments.isEmpty());
}

TEST_F(SiteFileServiceTest, WritesThatReachNoRowFailAndLeaveTheRevision)
{
    // Well formed as a UUID but belonging to no post, so the expected error is the one for a write
    // that matched no row.
    const QString missing = "00000000-0000-4000-8000-000000000000";
    const int before = SiteFileService::revision().value();
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { SiteFileService::updatePost(missing, std::nullopt, "t", std::nullopt); },
             [&] { SiteFileService::deletePost(missing); }}) {
        try {
            write();
            // Doesn't leave the test as FAIL would, so the delete is still tried when the update
            // wrongly succeeds.
            ADD_FAILURE() << "a write of no row succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), noRowChangedMessage);
        }
    }
    EXPECT_EQ(SiteFileService::revision().value(), before);
}

TEST_F(SiteFileServiceTest, AManagerWritesOnlyOwnPostsOfOwnSite)
{
    // Lies on the manager's own site, so the refusals further down depend on who wrote the post
    // and not on the site.
    const QString adminPost = SiteFileService::createPost(siteA, std::nullopt, QStringLiteral("본사 글"), std::nullopt);
    const FileAttachment adminFile = SiteFileService::uploadAttachment(adminPost, test::picked("a.pdf", "a"));
    const QString managerId =
        backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("A 소장"), "site_manager", siteA);

    EXPECT_EQ(SiteFileService::listPosts().size(), 1) << "everybody reads";
    EXPECT_EQ(SiteFileService::downloadBytes(adminFile.filePath), "a");
    EXPECT_ANY_THROW(SiteFileService::createPost(siteB, std::nullopt, QStringLiteral("남의 현장"), std::nullopt));
    const QString own = SiteFileService::createPost(siteA, std::nullopt, QStringLiteral("내 글"), std::nullopt);
    EXPECT_EQ(SiteFileService::getPost(own)->uploadedBy, managerId);
    SiteFileService::updatePost(own, std::nullopt, QStringLiteral("고친 글"), QStringLiteral("설명"));
    EXPECT_EQ(SiteFileService::uploadAttachment(own, test::picked("mine.pdf", "m")).fileName, "mine.pdf");

    // Taken after the manager's permitted writes; the two refused ones must not move it.
    const int before = SiteFileService::revision().value();
    EXPECT_ANY_THROW(SiteFileService::updatePost(adminPost, std::nullopt, QStringLiteral("덮어쓰기"), std::nullopt));
    EXPECT_ANY_THROW(SiteFileService::deletePost(adminPost));
    EXPECT_EQ(SiteFileService::revision().value(), before);
    EXPECT_ANY_THROW(SiteFileService::uploadAttachment(adminPost, test::picked("b.pdf", "b")));
    EXPECT_ANY_THROW(SiteFileService::deleteAttachment(adminFile));
    EXPECT_ANY_THROW(SiteFileService::addCategory(QStringLiteral("분류")));

    // Back as admin to see that the refused calls had no partial effect: the title is the old one,
    // and there is still one attachment, neither added to nor removed.
    backend.signIn("admin@veltaro.test");
    const std::optional<SiteFilePost> kept = SiteFileService::getPost(adminPost);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, QStringLiteral("본사 글"));
    EXPECT_EQ(kept->attachments.size(), 1);
}

TEST_F(SiteFileServiceTest, SavingIntoAFolderNeverReplacesAndNeverLeavesIt)
{
    test::TempDir dir;
    // A subfolder, so that a name climbing one level would drop its file into the temp directory,
    // where the last check looks for files.
    const QString folder = dir.path() + "/down";
    QDir().mkpath(folder);
    struct Case {
        QString name;
        QString written;
    };
    // Order matters, as each case meets the files of those before it. The counter goes before the
    // last extension: "a.b.txt", then "a.b(1).txt". Both slash kinds cut the path off, so
    // "../../a.txt" becomes "a.txt", which the previous case has taken, giving "a(1).txt".
    const QList<Case> cases = {
        {"a.b.txt", "a.b.txt"},      {"a.b.txt", "a.b(1).txt"}, {"a.b.txt", "a.b(2).txt"},
        {"README", "README"},        {"README", "README(1)"},   {"..\\x\\a.txt", "a.txt"},
        {"../../a.txt", "a(1).txt"}, {"a:b.txt", "a_b.txt"},    {"..", "_.."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Different content for each case, "1" to "9", so reading a file back tells which save
        // wrote it.
        const QByteArray bytes = QByteArray::number(++n);
        const QString path = SiteFileService::saveBytesToFolder(folder, c.name, bytes);
        EXPECT_EQ(path, QDir(folder).filePath(c.written)) << c.name.toStdString();
        EXPECT_EQ(fileText(path), bytes);
    }
    EXPECT_EQ(fileText(QDir(folder).filePath("a.b.txt")), "1") << "the first file is never replaced";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << "nothing left the folder";
}

} // namespace
} // namespace veltaro
