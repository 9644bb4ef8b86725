/*
 * Runs notices and their attachments through NoticeService on an embedded backend, covering list
 * order, author stamps, soft deletes, upload keys and who may write. The fixture pins the clock
 * and signs in an administrator before a test begins. A test normally creates a notice first,
 * since updates, deletes and uploads need its id, and then compares the service's answers with the
 * stored rows or the last request sent.
 */
#include <gtest/gtest.h>

#include "platform/http/http_types.h"
#include "services/archive/notice_service.h"
#include "support/embedded_backend.h"
#include "support/picked_files.h"
#include "support/pinned_clock.h"
#include "support/stored_rows.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace veltaro {
namespace {

// The clock is pinned through a free function, so the setting is not tied to this object's
// lifetime. The destructor has to release it, or later tests would run on the pinned time.
struct NoticeServiceTest : ::testing::Test {
    test::EmbeddedBackend backend;
    QString adminId;

    NoticeServiceTest()
    {
        // Pinned before the sign-in, so the session and all notices are created under the
        // controlled time.
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        adminId = backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
    }
    ~NoticeServiceTest() override { test::unpinClock(); }

    static QJsonArray rows(const QString& table, const QString& column, const QString& value)
    {
        return test::rowsWhere(table, column, value);
    }
};

TEST_F(NoticeServiceTest, PinnedFirstThenNewestFirstAndDeletedLeaveTheList)
{
    const QString oldPinned = NoticeService::createNotice("old pinned", "", NoticeImportance::normal, true);
    const QString oldPlain = NoticeService::createNotice("old", "", NoticeImportance::urgent, false);
    const QString newPinned = NoticeService::createNotice("new pinned", "", NoticeImportance::important, true);
    const QString newPlain = NoticeService::createNotice("new", "", NoticeImportance::normal, false);
    // Pinned and created last, this notice would head the list if deleted ones were not left out.
    const QString gone = NoticeService::createNotice("gone", "", NoticeImportance::normal, true);
    NoticeService::softDelete(gone);

    QStringList order;
    for (const Notice& notice : NoticeService::listNotices())
        order << notice.id;
    // Pinning decides first and creation order second: the third notice comes before the first,
    // then the fourth before the second. Importance has no say, as the urgent notice is last.
    EXPECT_EQ(order, QStringList({newPinned, oldPinned, newPlain, oldPlain}));
}

TEST_F(NoticeServiceTest, CreateStampsTheAuthorAndUpdateChangesOnlyTheFourValues)
{
    const QString id =
        NoticeService::createNotice(QStringLiteral("제목"), QStringLiteral("본문"), NoticeImportance::urgent, true);
    // The four values are title, body, importance and pin. The row is read after this update, so
    // the author's id and name must have been stamped at creation and have survived it.
    NoticeService::updateNotice(id, QStringLiteral("새 제목"), "", NoticeImportance::important, false);
    const QJsonObject stored = rows(NoticeService::table, "id", id).first().toObject();
    EXPECT_EQ(stored.value("created_by").toString(), adminId);
    EXPECT_EQ(stored.value("created_by_name").toString(), QStringLiteral("본사 관리자"));
    EXPECT_EQ(stored.value("title").toString(), QStringLiteral("새 제목"));
    EXPECT_EQ(stored.value("importance").toString(), "important");
    EXPECT_FALSE(stored.value("is_pinned").toBool());
}

// FAIL() leaves the test function by returning, not by throwing, so the catch block cannot hide
// it. Without it, a call that wrongly succeeded would skip the catch and pass. Update and delete
// have their own messages, so a caller can tell which one reached no row.
TEST_F(NoticeServiceTest, WritesThatReachNoRowAreFailures)
{
    const QString missing = "00000000-0000-4000-8000-000000000000";
    try {
        NoticeService::updateNotice(missing, "t", "", NoticeImportance::normal, false);
        FAIL() << "an update of no row succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), NoticeService::notUpdatedMessage);
    }
    try {
        NoticeService::softDelete(missing);
        FAIL() << "a delete of no row succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), NoticeService::notDeletedMessage);
    }
}

TEST_F(NoticeServiceTest, SoftDeleteWritesUtcAndKeepsTheAttachments)
{
    const QString id = NoticeService::createNotice("t", "", NoticeImportance::normal, false);
    const NoticeAttachment attachment = NoticeService::uploadAttachment(id, test::picked("a.pdf", "%PDF"));
    NoticeService::softDelete(id);
    // Must be read straight after softDelete, because the queries further down send requests of
    // their own and would become the last one.
    const HttpRequest sent = backend.requests().last();
    const QString deletedAt = QJsonDocument::fromJson(sent.body).object().value("deleted_at").toString();
    EXPECT_TRUE(deletedAt.endsWith('Z')) << deletedAt.toStdString();
    // The clock stands at 09:05 local time, so the UTC date depends on the zone. At UTC+9 it is
    // 00:05 UTC, still 7 March; a zone more than 9:05 ahead would give 6 March.
    EXPECT_EQ(QDateTime::fromString(deletedAt, Qt::ISODateWithMs).toUTC().date(), QDate(2025, 3, 7));
    EXPECT_FALSE(rows(NoticeService::table, "id", id).first().toObject().value("deleted_at").isNull());
    // The soft delete marks the notice row and nothing else, so the attachment is still listed by
    // notice id and its bytes can still be fetched.
    EXPECT_EQ(NoticeService::listAttachments(id).size(), 1);
    EXPECT_EQ(NoticeService::downloadBytes(attachment), "%PDF");
}

TEST_F(NoticeServiceTest, UploadKeysKeepThePickedNameInTheRow)
{
    const QString id = NoticeService::createNotice("t", "", NoticeImportance::normal, false);
    const NoticeAttachment sheet =
        NoticeService::uploadAttachment(id, test::picked(QStringLiteral("점검표.XLSX"), "xlsx"));
    // The same name is picked again with other content, to show that the second upload gets its
    // own key and does not overwrite the first.
    const NoticeAttachment twin =
        NoticeService::uploadAttachment(id, test::picked(QStringLiteral("점검표.XLSX"), "xlsx2"));
    const NoticeAttachment report = NoticeService::uploadAttachment(id, test::picked(QStringLiteral("보고서"), "hwp"));

    // The key is the notice id, a number, a suffix of one to six lowercase letters or digits, and
    // the extension in lowercase. The picked name itself stays out of it: "점검표.XLSX" contributes
    // just ".xlsx", and "보고서", having no extension, adds nothing after the suffix.
    EXPECT_TRUE(QRegularExpression("^" + id + "/\\d+_[0-9a-z]{1,6}\\.xlsx$").match(sheet.storagePath).hasMatch())
        << sheet.storagePath.toStdString();
    EXPECT_TRUE(QRegularExpression("^" + id + "/\\d+_[0-9a-z]{1,6}$").match(report.storagePath).hasMatch())
        << report.storagePath.toStdString();
    EXPECT_NE(sheet.storagePath, twin.storagePath);

    const QList<NoticeAttachment> listed = NoticeService::listAttachments(id);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].fileName, QStringLiteral("점검표.XLSX"));
    // The size is that of the content, four bytes for "xlsx", and the name keeps its original
    // capitals. The list follows the order of the uploads.
    EXPECT_EQ(listed[0].sizeBytes, 4);
    EXPECT_EQ(listed[1].fileName, QStringLiteral("점검표.XLSX"));
    EXPECT_EQ(listed[2].fileName, QStringLiteral("보고서"));
    EXPECT_EQ(NoticeService::downloadBytes(listed[1]), "xlsx2");
}

TEST_F(NoticeServiceTest, AFileWithoutContentStoresNothing)
{
    const QString id = NoticeService::createNotice("t", "", NoticeImportance::normal, false);
    try {
        // The file claims ten bytes but carries no content, so the declared size is not enough.
        // The upload must fail with a message ending in the picked name and leave no attachment
        // row behind.
        NoticeService::uploadAttachment(id, PickedFile{QStringLiteral("도면.dwg"), 10, std::nullopt});
        FAIL() << "an unreadable file was uploaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("파일을 읽을 수 없습니다: 도면.dwg"));
    }
    EXPECT_TRUE(NoticeService::listAttachments(id).isEmpty());
}

TEST_F(NoticeServiceTest, DeletingAnAttachmentTakesTheObjectAndTheRow)
{
    const QString id = NoticeService::createNotice("t", "", NoticeImportance::normal, false);
    const NoticeAttachment kept = NoticeService::uploadAttachment(id, test::picked("a.pdf", "a"));
    const NoticeAttachment removed = NoticeService::uploadAttachment(id, test::picked("b.pdf", "b"));
    NoticeService::deleteAttachment(removed);
    const QList<NoticeAttachment> listed = NoticeService::listAttachments(id);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, kept.id);
    // `removed` is a local copy that still holds the old storage path, which makes it possible to
    // ask for the object after its row is gone.
    EXPECT_ANY_THROW(NoticeService::downloadBytes(removed));
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

TEST_F(NoticeServiceTest, OnlyTheAdministratorWritesWhileEveryoneReads)
{
    const QString id = NoticeService::createNotice(QStringLiteral("공지"), "", NoticeImportance::normal, false);
    const NoticeAttachment attachment = NoticeService::uploadAttachment(id, test::picked("a.pdf", "%PDF"));
    // Signing in again replaces the administrator's session. The notice and its attachment have to
    // exist before this point, since this role can create neither.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("현장 소장"), "site_manager");

    EXPECT_EQ(NoticeService::listNotices().size(), 1);
    EXPECT_EQ(NoticeService::listAttachments(id).size(), 1);
    EXPECT_EQ(NoticeService::downloadBytes(attachment), "%PDF");
    EXPECT_ANY_THROW(NoticeService::createNotice(QStringLiteral("현장 공지"), "", NoticeImportance::normal, false));
    EXPECT_ANY_THROW(NoticeService::updateNotice(id, "x", "", NoticeImportance::normal, false));
    EXPECT_ANY_THROW(NoticeService::softDelete(id));
    EXPECT_ANY_THROW(NoticeService::uploadAttachment(id, test::picked("b.pdf", "b")));
    EXPECT_ANY_THROW(NoticeService::deleteAttachment(attachment));
    // A refused deleteAttachment must fail as a whole: downloading once more shows that the object
    // was not removed before the refusal.
    EXPECT_EQ(NoticeService::downloadBytes(attachment), "%PDF") << "the file stays";
}

} // namespace
} // namespace veltaro
