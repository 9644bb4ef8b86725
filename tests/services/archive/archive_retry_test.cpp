// An archive run that fails after its document was saved is told to the window and owed until
// it lands: run again in this program, or, after a kill, built again from what is stored, for
// the account that asked and only what that account may read.
#include "services/archive/archive_retry.h"

#include "models/photosheet/photo_sheet.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

namespace veltaro {
namespace {

struct ArchiveRetryTest : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2025, 7, 7), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    test::TempDir dir;
    const test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    struct Failure {
        QString title;
        QString reason;
        int owed = 0;
    };
    QList<Failure> failures;
    QList<int> filed;
    QObject listener;

    ArchiveRetryTest()
    {
        QObject::connect(&ArchiveRetry::notifier(), &ArchiveRetryNotifier::failed, &listener,
                         [this](const QString& title, const QString& reason, int owed) {
                             failures.append({title, reason, owed});
                         });
        QObject::connect(&ArchiveRetry::notifier(), &ArchiveRetryNotifier::allLanded, &listener,
                         [this](int n) { filed.append(n); });
        ArchiveRetry::resetForTesting();
        ArchiveRetry::setLedgerFile(dir.file(QStringLiteral("owed.json")));
    }
    ~ArchiveRetryTest() override
    {
        test::settle();
        ArchiveRetry::resetForTesting();
    }

    PhotoSheet sheetOf(const test::SiteRef& on, const QString& title)
    {
        PhotoSheet sheet;
        sheet.siteId = on.id;
        sheet.siteName = on.name;
        sheet.title = title;
        sheet.sheetDate = QDate(2025, 7, 7);
        return PhotoSheetService::createSheet(sheet);
    }
    static QJsonArray entriesOf(const QString& id)
    {
        QJsonArray rows;
        for (const QJsonValue& row : test::tableRows(QStringLiteral("document_archive")))
            if (row.toObject().value("source_doc_id").toString() == id)
                rows.append(row);
        return rows;
    }
    // The program killed and started again: what it kept in memory is gone, the ledger stays.
    void restart()
    {
        const QString ledger = dir.file(QStringLiteral("owed.json"));
        ArchiveRetry::resetForTesting();
        ArchiveRetry::setLedgerFile(ledger);
    }
};

// The connection drops after the save: the run is told to the window with the document's
// title and the reason, owed, and filed by the next retry, which the window hears of.
TEST_F(ArchiveRetryTest, AFailedBackgroundRunIsToldAndFiledByTheNextRetry)
{
    const PhotoSheet sheet = sheetOf(site, QStringLiteral("7월 사진"));
    const ArchiveEntry entry = PhotoSheetService::archiveEntry(sheet);
    backend.refuseWhen(test::isStorageRequest);
    archiveInBackground([] { return QByteArray("%PDF-1.4 saved"); }, entry);
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 1; }));
    backend.refuseWhen({});
    EXPECT_EQ(failures.first().title, entry.title);
    EXPECT_FALSE(failures.first().reason.isEmpty()) << "why it failed";
    EXPECT_EQ(failures.first().owed, 1);
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
    EXPECT_TRUE(entriesOf(sheet.id).isEmpty());

    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    ASSERT_EQ(entriesOf(sheet.id).size(), 1);
    EXPECT_TRUE(backend.objectKeys("documents").contains(site.id + "/11/" + sheet.id + ".pdf"));
    ASSERT_TRUE(test::waitUntil([&] { return filed.size() == 1; }));
    EXPECT_EQ(filed.first(), 1);

    // A run that lands at once owes nothing and tells nothing.
    archiveInBackground([] { return QByteArray("%PDF-1.4 again"); }, entry);
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(ArchiveRetry::owedCount(), 0);
    EXPECT_EQ(failures.size(), 1);
}

// Killed after the save, before its archive landed (it runs after the save): the next start
// still owes it and builds it from what is stored, through the archive's rules.
TEST_F(ArchiveRetryTest, AProgramKilledBeforeTheArchiveLandedFilesItAtTheNextStart)
{
    const PhotoSheet sheet = sheetOf(site, QStringLiteral("기초 타설"));
    backend.refuseWhen(test::isStorageRequest);
    PhotoSheetService::saveSheet(sheet, {}, {});
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 1; }));
    backend.refuseWhen({});
    ASSERT_EQ(ArchiveRetry::owedCount(), 1);
    ASSERT_TRUE(QFile::exists(dir.file(QStringLiteral("owed.json"))));

    restart();
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    const QJsonArray entries = entriesOf(sheet.id);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().toObject().value("title").toString(), PhotoSheetService::archiveEntry(sheet).title);

    // Written before the run starts, so a kill during it owes it too.
    ArchiveRetry::starting(PhotoSheetService::archiveEntry(sheet));
    restart();
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
    // A document deleted since owes nothing.
    PhotoSheetService::softDeleteSheet(sheet.id);
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
}

// A worker's save, whose archive only the site's manager may file: the refusal is told once,
// with why, and nothing is owed, so no bar promises a retry that cannot land.
TEST_F(ArchiveRetryTest, ARunTheAccountsRightsRefuseIsToldOnceAndNotOwed)
{
    const PhotoSheet sheet = sheetOf(site, QStringLiteral("작업 전 사진"));
    const ArchiveEntry entry = PhotoSheetService::archiveEntry(sheet);
    QList<QString> refusals;
    QObject::connect(&ArchiveRetry::notifier(), &ArchiveRetryNotifier::refused, &listener,
                     [&](const QString& title, const QString& reason) { refusals.append(title + "|" + reason); });
    backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("근로자"), QStringLiteral("worker"), site.id);
    backend.signIn(QStringLiteral("w@site.test"));

    archiveInBackground([] { return QByteArray("%PDF-1.4 saved"); }, entry);
    ASSERT_TRUE(test::waitUntil([&] { return refusals.size() == 1; }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(refusals.first(), entry.title + QStringLiteral("|권한이 없습니다"));
    EXPECT_TRUE(failures.isEmpty()) << "no retry is promised";
    EXPECT_EQ(ArchiveRetry::owedCount(), 0);
    EXPECT_TRUE(entriesOf(sheet.id).isEmpty());
    EXPECT_TRUE(filed.isEmpty());

    // A dropped connection is still owed: only a refusal for the account's rights is not.
    backend.refuseWhen(test::isStorageRequest);
    archiveInBackground([] { return QByteArray("%PDF-1.4 again"); }, entry);
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 1; }));
    backend.refuseWhen({});
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
    EXPECT_EQ(refusals.size(), 1);
}

// What another account asked for is not run by this one; a site manager whose ledger names a
// document of another site (its site was changed since) cannot read it and files nothing.
TEST_F(ArchiveRetryTest, ARetryRunsOnlyTheAccountsOwnRunsAndOnlyWhatItMayRead)
{
    const test::SiteRef other = sample.addSite(QStringLiteral("두리 현장"));
    const PhotoSheet elsewhere = sheetOf(other, QStringLiteral("다른 현장 사진"));
    ArchiveRetry::starting(PhotoSheetService::archiveEntry(elsewhere));
    ASSERT_EQ(ArchiveRetry::owedCount(), 1);

    sample.addManager("manager@site", QStringLiteral("현장소장"), site.id);
    backend.signIn("manager@site");
    EXPECT_EQ(ArchiveRetry::owedCount(), 0) << "the administrator's run";
    ArchiveRetry::starting(PhotoSheetService::archiveEntry(elsewhere));
    restart();
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    EXPECT_TRUE(entriesOf(elsewhere.id).isEmpty()) << "not the site manager's to file";

    sample.signInAdmin();
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
}

} // namespace
} // namespace veltaro
