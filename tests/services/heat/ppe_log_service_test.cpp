/*
 * Stores records of protective gear issued to workers and checks how they are listed, updated,
 * soft-deleted, given photos and archived. addRecord creates a record and keeps the id the service
 * returns, which the later calls need. A soft-deleted record leaves the lists but can still be
 * read by id, while a write that reaches no row must throw. The last test stands outside the
 * fixture and looks at PDF names alone.
 */
#include "services/heat/ppe_log_service.h"

#include "heat_fixture.h"
#include "services/archive/archive_registry.h"
#include "services/heat/ppe_pdf.h"
#include "services/kit/row_writes.h"
#include "support/image_bytes.h"
#include "support/pinned_clock.h"
#include "support/stored_rows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace veltaro;

namespace {

struct PpeLogServiceTest : test::HeatFixture {
    PpeLog addRecord(const QString& name, const std::optional<QString>& siteId = {})
    {
        PpeLog log;
        log.siteId = siteId.value_or(site.id);
        log.workerName = name;
        log.issueDate = QDate(2025, 7, 1);
        log.id = PpeLogService::create(log);
        return log;
    }

    static QStringList names(const QList<PpeLog>& logs)
    {
        QStringList out;
        for (const PpeLog& log : logs)
            out << log.workerName.value_or("-");
        return out;
    }

    void pinClock(qint64 epochMs) { test::pinClock(QDateTime::fromMSecsSinceEpoch(epochMs)); }

    // Answers an empty block when number 15 is not registered, which the caller's label check
    // turns into a failure.
    static RebuildBlock ppeBlock()
    {
        for (const RebuildBlock& b : ArchiveRegistry::rebuildBlocks())
            if (b.number == 15)
                return b;
        return {};
    }
};

} // namespace

TEST_F(PpeLogServiceTest, ListsLiveRecordsOldestFirstAndReadsDeletedOnesById)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    const PpeLog first = addRecord("김");
    addRecord("박", other.id);
    const PpeLog third = addRecord("이");

    EXPECT_EQ(names(PpeLogService::listLogs()), (QStringList{"김", "박", "이"}));
    EXPECT_EQ(names(PpeLogService::listLogs(site.id)), (QStringList{"김", "이"}));

    PpeLogService::softDeleteLog(first.id);
    EXPECT_EQ(names(PpeLogService::listLogs()), (QStringList{"박", "이"}));
    EXPECT_EQ(PpeLogService::getById(first.id).workerName, "김");
    EXPECT_ANY_THROW(PpeLogService::getById("00000000-0000-4000-8000-000000000000"));
    EXPECT_ANY_THROW(PpeLogService::softDeleteLog("00000000-0000-4000-8000-000000000000"));

    PpeLog changed = PpeLogService::getById(third.id);
    changed.company = "";
    changed.workType.reset();
    // A cleared date must reach the table as null; if the update left it out, the old 1 July would
    // remain.
    changed.issueDate.reset();
    changed.mask = true;
    PpeLogService::update(third.id, changed);
    const PpeLog stored = PpeLogService::getById(third.id);
    EXPECT_EQ(stored.company, QString());
    EXPECT_EQ(stored.issueDate, std::nullopt);
    EXPECT_TRUE(stored.mask);
}

TEST_F(PpeLogServiceTest, SavingARecordGoneOrHiddenFails)
{
    const PpeLog gone = addRecord("김");
    const PpeLog hidden = addRecord("이");
    test::removeRows(PpeLog::table, "id", gone.id);
    // Two lambdas have two types, so both are wrapped in std::function to sit in one braced list.
    for (const auto& write : {std::function<void()>([&] { PpeLogService::update(gone.id, gone); }),
                              std::function<void()>([&] { PpeLogService::softDeleteLog(gone.id); })}) {
        try {
            write();
            FAIL() << "a write that reached no row must not pass for a save";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
        }
    }

    const test::SiteRef others = test::SampleSites::addSite("남의 현장");
    sample.backend.signInAsNewUser("mgr@b", "박현장", "site_manager", others.id);
    // A manager of another site cannot reach this record, and that must fail just like a missing
    // one instead of passing for a save.
    EXPECT_ANY_THROW(PpeLogService::update(hidden.id, hidden));
    EXPECT_ANY_THROW(PpeLogService::softDeleteLog(hidden.id));
    // What the list shows depends on who is signed in, so the administrator returns before it is
    // read.
    sample.signInAdmin();
    EXPECT_EQ(names(PpeLogService::listLogs()), (QStringList{"이"})) << "the hidden record stays";
}

TEST_F(PpeLogServiceTest, PhotoNamesKeepTheirFormAndNeverOverwrite)
{
    const qint64 t = 1751328000123;
    const QString r(32, 'a');
    // The name is built from site, milliseconds, random part and extension. Characters that do not
    // belong in an extension are dropped, so j.p-g becomes jpg, and 한글, of which nothing stays,
    // loses the dot as well.
    EXPECT_EQ(PpeLogService::photoKey("s1", t, r, "jpeg"), "s1/1751328000123_" + r + ".jpeg");
    EXPECT_EQ(PpeLogService::photoKey("s1", t, r, "j.p-g"), "s1/1751328000123_" + r + ".jpg");
    EXPECT_EQ(PpeLogService::photoKey("s1", t, r, "한글"), "s1/1751328000123_" + r);

    // With the clock pinned, all three uploads share one millisecond, and the random part alone
    // keeps the two jpg names apart.
    pinClock(t);
    const QByteArray red = test::imageBytes({8, 8}, Qt::red);
    const QByteArray blue = test::imageBytes({8, 8}, Qt::blue);
    const QString first = PpeLogService::uploadPhoto(site.id, red, "jpg");
    const QString second = PpeLogService::uploadPhoto(site.id, blue, "jpg");
    const QString bare = PpeLogService::uploadPhoto(site.id, red, "한글");

    // The same millisecond still gives names nobody can guess from the moment of the upload.
    const QRegularExpression named("/" + site.id + "/1751328000123_[0-9a-f]{32}(\\.jpg)?$");
    for (const QString& url : {first, second, bare})
        EXPECT_TRUE(named.match(url).hasMatch()) << url.toStdString();
    EXPECT_TRUE(first.endsWith(".jpg") && !bare.contains(".jpg"));
    EXPECT_NE(first, second);
    const QString bucketPath = "/ppe-photos/";
    // The part of the address after the bucket name is the object's key. Reading both objects back
    // shows that the second upload left the first one's bytes alone.
    EXPECT_EQ(test::storedObject("ppe-photos", first.mid(first.indexOf(bucketPath) + bucketPath.size())), red);
    EXPECT_EQ(test::storedObject("ppe-photos", second.mid(second.indexOf(bucketPath) + bucketPath.size())), blue);
}

TEST_F(PpeLogServiceTest, ArchiveRebuildsEachRecordAndDeletesThroughIt)
{
    const PpeLog named = addRecord(" 홍길동 ");
    PpeLog nameless;
    nameless.siteId = site.id;
    nameless.id = PpeLogService::create(nameless);

    const RebuildBlock block = ppeBlock();
    ASSERT_EQ(block.label, "보호구 지급대장");
    const std::unique_ptr<RebuildRun> rebuild = test::rebuildRunOfVisibleSites();
    RebuildRun& run = *rebuild;
    QList<RebuildJob> jobs;
    block.collect(run, jobs);
    ASSERT_EQ(jobs.size(), 2);
    for (RebuildJob& job : jobs)
        job.run(run);
    EXPECT_EQ(run.result().ok, 2);

    // Keyed by source id, so the checks do not depend on the order of the archive rows.
    QMap<QString, QJsonObject> byId;
    for (const QJsonValue& row : test::tableRows("document_archive"))
        byId.insert(row["source_doc_id"].toString(), row.toObject());
    EXPECT_EQ(byId[named.id]["title"].toString(), "2025-07-01 보호구 지급대장 홍길동");
    EXPECT_EQ(byId[named.id]["doc_type"].toString(), "근로자 정보 및 보호구 지급대장");
    EXPECT_EQ(byId[named.id]["work_date"].toString(), "2025-07-01");
    EXPECT_EQ(byId[nameless.id]["title"].toString(), "2025-07-01 보호구 지급대장 ")
        << "no date: today, no name: a blank";

    // Without this flag, a loop in which no branch matched would go unnoticed at this point.
    bool found = false;
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches())
        if (branch.docType == "근로자 정보 및 보호구 지급대장") {
            found = true;
            branch.softDelete(named.id);
            EXPECT_ANY_THROW(branch.softDelete("00000000-0000-4000-8000-000000000000"));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(names(PpeLogService::listLogs()), (QStringList{"-"}));
}

// No fixture pins the clock here, so the test does it and must undo it at the end. EXPECT, unlike
// ASSERT, lets a failed check still reach that last line.
TEST(PpePdfNames, FileNameAndArchiveTitle)
{
    test::pinClock(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    PpeLog log;
    log.issueDate = QDate(2025, 3, 5);
    log.workerName = " 홍길동 ";
    EXPECT_EQ(PpePdf::fileName(log), "2025-03-05 보호구 지급대장 홍길동.pdf");
    EXPECT_EQ(PpePdf::archiveTitle(log), "2025-03-05 보호구 지급대장 홍길동");
    // Whitespace alone counts as no name. The file name then falls back to 근로자, the archive title
    // ends in a blank, and the missing date becomes the pinned today in both.
    log.workerName = "  ";
    log.issueDate.reset();
    EXPECT_EQ(PpePdf::fileName(log), "2025-07-01 보호구 지급대장 근로자.pdf");
    EXPECT_EQ(PpePdf::archiveTitle(log), "2025-07-01 보호구 지급대장 ");
    test::unpinClock();
}
