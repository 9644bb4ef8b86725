/*
 * Checks how the document archive is rebuilt from stored records. Blocks first list their jobs,
 * then the jobs run one by one, and each ends as archived or failed while a progress callback
 * counts along. One group of tests goes through DocumentArchiveService::backfillAll with real
 * photo sheets and looks at the archive rows and files; another feeds hand-made blocks to
 * runRebuild to pin down order, counting and log lines. The rest cover the registry's document
 * types, the date helpers and the rules for fetching a PDF that is already stored.
 */
#include <gtest/gtest.h>

#include "models/archive/document_archive_row.h"
#include "models/sites/site.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_rebuild.h"
#include "services/archive/archive_registry.h"
#include "services/archive/document_archive_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/debug_lines.h"
#include "support/embedded_backend.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QSet>

#include <stdexcept>

namespace veltaro {
namespace {

using Progress = QList<QPair<int, int>>;

// Pins "now" for the test's lifetime.
struct PinnedClock {
    // Needs a named object: a temporary would be destroyed at the end of its statement and unpin
    // the clock at once.
    explicit PinnedClock(QDateTime at) { test::pinClock(std::move(at)); }
    // Runs on an early return from a failed ASSERT too, so the pinned time does not leak into the
    // next test.
    ~PinnedClock() { test::unpinClock(); }
};

// Appends to `progress` and does not clear it; a test that compares the steps of a second run has
// to clear the list itself.
BackfillResult backfill(Progress* progress)
{
    return DocumentArchiveService::backfillAll([progress](int done, int total) { progress->append({done, total}); });
}

struct ArchiveRebuild : ::testing::Test {
    test::EmbeddedBackend backend;

    // Signed in as admin, so the rebuild covers every site unless a test signs in as someone else.
    ArchiveRebuild() { backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin"); }

    // Without a site both the id and the name are left unset, which gives a sheet the rebuild
    // cannot file.
    PhotoSheet sheet(const std::optional<test::SiteRef>& site, const QString& title, std::optional<QDate> date)
    {
        return PhotoSheetService::createSheet({.siteId = site ? std::optional(site->id) : std::nullopt,
                                               .siteName = site ? std::optional(site->name) : std::nullopt,
                                               .title = title,
                                               .sheetDate = date});
    }

    QJsonArray archiveRows() { return test::tableRows("document_archive"); }
    QJsonObject archiveRowOf(const QString& sourceId)
    {
        return test::rowWhere("document_archive", "source_doc_id", sourceId);
    }
};

TEST_F(ArchiveRebuild, NothingToRebuildReportsZeroOfZeroOnce)
{
    Progress progress;
    // Positional values are fail first, then ok.
    EXPECT_EQ(backfill(&progress), (BackfillResult{0, 0}));
    EXPECT_EQ(progress, (Progress{{0, 0}}));
}

TEST_F(ArchiveRebuild, PhotoSheetsOfEverySiteAreArchivedOnceAndASheetWithoutSiteFails)
{
    const PinnedClock clock(QDateTime(QDate(2026, 2, 14), QTime(9, 30)));
    const test::SiteRef live = test::saveSite(QStringLiteral("한빛 신축공사"));
    const test::SiteRef gone = test::saveSite(QStringLiteral("철거된 현장"));
    // The spaces around the title are there to be trimmed: the archive row must read "6월 점검".
    const PhotoSheet first = sheet(live, QStringLiteral("  6월 점검  "), QDate(2025, 6, 3));
    const PhotoSheet ofGone = sheet(gone, QString(), std::nullopt);
    sheet(std::nullopt, QStringLiteral("현장 없음"), QDate(2025, 6, 1));
    // Deleted only after its sheet was made, so the sheet still points to a site that the site
    // list no longer holds.
    test::deleteSite(gone.id);

    Progress progress;
    EXPECT_EQ(backfill(&progress), (BackfillResult{.fail = 1, .ok = 2}));
    // The first step comes before any job, with the total already known. A failed job moves the
    // count on like the others, so three sheets give four steps.
    EXPECT_EQ(progress, (Progress{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    ASSERT_EQ(archiveRows().size(), 2);
    const QJsonObject ofLive = archiveRowOf(first.id);
    const QJsonObject ofDeleted = archiveRowOf(ofGone.id);
    EXPECT_EQ(ofLive.value("title").toString(), QStringLiteral("6월 점검"));
    EXPECT_EQ(ofLive.value("site_name").toString(), live.name);
    EXPECT_EQ(ofLive.value("work_date").toString(), "2025-06-03");
    EXPECT_EQ(ofLive.value("doc_type").toString(), QStringLiteral("사진대지"));
    EXPECT_EQ(ofLive.value("source").toString(), "desktop");
    EXPECT_EQ(ofDeleted.value("site_name").toString(), QString()) << "a deleted site is not in the site list";
    // The sheet has an empty title, so the archive falls back to the document type.
    EXPECT_EQ(ofDeleted.value("title").toString(), QStringLiteral("사진대지"));
    EXPECT_EQ(ofDeleted.value("work_date").toString(), "2026-02-14") << "an undated sheet takes today";

    // Follows the path in the row to the stored object, so the row is known to point to a real
    // PDF.
    EXPECT_TRUE(test::downloadObject("documents", ofLive.value("pdf_path").toString()).startsWith("%PDF-"));

    // A document the automatic run wrote keeps its mark through the next rebuild.
    test::updateRows("document_archive", "source_doc_id", first.id, {{"source", "auto"}});
    // backfill() appends, so the steps of the first run go before the second one starts.
    progress.clear();
    EXPECT_EQ(backfill(&progress), (BackfillResult{.fail = 1, .ok = 2}));
    EXPECT_EQ(archiveRows().size(), 2) << "a second run updates the same rows";
    // Only the row marked "auto" keeps that mark; the other stays "desktop", so the second run
    // neither resets a mark nor spreads it.
    EXPECT_EQ(archiveRowOf(first.id).value("source").toString(), "auto");
    EXPECT_EQ(archiveRowOf(ofGone.id).value("source").toString(), "desktop");
}

TEST_F(ArchiveRebuild, AFailedUploadOrRowWriteCountsAsFailed)
{
    const test::SiteRef site = test::saveSite(QStringLiteral("현장"));
    sheet(site, "a", QDate(2025, 1, 2));
    sheet(site, "b", QDate(2025, 1, 3));

    Progress progress;
    // Refuses only uploads to storage. The archive table still takes writes, so the empty table
    // below shows that no row is written for a file that was not stored.
    backend.refuseWhen([](const HttpRequest& r) { return test::isStorageRequest(r) && test::methodOf(r) == "POST"; });
    EXPECT_EQ(backfill(&progress), (BackfillResult{.fail = 2, .ok = 0}));
    EXPECT_TRUE(archiveRows().isEmpty());

    // Now the upload goes through and the row write is refused. That must count as failed too,
    // since without its row the document is not in the archive.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "document_archive", "POST"); });
    EXPECT_EQ(backfill(&progress), (BackfillResult{.fail = 2, .ok = 0}));
    backend.refuseWhen({});
    EXPECT_TRUE(archiveRows().isEmpty());
}

TEST_F(ArchiveRebuild, ASiteManagerRebuildsOnlyTheOwnSite)
{
    const test::SiteRef own = test::saveSite(QStringLiteral("우리 현장"));
    const test::SiteRef other = test::saveSite(QStringLiteral("남의 현장"));
    sheet(own, "own", QDate(2025, 1, 2));
    sheet(other, "other", QDate(2025, 1, 3));
    // From here on the manager is the signed-in user, so the rebuild lists only what this user may
    // see.
    backend.signInAsNewUser("kim@veltaro.test", QStringLiteral("김현장"), "site_manager", own.id);

    Progress progress;
    // The other site's sheet is not listed at all, so it counts neither as archived nor as failed.
    EXPECT_EQ(backfill(&progress), (BackfillResult{.fail = 0, .ok = 1}));
    // The rows are read as admin, so a row wrongly made for the other site would not be hidden
    // from the check.
    backend.signIn("admin@veltaro.test");
    const QJsonArray rows = archiveRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value("site_id").toString(), own.id);
}

// The engine itself, with blocks made for the test.
struct RebuildEngine : ::testing::Test {
    test::EmbeddedBackend backend;
    test::DebugLines lines;
    // Ids of the jobs made by job(), in the order they ran.
    QStringList ran;
    test::SiteRef site;

    RebuildEngine()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite(QStringLiteral("가"));
    }

    // Without a body the job counts itself as ok. A body given by the test takes over the outcome,
    // by counting or by throwing.
    RebuildJob job(const QString& id, std::function<void(RebuildRun&)> body = {})
    {
        // The body and the id are captured by value because the job runs after the block's listing
        // function has returned. The second field is the text put after the id in a failure line,
        // here empty.
        return {id, QString(), [this, id, body](RebuildRun& run) {
                    // Noted before the body runs, so a job that throws is still listed.
                    ran << id;
                    if (body)
                        body(run);
                    else
                        run.countOk();
                }};
    }
};

TEST_F(RebuildEngine, ListsAreReadInBlockOrderBeforeAnyJobAndFailuresCostOnlyTheirOwn)
{
    QStringList listed;
    // Given as 2, 1, 3, so the order checked below can only come from the block number and not
    // from the position in the list.
    const QList<RebuildBlock> blocks{
        {2, QStringLiteral("둘"),
         [&](const RebuildRun& run, QList<RebuildJob>& jobs) {
             listed << "2";
             EXPECT_EQ(run.siteName(site.id), QStringLiteral("가"));
             // A record without a site gets an empty name, not an error.
             EXPECT_EQ(run.siteName(std::nullopt), QString());
             jobs << job("b1");
             // Thrown after b1 was added: the list counts as one failure, yet the job it had
             // already handed over still runs.
             throw std::runtime_error("목록 실패");
         }},
        {1, QStringLiteral("하나"),
         [&](const RebuildRun&, QList<RebuildJob>& jobs) {
             listed << "1";
             EXPECT_TRUE(ran.isEmpty()) << "no job runs before every list is read";
             // a1 is made by job() and shows up in `ran`; a2 is built directly and does not,
             // though it runs and fails as well.
             jobs << job("a1", [](RebuildRun&) { throw std::runtime_error("빌드 실패"); })
                  << RebuildJob{"a2", " ym=2024-07", [](RebuildRun&) { throw std::runtime_error("또 실패"); }};
         }},
        {3, QStringLiteral("셋"),
         [&](const RebuildRun&, QList<RebuildJob>& jobs) {
             listed << "3";
             jobs << job("c1");
         }},
    };

    Progress progress;
    const BackfillResult result = runRebuild(blocks, [&](int done, int total) { progress.append({done, total}); });

    EXPECT_EQ(listed, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ran, (QStringList{"a1", "b1", "c1"}));
    // The three failures are the list of block 2, a1 and a2; the two successes are b1 and c1.
    EXPECT_EQ(result, (BackfillResult{.fail = 3, .ok = 2})) << "the list that failed counts too";
    // The total counts jobs only: a1, a2, b1 and c1 make 4. The failed list adds to the failures
    // but not to the progress.
    EXPECT_EQ(progress, (Progress{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE(lines.contains(QStringLiteral("보관허브 반영 블록 실패 [둘]: 목록 실패")));
    EXPECT_TRUE(lines.contains(QStringLiteral("보관허브 반영실패 [하나] id=a1 : 빌드 실패")));
    // The job's extra text follows the id directly, which is why " ym=2024-07" brings its own
    // leading space.
    EXPECT_TRUE(lines.contains(QStringLiteral("보관허브 반영실패 [하나] id=a2 ym=2024-07 : 또 실패")));
}

TEST_F(RebuildEngine, WithoutASiteListDocumentsStillArchiveWithEmptyNames)
{
    // Stays in force through the whole run, so the engine has no site names to give.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "sites"); });
    const QString siteId = site.id;
    const QList<RebuildBlock> blocks{{1, "x", [&, siteId](const RebuildRun& run, QList<RebuildJob>& jobs) {
                                          EXPECT_TRUE(run.sites().isEmpty());
                                          // Takes the site id by value, since the job runs after
                                          // the listing function around it has returned.
                                          jobs << RebuildJob{"d1", {}, [siteId](RebuildRun& r) {
                                                                 r.put("%PDF-1", {.docType = QStringLiteral("사진대지"),
                                                                                  .siteId = siteId,
                                                                                  .sourceDocId = "d1",
                                                                                  .workDate = QDate(2025, 1, 1)});
                                                             }};
                                          // A document without a site is refused and counted as
                                          // failed without an exception.
                                          jobs << RebuildJob{"d2", {}, [](RebuildRun& r) { r.put("%PDF-1", {}); }};
                                      }}};
    const BackfillResult result = runRebuild(blocks, {});
    // d1 is the one success; the failures are the site list and d2.
    EXPECT_EQ(result, (BackfillResult{.fail = 2, .ok = 1})) << "the site list that failed counts";
    ASSERT_FALSE(result.failures.isEmpty());
    // The site list is read before the blocks, so its failure is the first one named.
    EXPECT_EQ(result.failures.first().label, QStringLiteral("현장 목록"));
    backend.refuseWhen({});
    const QList<DocumentArchiveRow> rows = DocumentArchiveService::listBySite(site.id);
    ASSERT_EQ(rows.size(), 1);
    // The row is found by its site id; only the name is missing.
    EXPECT_EQ(rows.first().siteName, QString());
}

// A retry finds an owed document's block by the type its entry is filed under: every block
// names one, and every archive type has a block.
TEST(ArchiveRebuildBlocks, EachIsFiledUnderAnArchiveType)
{
    QSet<QString> covered;
    for (const RebuildBlock& block : ArchiveRegistry::rebuildBlocks()) {
        EXPECT_TRUE(DocumentArchiveService::docTypes().contains(block.docType)) << block.label.toStdString();
        covered.insert(block.docType);
    }
    // Each type collected was found in docTypes(), so equal sizes mean that no type is left
    // without a block. Blocks that share a type count once in the set.
    EXPECT_EQ(covered.size(), DocumentArchiveService::docTypes().size());
}

TEST(ArchiveRebuildDates, FromYearMonthCarriesMonthsAndFallsBackToNow)
{
    // Has hours, minutes and seconds, so a fallback that returned only the day at midnight would
    // not match.
    const QDateTime now(QDate(2026, 5, 17), QTime(14, 5, 6));
    const PinnedClock clock(now);
    // Months outside 1 to 12 carry over into the next or previous year: 2024-13 is January 2025
    // and 2024-00 is December 2023. A third part is ignored. A missing month, or a year or month
    // that is not purely digits, gives the current time; even the space in "2024- 7" is enough.
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-07", QDateTime(QDate(2024, 7, 1), QTime(0, 0))},
        {"2024-13", QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {"2024-00", QDateTime(QDate(2023, 12, 1), QTime(0, 0))},
        {"2024-07-15", QDateTime(QDate(2024, 7, 1), QTime(0, 0))},
        {"", now},
        {"2024", now},
        {"x-1", now},
        {"2024-7월", now},
        {"2024- 7", now},
        {"2024-", now},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromYearMonth(QString::fromUtf8(c.text)), c.expected) << c.text;
    // A record without a date takes the pinned day; a given date is passed through unchanged.
    EXPECT_EQ(rebuildDate(std::nullopt), now.date());
    EXPECT_EQ(rebuildDate(QDate(2024, 2, 29)), QDate(2024, 2, 29));
}

// Hazard reports hand over a URL another app wrote; only this backend's public storage is fetched.
TEST(ArchiveStoredPdf, OnlyPdfsOfTheOwnPublicStorageAreFetched)
{
    test::SampleSites sample;
    const QString site = sample.addSite(QStringLiteral("한빛 신축공사")).id;
    const QString folder = site + "/12/";
    test::putObject("documents", folder + "ok.pdf", "%PDF-1.7 report");
    // Carries a .pdf name but no PDF content, so it can only be told apart by its first bytes.
    test::putObject("documents", folder + "page.pdf", "<html>not found</html>");
    // The five characters of "%PDF-" come on top of the maximum, so the object is 5 bytes over the
    // limit while its start is valid.
    test::putObject("documents", folder + "huge.pdf",
                    "%PDF-" + QByteArray(int(DocumentArchiveService::maxStoredPdfBytes), 'x'));
    // Makes sure the three objects are really stored; otherwise huge.pdf and page.pdf could be
    // refused below merely because they are missing.
    ASSERT_EQ(sample.backend.objectKeys("documents"),
              (QStringList{folder + "huge.pdf", folder + "ok.pdf", folder + "page.pdf"}));
    const QUrl origin(QString::fromLatin1(EmbeddedProject::kOrigin));
    const QString host = origin.host();
    const QString storage = origin.toString() + "/storage/v1/object/public/";
    // The scheme the project does not use, whichever of the two that is, so the mismatch case
    // holds for either origin.
    const QString otherScheme = origin.scheme() == "https" ? QStringLiteral("http") : QStringLiteral("https");

    // The accepted case comes first: it shows that this form of address works, so the refusals
    // below come from what each one changes.
    EXPECT_EQ(DocumentArchiveService::fetchStoredPdf(storage + "documents/" + folder + "ok.pdf"), "%PDF-1.7 report");
    const qsizetype requestsBefore = sample.backend.requests().size();
    // Each entry breaks one rule: another host, a host that only begins like the own one, a user
    // name in the address, the other scheme, a local file, a path outside public storage, steps
    // upward both plain and percent-encoded, a bucket without an object, and an empty text.
    for (const QString& refused : {
             "https://evil.example/storage/v1/object/public/documents/" + folder + "ok.pdf",
             origin.scheme() + "://" + host + ".evil.example/storage/v1/object/public/documents/" + folder + "ok.pdf",
             origin.scheme() + "://user@" + host + "/storage/v1/object/public/documents/" + folder + "ok.pdf",
             otherScheme + "://" + host + "/storage/v1/object/public/documents/" + folder + "ok.pdf",
             QStringLiteral("file:///etc/passwd"),
             origin.toString() + "/rest/v1/profiles",
             storage + "documents/../../../rest/v1/x",
             storage + "documents/%2e%2e/x",
             storage + "documents",
             QString(),
         })
        EXPECT_ANY_THROW(DocumentArchiveService::fetchStoredPdf(refused)) << refused.toStdString();
    EXPECT_EQ(sample.backend.requests().size(), requestsBefore) << "a refused address is never requested";

    // These addresses have the same form as the accepted one, so what fails is the object: it is
    // missing, is not a PDF or is too large.
    for (const QString& key : {QStringLiteral("missing.pdf"), QStringLiteral("page.pdf"), QStringLiteral("huge.pdf")})
        EXPECT_ANY_THROW(DocumentArchiveService::fetchStoredPdf(storage + "documents/" + folder + key))
            << key.toStdString();
}

} // namespace
} // namespace veltaro
