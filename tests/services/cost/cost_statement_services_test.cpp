/*
 * Exercises the cost statement services of two ledgers, safety-health and environmental, against
 * an embedded backend, and checks what ends up in its tables and object stores. A fixture test
 * creates a statement, uses the returned id to write lines, copies or attachments, then reads the
 * result back through the services or straight from the stored rows. Failures come about by an id
 * that matches no row, by a request filter set with refuseWhen and lifted again with an empty one,
 * or by signing in as a user of another site. The upload checks and the object key are also called
 * directly, as plain functions.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "models/cost/cost_money.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_retry.h"
#include "services/archive/doc_source_delete.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_statement_services.h"
#include "services/kit/row_writes.h"
#include "support/archive_runs.h"
#include "support/embedded_backend.h"
#include "support/image_bytes.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/thrown_message.h"
#include "support/wait.h"

namespace veltaro {
namespace {

// Has the form of a proper UUID and belongs to no row, so a write sent to it gets as far as
// looking for its row and fails for finding none, not for a malformed id.
const QString kMissing = QStringLiteral("00000000-0000-4000-8000-000000000000");

// Starts from a JSON object holding nothing but an empty id, so the fields not set here have what
// the parser gives for missing keys. The empty id is a placeholder: the tests work with the id
// that create returns.
SafetyHealthCost shcOf(const QString& siteId, const QString& yearMonth, const QString& round = QStringLiteral("총괄분"))
{
    SafetyHealthCost statement = SafetyHealthCost::fromJson({{"id", ""}});
    statement.siteId = siteId;
    statement.yearMonth = yearMonth;
    statement.round = round;
    return statement;
}

// The round has no default here, unlike in shcOf: the environmental ledger looks up its latest
// statement per round, so each caller has to say which one it means.
EnvironmentalCost envOf(const QString& siteId, const QString& yearMonth, const QString& round)
{
    EnvironmentalCost statement = EnvironmentalCost::fromJson({{"id", ""}});
    statement.siteId = siteId;
    statement.yearMonth = yearMonth;
    statement.round = round;
    return statement;
}

// Price and quantity are fixed at 1000 and 2, which gives the amount of 2000 checked further down.
// Passing nullopt as the day makes an undated line.
SafetyHealthCostItem lineOf(int category, std::optional<QDate> day, const QString& text)
{
    SafetyHealthCostItem line;
    line.categoryNo = category;
    line.usedDate = day;
    line.description = text;
    line.unitPrice = 1000;
    line.quantity = 2;
    return line;
}

// Reduces lines to their texts in the order given, so one comparison checks count, content and
// order together. A missing description shows as an empty string instead of dropping the line.
QStringList descriptions(const QList<SafetyHealthCostItem>& lines)
{
    QStringList out;
    for (const SafetyHealthCostItem& line : lines)
        out << line.description.value_or(QString());
    return out;
}

// googletest builds this anew for each test, so no statement carries over between them. Keep
// sample declared before site: members are initialised in declaration order, and addSite is a
// static call that names no backend, so nothing but this order puts the sample setup first.
struct CostServices : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2025, 5, 2), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
};

TEST_F(CostServices, StatementsListLatestAndSurviveTheirSoftDeleteForGetById)
{
    EXPECT_TRUE(SafetyHealthCostService::list(QStringList{}).isEmpty());
    const QString march = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    const QString april = SafetyHealthCostService::create(shcOf(site.id, "2025-04", QStringLiteral("1차분")));
    EXPECT_EQ(SafetyHealthCostService::list(QStringList{site.id}).size(), 2);
    // shcOf sets no creator, so the value must come from the service. Should nobody be signed in,
    // the "?" makes the comparison fail instead of letting an empty creator match an empty user.
    EXPECT_EQ(test::tableRows("safety_health_costs").first().toObject().value("created_by").toString(),
              AuthService::currentUserId().value_or("?"));

    // The newest of any round carries over into a new "총괄분".
    EXPECT_EQ(SafetyHealthCostService::latest(site.id)->id, april);
    // Two statements exist by now, so an empty site id is shown to mean no site, not every site.
    EXPECT_FALSE(SafetyHealthCostService::latest(QString()).has_value());

    // Soft deletion hides the row from list and latest: one of two statements is left, and March
    // takes over as the newest.
    SafetyHealthCostService::softDelete(april);
    EXPECT_EQ(SafetyHealthCostService::list(QStringList{site.id}).size(), 1);
    EXPECT_EQ(SafetyHealthCostService::latest(site.id)->id, march);
    EXPECT_EQ(SafetyHealthCostService::getById(april).yearMonth, "2025-04")
        << "a deleted statement is still read by id";
    // An unknown id throws; the caller never gets an empty statement that looks like a real one.
    EXPECT_ANY_THROW(SafetyHealthCostService::getById(kMissing));

    // The environmental statement carries over within its round only.
    EnvironmentalCostService::create(envOf(site.id, "2025-04", QStringLiteral("1차분")));
    // Only a "1차분" statement is stored, so asking for "총괄분" finds nothing, where the safety-health
    // ledger would have offered it. The round comes before the site id; both are strings, so
    // swapping them would still compile.
    EXPECT_FALSE(EnvironmentalCostService::latest(QStringLiteral("총괄분"), site.id).has_value());
    EXPECT_EQ(EnvironmentalCostService::latest(QStringLiteral("1차분"), site.id)->yearMonth, "2025-04");
}

TEST_F(CostServices, WritesThatReachNoRowFail)
{
    SafetyHealthCost statement = shcOf(site.id, "2025-03");
    const QString id = SafetyHealthCostService::create(statement);
    // The object still has the empty id from shcOf. The update finds its row through the id passed
    // as first argument, so the same object can be sent to kMissing below.
    statement.companyName = QStringLiteral("한빛건설");
    SafetyHealthCostService::update(id, statement);
    const QJsonObject row = test::storedRow("safety_health_costs", id);
    EXPECT_EQ(row.value("company_name").toString(), "한빛건설");
    EXPECT_FALSE(row.value("updated_at").isNull());

    // In SQL an update that matches no row is not an error, so a lost write would go unnoticed
    // unless the service turned it into one. Update and soft delete must do so in both ledgers,
    // with the same shared message.
    EXPECT_EQ(test::messageOf([&] { SafetyHealthCostService::update(kMissing, statement); }), noRowChangedMessage);
    EXPECT_EQ(test::messageOf([&] { EnvironmentalCostService::update(kMissing, envOf(site.id, "2025-03", "총괄분")); }),
              noRowChangedMessage);
    EXPECT_EQ(test::messageOf([] { SafetyHealthCostService::softDelete(kMissing); }), noRowChangedMessage);
    EXPECT_EQ(test::messageOf([] { EnvironmentalCostService::softDelete(kMissing); }), noRowChangedMessage);
}

TEST_F(CostServices, LinesComeBackByCategoryThenDayAndAFailedReplaceKeepsTheOldOnes)
{
    const QString id = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    // Given in an order that differs from the expected one, so the result cannot come from
    // insertion order. Category runs downwards and the day within it too, with undated lines last:
    // 9 on the 20th, 9 on the 5th, 9 undated, then 1, although "a" was passed first.
    SafetyHealthCostService::replaceItems(id, {lineOf(1, QDate(2025, 3, 5), "a"), lineOf(9, std::nullopt, "undated"),
                                               lineOf(9, QDate(2025, 3, 5), "early"),
                                               lineOf(9, QDate(2025, 3, 20), "late")});
    const QList<SafetyHealthCostItem> stored = SafetyHealthCostService::listItems(id);
    EXPECT_EQ(descriptions(stored), QStringList({"late", "early", "undated", "a"}));
    EXPECT_EQ(stored.first().usedDate, QDate(2025, 3, 20)) << "the day written comes back the same day";
    // 1000 times 2: the amount is worked out from price and quantity as they were read back.
    EXPECT_EQ(stored.first().amount(), 2000);

    // Refuses only the insert of new lines; reads and deletes still pass. A replace that removed
    // the old lines before the new ones were in would therefore lose them, and the listing after
    // the failure would no longer show all four.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "safety_health_cost_items", "POST"); });
    EXPECT_ANY_THROW(SafetyHealthCostService::replaceItems(id, {lineOf(2, std::nullopt, "new")}));
    sample.backend.refuseWhen({});
    EXPECT_EQ(descriptions(SafetyHealthCostService::listItems(id)), QStringList({"late", "early", "undated", "a"}));

    // An empty list is a real replacement that clears the statement, not a request to leave it
    // alone.
    SafetyHealthCostService::replaceItems(id, {});
    EXPECT_TRUE(SafetyHealthCostService::listItems(id).isEmpty());

    // Environmental lines: leaf 9 first, then the newest line.
    const QString env = EnvironmentalCostService::create(envOf(site.id, "2025-03", "총괄분"));
    // Only the indirect line gets a leaf number; the other two keep the default. It is passed last
    // and must come back first, so its place can only come from leaf 9.
    EnvCostItem first, second, indirect;
    first.description = "first";
    second.description = "second";
    indirect.leafNo = 9;
    indirect.description = "indirect";
    EnvironmentalCostService::replaceItems(env, {first, second, indirect});
    QStringList envOrder;
    for (const EnvCostItem& line : EnvironmentalCostService::listItems(env))
        envOrder << *line.description;
    EXPECT_EQ(envOrder.first(), "indirect");
    EXPECT_EQ(envOrder.size(), 3);
}

// A copy goes to the first month after the copied one that holds no live statement of its
// site and round: copying December beside an existing January files it in February, once.
TEST_F(CostServices, ACopyNeverMakesASecondStatementOfAMonthAndRound)
{
    // December 2026 is the source of both copies. January is taken, while February is held only by
    // another round and another site, so the first copy lands in 2027-02. March is held only by a
    // deleted statement, so the second lands in 2027-03.
    const QString december = SafetyHealthCostService::create(shcOf(site.id, "2026-12"));
    SafetyHealthCostService::replaceItems(december, {lineOf(1, QDate(2026, 12, 3), QStringLiteral("안전모"))});
    // The search has to compare months, not strings: "2027-1" is not equal to "2027-01" as text,
    // and a plain comparison would take January for free and file a second statement there.
    SafetyHealthCostService::create(shcOf(site.id, "2027-1")); // the next month, written short
    SafetyHealthCostService::create(shcOf(site.id, "2027-02", QStringLiteral("1차분"))); // another round: no conflict
    const QString deleted = SafetyHealthCostService::create(shcOf(site.id, "2027-03"));
    SafetyHealthCostService::softDelete(deleted); // a deleted one: no conflict
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    SafetyHealthCostService::create(shcOf(other.id, "2027-02")); // another site: no conflict

    // The copy is made from a statement as loaded, and the returned month is checked against the
    // stored row too, so the caller can show the user the month that was really used.
    const CostCopy first = SafetyHealthCostService::copyToNextMonth(SafetyHealthCostService::getById(december));
    EXPECT_EQ(first.yearMonth, "2027-02");
    EXPECT_EQ(SafetyHealthCostService::getById(first.id).yearMonth, "2027-02");
    // The lines travel with the statement; without them the copy would be an empty form for the
    // new month.
    EXPECT_EQ(descriptions(SafetyHealthCostService::listItems(first.id)), QStringList{QStringLiteral("안전모")});
    // The same December again: February now holds the first copy, so the search moves on by one
    // more month.
    const CostCopy second = SafetyHealthCostService::copyToNextMonth(SafetyHealthCostService::getById(december));
    EXPECT_EQ(second.yearMonth, "2027-03") << "the deleted March is free";

    // Counts the live "총괄분" statements of this site by month. Going through monthOf puts "2027-1"
    // under 2027-01, so a second January in the other spelling would show up as 2. The other round
    // is skipped by the condition, the deleted March by list itself.
    QMap<QString, int> months;
    for (const SafetyHealthCost& s : SafetyHealthCostService::list(QStringList{site.id}))
        if (s.round == QStringLiteral("총괄분"))
            ++months[costmoney::monthOf(s.yearMonth)->toString("yyyy-MM")];
    EXPECT_EQ(months, (QMap<QString, int>{{"2026-12", 1}, {"2027-01", 1}, {"2027-02", 1}, {"2027-03", 1}}));

    // The environmental ledger, whose rounds are its own, the same.
    const QString march = EnvironmentalCostService::create(envOf(site.id, "2025-03", QStringLiteral("총괄분")));
    EnvironmentalCostService::create(envOf(site.id, "2025-04", QStringLiteral("총괄분")));
    // April is taken, so the copy of March goes to May.
    EXPECT_EQ(EnvironmentalCostService::copyToNextMonth(EnvironmentalCostService::getById(march)).yearMonth, "2025-05");
}

// A copy's archive that cannot be uploaded is owed, not only logged: the retry files it, under
// the site's name, which the statement's PDF does not read.
TEST_F(CostServices, ACopysLostArchiveIsOwedAndFiledByTheRetryWithTheSitesName)
{
    test::TempDir dir;
    // The retry state is reached through static calls and so outlives a single test. It is cleared
    // here and again at the end, so that no owed archive passes into this test or out of it; the
    // ledger file lies in the temporary directory for the same reason.
    ArchiveRetry::resetForTesting();
    ArchiveRetry::setLedgerFile(dir.file(QStringLiteral("owed.json")));
    const QString may = SafetyHealthCostService::create(shcOf(site.id, "2025-05"));
    // Counts archive rows by the month their title starts with, which keeps the June copy apart
    // from its May source. The call to archivesFiled comes first, since a count taken while filing
    // is still under way would prove nothing.
    const auto archivedCopies = [] {
        EXPECT_TRUE(test::archivesFiled());
        int n = 0;
        for (const QJsonValue& row : test::tableRows("document_archive"))
            if (row.toObject().value("title").toString().startsWith(QStringLiteral("2025-06")))
                ++n;
        return n;
    };

    // Only storage requests are refused, so the copy's table rows go in while the upload of its
    // archive fails. That splits the two results checked next: a stored copy and one owed archive.
    sample.backend.refuseWhen(test::isStorageRequest);
    const CostCopy copy = SafetyHealthCostService::copyToNextMonth(SafetyHealthCostService::getById(may));
    sample.backend.refuseWhen({});
    EXPECT_EQ(SafetyHealthCostService::getById(copy.id).yearMonth, "2025-06") << "the copy itself is stored";
    EXPECT_EQ(archivedCopies(), 0);
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);

    // The 0 goes with a retry that worked: the next line finds one archive filed, so the return
    // value is not the number of archives filed.
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    // This must stop the test when it fails, because the loop below checks only the rows it finds
    // and would pass on an empty table.
    ASSERT_EQ(archivedCopies(), 1);
    for (const QJsonValue& row : test::tableRows("document_archive"))
        if (row.toObject().value("source_doc_id").toString() == copy.id)
            EXPECT_EQ(row.toObject().value("site_name").toString(), site.name);
    // The order counts: pending work settles first, then the retry state is cleared, and only
    // after that does dir go out of scope with the ledger file in it.
    test::settle();
    ArchiveRetry::resetForTesting();
}

TEST_F(CostServices, SourceDeleteMarksTheStatementAndRefusesAnIdThatMatchesNothing)
{
    const QString shc = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    const QString env = EnvironmentalCostService::create(envOf(site.id, "2025-03", "총괄분"));
    // The document type selects the ledger. Each id exists only in its own table, so a type sent
    // to the wrong ledger would reach no row and throw here, before the lists are read.
    DocSourceDelete::softDelete(QStringLiteral("산업안전보건관리비"), shc);
    DocSourceDelete::softDelete(QStringLiteral("환경관리비"), env);
    EXPECT_TRUE(SafetyHealthCostService::list(QStringList{site.id}).isEmpty());
    EXPECT_TRUE(EnvironmentalCostService::list(QStringList{site.id}).isEmpty());
    EXPECT_EQ(test::messageOf([] { DocSourceDelete::softDelete(QStringLiteral("환경관리비"), kMissing); }),
              noRowChangedMessage);
}

// ---- attachment stores ----

TEST(CostAttachmentKey, KeepsACleanedExtensionInItsCase)
{
    // The key is the folder, a slash and the number, plus the cleaned text after the last dot:
    // "report.final.pdf" keeps only ".pdf". Cleaning turns "P-D F" into "PDF" and leaves nothing
    // of "한글", in which case the dot goes as well. Case is kept, so "JPG" does not become "jpg".
    const QList<std::pair<QString, QString>> cases{
        {"report.final.pdf", "S/1700.pdf"}, {"현장사진", "S/1700"}, {"a.한글", "S/1700"}, {"SCAN.JPG", "S/1700.JPG"},
        {"영수증 3월.P-D F", "S/1700.PDF"}, {"끝.", "S/1700"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(costAttachmentKey("S", 1700, name), key) << name.toStdString();
}

// Every attachment is printed in the statement's PDF: what cannot be drawn there is refused
// before anything is stored, with the reason.
TEST_F(CostServices, AnUploadThePdfCannotPrintIsRefusedBeforeAnythingIsStored)
{
    const QString id = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    // A real JPG less its last 20 bytes. It still begins like a JPG, so a check of the name or the
    // first bytes would accept it; only reading the whole image shows the damage.
    const QByteArray cutOff = test::imageBytes({40, 30}, Qt::blue, QImage::Format_RGB32, "JPG").chopped(20);
    // The evidence flag decides what is allowed: with it a PDF or an image, without it images
    // only, so the same PDF bytes pass in the third case and are refused in the sixth. A PDF is
    // judged by its content, not just its name, as the HTML page called .pdf shows. An empty
    // refusal means accepted.
    const struct {
        const char* name;
        QByteArray bytes;
        bool evidence;
        QString refusal;
    } cases[] = {
        {"견적서.hwp", "HWP", true,
         "증빙서류는 PDF나 사진(JPG·PNG 등)만 올릴 수 있습니다. 한글·워드·엑셀 문서는 PDF로 저장해 올려주세요: 견적서.hwp"},
        {"영수증.pdf", "<html>404</html>", true, "PDF 파일이 아닙니다: 영수증.pdf"},
        {"영수증.pdf", "%PDF-1.7 ...", true, ""},
        {"사진.jpg", cutOff, true, "이미지 파일이 손상되어 읽을 수 없습니다: 사진.jpg"},
        {"사진.jpg", cutOff, false, "이미지 파일이 손상되어 읽을 수 없습니다: 사진.jpg"},
        {"도면.pdf", "%PDF-1.7 ...", false, "사진(JPG·PNG 등)만 올릴 수 있습니다: 도면.pdf"},
        {"현장.png", test::imageBytes({8, 6}), false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(costAttachmentRefusal(QString::fromUtf8(c.name), c.bytes, c.evidence), c.refusal) << c.name;
    // Uploading must give the same reason as the direct check. The indexes 0 and 5 point at the
    // .hwp and the 도면.pdf cases, so a row inserted above them shifts what these lines compare.
    EXPECT_EQ(test::messageOf([&] { SafetyHealthCostProofService::upload(id, "견적서.hwp", "HWP", 0); }),
              cases[0].refusal);
    // The id belongs to a safety-health statement, yet the answer is about the file: the content
    // is judged before the statement matters.
    EXPECT_EQ(test::messageOf([&] { EnvCostPhotoService::upload(id, "도면.pdf", "%PDF-1.7", 0); }), cases[5].refusal);
    EXPECT_TRUE(SafetyHealthCostProofService::list(id).isEmpty());
    EXPECT_TRUE(sample.backend.objectKeys("shc-proofs").isEmpty());
    EXPECT_TRUE(sample.backend.objectKeys("env-photos").isEmpty());
}

TEST_F(CostServices, StoresUploadListReorderAndDelete)
{
    const QString id = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    // "%PDF-a" is six bytes long, which is the file size expected below. The stored path starts
    // with the statement's id as its folder and ends in the extension of the uploaded name.
    const CostProof a = SafetyHealthCostProofService::upload(id, "a.pdf", "%PDF-a", 0);
    const CostProof b = SafetyHealthCostProofService::upload(
        id, "b.JPG", test::imageBytes({8, 6}, Qt::red, QImage::Format_RGB32, "JPG"), 1);
    const CostProof c = SafetyHealthCostProofService::upload(id, "c.png", test::imageBytes({8, 6}), 2);
    EXPECT_EQ(a.fileSize, 6);
    EXPECT_TRUE(a.storagePath.startsWith(id + "/") && a.storagePath.endsWith(".pdf"));
    EXPECT_TRUE(b.storagePath.endsWith(".JPG"));
    EXPECT_EQ(test::storedObject("shc-proofs", a.storagePath), QByteArray("%PDF-a"));

    // Each id gets its place in the list as sort order: c 0, a 1, b 2. The uploads were numbered
    // a, b, c, so the listing shows the new order and not the old one.
    SafetyHealthCostProofService::reorder({c.id, a.id, b.id});
    QStringList order;
    for (const CostProof& p : SafetyHealthCostProofService::list(id))
        order << p.fileName;
    EXPECT_EQ(order, QStringList({"c.png", "a.pdf", "b.JPG"}));

    // A second id that reaches no row stops the run after the first was written.
    const QString expected = "sort_order 저장 실패 (id=" + kMissing + ") — 컬럼/RLS 확인 필요";
    // The ids are written one after another with no rollback: b goes from 2 to 0, the missing id
    // throws, and c is never reached.
    EXPECT_EQ(test::messageOf([&] { SafetyHealthCostProofService::reorder({b.id, kMissing, c.id}); }), expected);
    // Reads the stored column itself, because b and c now both hold 0 and their order in a listing
    // could not tell which write took place.
    const auto sortOrderOf = [](const QString& proofId) {
        return test::storedRow("safety_health_cost_proofs", proofId).value("sort_order").toInt();
    };
    EXPECT_EQ(sortOrderOf(b.id), 0) << "the first was written";
    EXPECT_EQ(sortOrderOf(c.id), 0) << "the third was not (it keeps 0, not 2)";

    // A refused delete keeps the row with its file: never a row whose file is gone.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "safety_health_cost_proofs", "DELETE"); });
    // Only the delete of the row is refused, yet the file is still there afterwards. So the row
    // has to go first, and the object only once that has worked.
    EXPECT_ANY_THROW(SafetyHealthCostProofService::remove(a));
    sample.backend.refuseWhen({});
    EXPECT_EQ(SafetyHealthCostProofService::list(id).size(), 3);
    EXPECT_EQ(test::storedObject("shc-proofs", a.storagePath), QByteArray("%PDF-a"));

    SafetyHealthCostProofService::remove(a);
    EXPECT_EQ(SafetyHealthCostProofService::list(id).size(), 2);
    EXPECT_FALSE(test::storedObject("shc-proofs", a.storagePath).has_value());
    // The row is found by its id, so a record with an empty path leaves no object to look for but
    // can still be removed: two rows become one.
    CostProof bare = c;
    bare.storagePath.clear();
    SafetyHealthCostProofService::remove(bare);
    EXPECT_EQ(SafetyHealthCostProofService::list(id).size(), 1) << "a row without a stored path still goes";
}

TEST_F(CostServices, PhotoWritesThatReachNoRowFailInBothLedgers)
{
    const QString shc = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    const QString env = EnvironmentalCostService::create(envOf(site.id, "2025-03", "총괄분"));
    const CostPhoto photo = SafetyHealthCostPhotoService::upload(shc, "p.png", test::imageBytes({8, 6}), 0);
    // The caption is stored as given, with its outer spaces; a trim in the service would break
    // this comparison.
    SafetyHealthCostPhotoService::updateCaption(photo.id, QStringLiteral("  03-05 - 안전망  "));
    EXPECT_EQ(SafetyHealthCostPhotoService::list(shc).first().caption, "  03-05 - 안전망  ");

    const QString expected = "sort_order 저장 실패 (id=" + kMissing + ") — 컬럼/RLS 확인 필요";
    // With the missing id alone in the list, the very first write fails. Both ledgers must report
    // it in the same words, the id included.
    EXPECT_EQ(test::messageOf([] { SafetyHealthCostPhotoService::reorder({kMissing}); }), expected);
    EXPECT_EQ(test::messageOf([] { EnvCostPhotoService::reorder({kMissing}); }), expected);
    EXPECT_EQ(test::messageOf([] { SafetyHealthCostPhotoService::updateCaption(kMissing, "x"); }), noRowChangedMessage);
    EXPECT_EQ(test::messageOf([] { EnvCostPhotoService::updateCaption(kMissing, "x"); }), noRowChangedMessage);

    // A refused row insert leaves the stored object behind; nothing claims it.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "env_cost_photos", "POST"); });
    // An upload stores the object first and inserts the row second. A refused insert can therefore
    // leave an object without a row, but not a row that points to no file, which matches the order
    // used when removing.
    EXPECT_ANY_THROW(
        EnvCostPhotoService::upload(env, "q.jpg", test::imageBytes({8, 6}, Qt::red, QImage::Format_RGB32, "JPG"), 0));
    sample.backend.refuseWhen({});
    EXPECT_EQ(sample.backend.objectKeys("env-photos").size(), 1);
    EXPECT_TRUE(EnvCostPhotoService::list(env).isEmpty());
    // A missing size counts as 0 through value_or, so this fails both for no size and for a size
    // of zero.
    EXPECT_FALSE(EnvCostProofService::upload(env, "e.pdf", "%PDF-1.4", 0).fileSize.value_or(0) == 0);
}

TEST_F(CostServices, AManagerOfAnotherSiteReadsAndWritesNothingOfTheStatement)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    // Everything of the other site is written before the sign-in below, while the session may
    // still write there. Moved after it, these calls would throw.
    const QString id = SafetyHealthCostService::create(shcOf(other.id, "2025-03"));
    SafetyHealthCostService::replaceItems(id, {lineOf(1, std::nullopt, "x")});
    SafetyHealthCostProofService::upload(id, "a.pdf", "%PDF-1.4", 0);
    SafetyHealthCostPhotoService::upload(id, "p.png", test::imageBytes({8, 6}), 0);
    const QString envId = EnvironmentalCostService::create(envOf(other.id, "2025-03", "총괄분"));
    EnvCostPhotoService::upload(envId, "p.png", test::imageBytes({8, 6}), 0);

    sample.addManager("mgr@a", QStringLiteral("김현장"), site.id);
    sample.backend.signIn("mgr@a");
    // Reading another site's data gives empty lists and no error, while the uploads below throw,
    // so a caller cannot tell a hidden statement from one without lines.
    EXPECT_TRUE(SafetyHealthCostService::listItems(id).isEmpty());
    EXPECT_TRUE(SafetyHealthCostProofService::list(id).isEmpty());
    EXPECT_TRUE(SafetyHealthCostPhotoService::list(id).isEmpty());
    EXPECT_TRUE(EnvCostPhotoService::list(envId).isEmpty());
    EXPECT_ANY_THROW(SafetyHealthCostProofService::upload(id, "b.pdf", "%PDF-1.4", 1));
    EXPECT_ANY_THROW(EnvCostProofService::upload(envId, "b.pdf", "%PDF-1.4", 1));
    // The one object is the PDF uploaded before the sign-in. The refused upload has left nothing
    // behind, unlike the refused row insert in the test above.
    EXPECT_EQ(sample.backend.objectKeys("shc-proofs").size(), 1) << "nothing stored under the other site's statement";

    // Its own site's statement it writes.
    const QString own = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    // Same session, own site: the refusals above thus depend on the site and not on the user's
    // role.
    EXPECT_NO_THROW(SafetyHealthCostProofService::upload(own, "c.pdf", "%PDF-1.4", 0));
}

} // namespace
} // namespace veltaro
