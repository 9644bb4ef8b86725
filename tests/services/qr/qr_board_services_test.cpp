/*
 * Checks the services behind a site's QR boards: the token and page address of each board, the
 * cards with their order and files, and the names carried in upload URLs. Most tests write through
 * the service and read the row back from the table, so a value that was returned but not stored is
 * noticed. Access rules are tried by signing in as the manager of another site and then returning
 * to the admin. The last test needs no backend and checks the fixed table of common entries.
 */
#include "constants/qr/qr_common_fixed.h"
#include "constants/qr/webform.h"
#include "platform/http/http_types.h"
#include "platform/image/scaled_image.h"
#include "services/kit/row_writes.h"
#include "services/qr/qr_grid_service.h"
#include "services/qr/qr_token_service.h"
#include "support/debug_lines.h"
#include "support/image_bytes.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>

namespace veltaro {
namespace {

// Has the form of a UUID, so it works as an id that simply matches no row.
const QString missingId = QStringLiteral("00000000-0000-4000-8000-000000000000");

// Reads past the token service. A null column and an empty one both come back as an empty string.
QString storedColumn(const QString& siteId, const QString& column)
{
    return test::rowWhere("sites", "id", siteId, column).value(column).toString();
}

class QrBoardServicesTest : public ::testing::Test {
protected:
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    // Stands after sample because members are built in order, and the site goes into the backend
    // that sample holds.
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("QR 현장"));

    // Builds a card without saving it. Sort order 0 asks add to choose the next number; other
    // values are stored as given.
    QrGridItem card(const QString& board, const QString& title, int sortOrder = 0, const QString& kind = "file")
    {
        QrGridItem item;
        item.siteId = site.id;
        item.qrType = board;
        item.kind = kind;
        item.title = title;
        item.sortOrder = sortOrder;
        return item;
    }
    // Keeps the order the service answers in, so comparing the result checks sorting as well as
    // content.
    QStringList titles(const QString& board)
    {
        QStringList names;
        for (const QrGridItem& item : QrGridService::list(site.id, board))
            names << item.title;
        return names;
    }
    QrGridItem stored(const QString& id) { return QrGridItem::fromMap(test::storedRow("qr_grid_items", id)); }
};

TEST_F(QrBoardServicesTest, EachBoardKeepsItsOwnToken)
{
    test::updateRows("sites", "id", site.id, QJsonObject{{"qr_token_board", ""}});
    EXPECT_EQ(QrTokenService::getToken(site.id, "common"), std::nullopt);

    const QString board = QrTokenService::ensure(site.id, "board");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(board).hasMatch()) << board.toStdString();
    // Asking again returns the stored token; it takes rotate to replace it.
    EXPECT_EQ(QrTokenService::ensure(site.id, "board"), board);
    const QString common = QrTokenService::ensure(site.id, "common");
    const QString attach = QrTokenService::ensure(site.id, "attach");

    const QString replaced = QrTokenService::rotate(site.id, "board");
    EXPECT_NE(replaced, board);
    EXPECT_EQ(QrTokenService::getToken(site.id, "board"), replaced);
    // Each board has its own column, so rotating one must leave the other two as they were.
    EXPECT_EQ(QrTokenService::getToken(site.id, "common"), common);
    EXPECT_EQ(QrTokenService::getToken(site.id, "attach"), attach);

    // A key of no board is the common board's.
    EXPECT_EQ(QrTokenService::_col("x"), "qr_token_common");
    EXPECT_EQ(QrTokenService::ensure(site.id, "x"), common);
    // Rotating under the unknown key really replaces the common token, hence the look at the
    // column itself.
    const QString other = QrTokenService::rotate(site.id, "x");
    EXPECT_EQ(storedColumn(site.id, "qr_token_common"), other);

    // The address carries the stored token. The attach token from above still holds, as the
    // rotations touched board and common.
    EXPECT_EQ(QrTokenService::pageUrl(site.id, "attach"),
              WebFormHosts::current().qrBase + "/?type=attach&site=" + site.id + "&t=" + attach);
}

TEST_F(QrBoardServicesTest, ARotationThatReachedNoRowFailsAndKeepsTheToken)
{
    const QString before = QrTokenService::ensure(site.id, "attach");
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    sample.backend.signInAsNewUser("b@site", "B 관리자", "site_manager", other.id);
    // A hidden row reads as no token, not as an error.
    EXPECT_EQ(QrTokenService::getToken(site.id, "attach"), std::nullopt); // another site's secret
    // Handing back a new token here would be wrong, since no row holds it; the call has to throw.
    EXPECT_THROW(QrTokenService::rotate(site.id, "attach"), std::exception);
    EXPECT_THROW(QrTokenService::rotate(missingId, "attach"), std::runtime_error);
    // The other site's manager can't read the token, so the admin must be back before the
    // comparison.
    sample.signInAdmin();
    EXPECT_EQ(QrTokenService::getToken(site.id, "attach"), before);
}

TEST_F(QrBoardServicesTest, CardsListLargerOrderFirstThenNewest)
{
    // An empty board gives 0, then 1.
    EXPECT_EQ(stored(QrGridService::add(card("board", "첫째"))).sortOrder, 0);
    EXPECT_EQ(stored(QrGridService::add(card("board", "둘째"))).sortOrder, 1);

    const QString five = QrGridService::add(card("attach", "오", 5));
    QrGridService::add(card("attach", "이", 2));
    const QString six = QrGridService::add(card("attach", "새"));
    // One more than the board's largest order: 5 and 2 are taken, which gives 6.
    EXPECT_EQ(stored(six).sortOrder, 6);
    EXPECT_EQ(titles("attach"), (QStringList{"새", "오", "이"}));
    QrGridService::softDelete(five);
    // The largest order is still 6, so 7 follows. Counting the two cards left would give 2 and
    // collide with one of them.
    EXPECT_EQ(QrGridService::_nextSort(site.id, "attach"), 7);

    // Equal orders: newest first.
    QrGridService::add(card("common", "먼저", 3));
    QrGridService::add(card("common", "나중", 3));
    EXPECT_EQ(titles("common"), (QStringList{"나중", "먼저"}));
    EXPECT_EQ(titles("board"), (QStringList{"둘째", "첫째"}));
}

TEST_F(QrBoardServicesTest, FilesOfACard)
{
    QrGridItem item = card("board", "안내");
    item.fileUrl = "A";
    item.fileUrls = {"B", "A", "", "B"};
    // The single URL comes first, then the list without blanks and repeats: A with B, A, blank, B
    // gives A, B.
    EXPECT_EQ(item.allFileUrls(), (QStringList{"A", "B"}));
    // Even a filled list is left out of the insert, so further files have to be added once the
    // card exists.
    EXPECT_FALSE(item.toInsert().contains("file_urls"));

    const QString id = QrGridService::add(item);
    EXPECT_TRUE(stored(id).fileUrls.isEmpty()); // the table's default
    QrGridService::addFileToItem(id, "B");
    // Marks the end of the traffic so far; mid then yields just the requests of the repeated add.
    const qsizetype writesBefore = sample.backend.requests().size();
    QrGridService::addFileToItem(id, "B");
    EXPECT_EQ(stored(id).fileUrls, QStringList{"B"});
    bool patched = false;
    for (const HttpRequest& r : sample.backend.requests().mid(writesBefore))
        patched = patched || test::isTableRequest(r, "qr_grid_items", "PATCH");
    // Adding B twice leaves one B, yet the second call still sends its PATCH.
    EXPECT_TRUE(patched);

    // A copy keeps file_url, never file_urls.
    const QrGridItem copy = stored(QrGridService::copyTo(stored(id), "attach"));
    EXPECT_EQ(copy.fileUrl, "A");
    EXPECT_TRUE(copy.fileUrls.isEmpty());
    EXPECT_EQ(copy.qrType, "attach");

    // Removing the URL of file_url clears it even when file_urls lacks it.
    QrGridService::removeFileFromItem(id, "A");
    EXPECT_EQ(stored(id).fileUrl, std::nullopt);
    EXPECT_EQ(stored(id).allFileUrls(), QStringList{"B"});
}

TEST_F(QrBoardServicesTest, WritesThatReachNoRowFail)
{
    // Passes when the write throws with exactly this message. The return skips the failure below,
    // which is reached when nothing was thrown.
    const auto failsWith = [](const std::function<void()>& write, const QString& message) {
        try {
            write();
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
            return;
        }
        ADD_FAILURE() << "no failure: " << message.toStdString();
    };
    failsWith([] { QrGridService::moveTo(missingId, "board"); }, noRowChangedMessage);
    failsWith([] { QrGridService::setSort(missingId, 3); }, noRowChangedMessage);
    failsWith([] { QrGridService::softDelete(missingId); }, noRowChangedMessage);
    // The two file calls have messages of their own that end in the card's id.
    failsWith([] { QrGridService::addFileToItem(missingId, "u"); },
              "파일이 저장되지 않았습니다 — 갱신된 행 0 (RLS/file_urls 컬럼 확인). id=" + missingId);
    failsWith([] { QrGridService::removeFileFromItem(missingId, "u"); },
              "삭제되지 않았습니다 — 갱신된 행 0 (RLS/file_urls 컬럼 확인). id=" + missingId);

    // Has to exist before the call to catch its line. A title change that reaches no row is logged
    // and doesn't throw, unlike the writes above.
    test::DebugLines lines;
    EXPECT_NO_THROW(QrGridService::updateTitle(missingId, "x"));
    EXPECT_TRUE(lines.contains("[qr_grid] updateTitle 0행 — RLS UPDATE 정책/ id 확인 필요: " + missingId));
}

TEST_F(QrBoardServicesTest, UploadedNamesComeBackFromTheirUrls)
{
    // A name without a stem becomes "file", one without an extension stays as it is, and in the
    // last case the stem is trimmed and the extension loses its hyphen and space.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"현장 안내도.pdf", "현장 안내도.pdf"}, {"SCAN.JPG", "SCAN.JPG"}, {".png", "file.png"}, {"보고서", "보고서"},
        {"  여백 .p-d f", "여백.pdf"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QByteArray bytes = namesImageFile(name) ? test::imageBytes({4, 4}) : QByteArray("bytes");
        const QString url = QrGridService::uploadFile(bytes, name);
        EXPECT_TRUE(url.contains("/qr-files/doc/")) << url.toStdString();
        EXPECT_EQ(QrGridService::fileNameFromUrl(url), QString::fromUtf8(c.shown)) << c.name;
    }
    // The last dot splits the name: "a.b" is encoded as YS5i, giving doc/17__YS5i.pdf. The URL
    // alphabet without padding keeps slashes and equals signs out of the key.
    EXPECT_EQ(QrGridService::objectKey("a.b.pdf", 17),
              "doc/17__"
                  + QString::fromLatin1(
                      QByteArray("a.b").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                  + ".pdf");
    // URLs that carry no readable name give no value: an empty one, one without the double
    // underscore, one with nothing behind it, one with percent escapes for a stem, and one with a
    // slash there.
    for (const char* url : {"", "https://x.example/qr-files/doc/plain.pdf", "https://x.example/qr-files/doc/1__.pdf",
                            "https://x.example/qr-files/doc/1__%FF%FE.pdf", "https://x.example/qr-files/doc/1__/x"})
        EXPECT_EQ(QrGridService::fileNameFromUrl(QString::fromUtf8(url)), std::nullopt) << url;
}

TEST_F(QrBoardServicesTest, ASiteManagerReachesOnlyTheCardsOfTheOwnSite)
{
    QrGridService::add(card("board", "A의 카드"));
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("B 현장"));
    sample.backend.signInAsNewUser("b@site", "B 관리자", "site_manager", other.id);
    // Reading another site's board gives an empty list, while writing to it throws.
    EXPECT_TRUE(QrGridService::list(site.id, "board").isEmpty());
    EXPECT_THROW(QrGridService::add(card("board", "남의 카드", 1)), std::exception);
    sample.signInAdmin();
    // Seen as admin, the board holds the first card alone, so the refused one left nothing behind.
    EXPECT_EQ(titles("board"), QStringList{"A의 카드"});
}

TEST(QrCommonFixedTest, TwentyTwoEntriesChecklistsFirst)
{
    // Stops the test on a wrong size, as the lookups below rely on the entries being there.
    ASSERT_EQ(kQrCommonFixed.size(), 22);
    EXPECT_EQ(checklistTemplates().size(), 19);
    EXPECT_EQ(kQrCommonFixed.first().key, "excavator");
    // With 19 checklists in front, index 18 is the last of them and three other entries follow.
    EXPECT_EQ(kQrCommonFixed.at(18).title, "온열질환 자가 점검표");
    EXPECT_EQ(kQrCommonFixed.last().key, "suggestion");
    EXPECT_EQ(kQrCommonFixed.last().title, "건의함");
    EXPECT_TRUE(isQrRegisterKey("hazard_register"));
    EXPECT_FALSE(isQrRegisterKey("excavator"));
}

} // namespace
} // namespace veltaro
