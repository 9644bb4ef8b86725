// A photo written outside a document's save archives the document again from what is
// stored: once per write, runs of one document one at a time, writes meanwhile folded.
#include "constants/workplan/work_plan_type.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/archive/document_archive_service.h"
#include "services/archive/stored_archive.h"
#include "services/heat/heat_index_service.h"
#include "services/kit/ensure_id.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/archived_pdf.h"
#include "support/debug_lines.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <mutex>

namespace veltaro {
namespace {

// Holds a gate shut until the test opens it; `entered` is kept once the first caller waits.
struct Gate {
    // A promise can be set only once, so the code using a gate must let a single caller set it.
    std::promise<void> entered;
    std::promise<void> open;
    // Shared so that several threads may wait, and later waits return at once after opening.
    // Declared after `open`, whose future it takes during initialisation.
    std::shared_future<void> opened = open.get_future().share();
};

// Run 0 is held at the gate while fifty more asks arrive for the same document. They collapse into
// the last one, so the runs are 0 and 50 and nothing between.
TEST(ArchiveQueueTest, AsksWhileARunIsUnderWayFoldIntoOneRunOfTheLastAsked)
{
    Gate gate;
    std::mutex lock;
    QList<int> ran;
    ArchiveQueue::request("TBM 일지", "log-1", [&] {
        gate.entered.set_value();
        gate.opened.wait();
        const std::lock_guard hold(lock);
        ran << 0;
    });
    // Run 0 must have started before the loop. While still pending it could itself be folded away,
    // and 0 would be missing from the result.
    gate.entered.get_future().wait();
    for (int i = 1; i <= 50; ++i)
        ArchiveQueue::request("TBM 일지", "log-1", [&, i] {
            const std::lock_guard hold(lock);
            ran << i;
        });
    // Another document is not held up by the first one's run.
    bool otherRan = false;
    // Runs the work before it returns, so a plain bool is enough. If it queued behind log-1, the
    // test would hang here, because the gate opens only afterwards.
    ArchiveQueue::runInTurn("TBM 일지", "log-2", [&] { otherRan = true; });
    // Not an ASSERT: leaving now would destroy the gate and list that the blocked run still refers
    // to.
    EXPECT_TRUE(otherRan);

    gate.open.set_value();
    // Waits for the held run and its follow-up, after which the list can be read without the lock.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(ran, QList<int>({0, 50}));
}

// The inner call names the document whose run is already under way and has to execute on the spot.
// If it waited for its turn, the pool would never finish and the test would hang. Two steps mean
// both inner and outer work ran.
TEST(ArchiveQueueTest, ARunThatArchivesItsOwnDocumentAgainDoesNotWaitForItself)
{
    std::atomic<int> steps = 0;
    ArchiveQueue::request("사진대지", "sheet-1", [&] {
        ArchiveQueue::runInTurn("사진대지", "sheet-1", [&] { ++steps; });
        ++steps;
    });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(steps, 2);
}

// Sets the sample clock and dates the logs; the heat log is also looked up by it.
const QDate kDay(2025, 7, 1);

// Leaves out reads, so fetching an archived PDF to check its text isn't taken for an upload.
bool isArchiveUpload(const HttpRequest& r)
{
    return r.method != "GET"
           && r.url.path().contains(QStringLiteral("/object/") + DocumentArchiveService::bucket + "/");
}

// Works as a site manager on one site. Archive runs happen on the global thread pool, so a test
// waits for the pool before it reads results, and `uploads` is atomic because the interceptor may
// count from a pool thread.
struct StoredArchiveTest : ::testing::Test {
    test::SampleSites sample{QDateTime(kDay, QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
    std::atomic<int> uploads = 0;

    StoredArchiveTest()
    {
        sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
        sample.backend.signIn(QStringLiteral("mgr@site.test"));
    }
    ~StoredArchiveTest() override
    {
        // Runs still under way use the backend and the counter, so they must end before the
        // interceptor is removed and the members are destroyed.
        QThreadPool::globalInstance()->waitForDone();
        sample.backend.intercept({});
    }

    // Counts the archive's uploads from now on; with a gate, the first one waits for it.
    void countUploads(Gate* gate = nullptr)
    {
        // Lets archive runs from the setup finish first; otherwise their uploads would be counted
        // after the reset.
        QThreadPool::globalInstance()->waitForDone();
        uploads = 0;
        sample.backend.intercept([this, gate](const HttpRequest& r) -> std::optional<HttpResponse> {
            // The order of the conditions matters: other requests don't raise the count, uploads
            // count with or without a gate, and only the first one touches the gate, whose promise
            // can't be set twice.
            if (isArchiveUpload(r) && ++uploads == 1 && gate) {
                gate->entered.set_value();
                gate->opened.wait();
            }
            // No answer of its own, so the request goes on to the backend.
            return std::nullopt;
        });
    }

    TbmLog tbmLog(bool draft) const
    {
        TbmLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.tbmDate = kDay;
        log.workName = QStringLiteral("철골 세우기");
        log.isDraft = draft;
        return log;
    }

    // A TBM log with one photo, saved with "저장" (or "임시저장" as a draft); answers the photo.
    PhotoSheetItem savedTbm(TbmLog& log)
    {
        // The row comes first because the photo needs an owner id. The id is written into the
        // caller's log as well.
        log.id = TbmService::createLog(log).id;
        const PhotoSheetItem photo = PhotoSheetService::upload(PhotoOwnerType::tbm, log.id, "a.png",
                                                               test::imageBytes({120, 90}, Qt::darkGreen), 0);
        // The callback hands back the id of the row just created. The last argument is true for a
        // finished log and false for a draft.
        TbmService::save([id = log.id](const auto&) { return id; }, {.log = log}, !log.isDraft);
        // The archive run of this save is over when the caller goes on, so it can't mix with the
        // runs under test.
        QThreadPool::globalInstance()->waitForDone();
        return photo;
    }

    // Removes all whitespace, since text taken from a PDF may be broken up anywhere. Expected
    // strings must therefore be written without spaces: "거푸집 해체" is looked up as "거푸집해체".
    static QString archivedText(const QString& docType, const QString& id)
    {
        return test::archivedPdfText(docType, id).remove(QRegularExpression(QStringLiteral("\\s")));
    }
};

TEST_F(StoredArchiveTest, CaptionsWrittenWhileTheArchiveRunsEndInOneMoreRunHoldingTheLast)
{
    TbmLog log = tbmLog(false);
    const PhotoSheetItem photo = savedTbm(log);
    Gate gate;
    countUploads(&gate);

    PhotoSheetService::changeCaption(PhotoOwnerType::tbm, log.id, photo.id, QStringLiteral("|점검사진1"));
    // The first run is now stopped at its upload with its PDF already built, so the captions that
    // follow can't get into it.
    gate.entered.get_future().wait();
    // These writes return while the upload is held, so a caption change must not wait for the
    // archive; otherwise the gate would never open.
    for (int i = 2; i <= 20; ++i)
        PhotoSheetService::changeCaption(PhotoOwnerType::tbm, log.id, photo.id, QStringLiteral("|점검사진%1").arg(i));
    gate.open.set_value();
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_EQ(uploads, 2) << "the run under way, then one for the twenty writes";
    const QString printed = archivedText(TbmService::docType, log.id);
    EXPECT_TRUE(printed.contains(QStringLiteral("점검사진20"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("점검사진19"))) << printed.toStdString();
}

// The photo page writes a caption at once, also while "저장" runs (the field loses the
// focus to the button): a caption stored after the save's writes and before its archive runs
// (behind another run of the log) is printed.
TEST_F(StoredArchiveTest, TheSavesArchivePrintsThePhotoRowsAsTheyAreWhenItRuns)
{
    TbmLog log = tbmLog(false);
    const PhotoSheetItem photo = savedTbm(log);
    PhotoSheetService::updateCaption(photo.id, QStringLiteral("|기초타설"));
    Gate gate;
    // Occupies the log's turn in the queue under the same type and id, so the archive of the save
    // has to line up behind it.
    ArchiveQueue::request(TbmService::docType, log.id, [&] {
        gate.entered.set_value();
        gate.opened.wait();
    });
    // Once this run has started, the save's request can't replace it by folding.
    gate.entered.get_future().wait();

    // Returns although the queue is blocked, which leaves room to store another caption before the
    // archive is built. The row still says "기초타설" at this point.
    TbmService::save([id = log.id](const auto&) { return id; }, {.log = log}, true);
    PhotoSheetService::updateCaption(photo.id, QStringLiteral("|철근배근"));
    gate.open.set_value();
    QThreadPool::globalInstance()->waitForDone();

    const QString printed = archivedText(TbmService::docType, log.id);
    EXPECT_TRUE(printed.contains(QStringLiteral("철근배근"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("기초타설"))) << printed.toStdString();
}

// The log cannot be read when a caption asks for its archive again (the connection dropped):
// the run is owed and told, and the retry builds it from what is stored.
TEST_F(StoredArchiveTest, ARefreshThatCannotReadItsDocumentIsOwedAndFiledByTheRetry)
{
    test::TempDir dir;
    // The retry state is static and outlives a test, so it is cleared before the count of owed
    // runs is checked.
    ArchiveRetry::resetForTesting();
    ArchiveRetry::setLedgerFile(dir.file(QStringLiteral("owed.json")));
    TbmLog log = tbmLog(false);
    const PhotoSheetItem photo = savedTbm(log);
    QList<QString> told;
    // As the connection's context, it has a signal from a pool thread queued to this thread, so
    // `told` needs no lock. Declared after `told`, it is destroyed first and disconnects before
    // the list goes.
    QObject listener;
    QObject::connect(&ArchiveRetry::notifier(), &ArchiveRetryNotifier::failed, &listener,
                     [&](const QString& title, const QString&, int) { told.append(title); });

    // Only reads of the log table fail. The caption row can still be written, and the archive run
    // fails when it loads the log.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "tbm_logs", "GET"); });
    PhotoSheetService::changeCaption(PhotoOwnerType::tbm, log.id, photo.id, QStringLiteral("|거푸집 해체"));
    QThreadPool::globalInstance()->waitForDone();
    sample.backend.refuseWhen({});
    EXPECT_EQ(ArchiveRetry::owedCount(), 1);
    // The archive is still the one from the first save.
    EXPECT_FALSE(archivedText(TbmService::docType, log.id).contains(QStringLiteral("거푸집해체")));

    // Answers 0 although one run was owed, so the number isn't how many were filed; the next check
    // shows that the document was.
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    EXPECT_TRUE(archivedText(TbmService::docType, log.id).contains(QStringLiteral("거푸집해체")));
    // A queued signal may arrive late, hence the wait. It is asserted because first() needs an
    // element.
    ASSERT_TRUE(test::waitUntil([&] { return told.size() == 1; }));
    EXPECT_EQ(told.first(), TbmService::docType);
    ArchiveRetry::resetForTesting();
}

TEST_F(StoredArchiveTest, OnlyASavedDocumentIsArchivedAgain)
{
    struct Case {
        const char* name;
        // Takes the fixture as a parameter, so the lambdas in the table capture nothing.
        std::function<std::pair<QString, PhotoSheetItem>(StoredArchiveTest&)> make; // owner id, photo
        QString docType;
        QString ownerType;
        // Uploads expected after the caption change. With 0, the caption must not appear in the
        // archived text either.
        int uploads;
    };
    const Case cases[] = {
        {"saved TBM log",
         [](StoredArchiveTest& t) {
             TbmLog log = t.tbmLog(false);
             const PhotoSheetItem photo = t.savedTbm(log);
             return std::pair{log.id, photo};
         },
         TbmService::docType, PhotoOwnerType::tbm, 1},
        {"TBM draft kept with 임시저장",
         [](StoredArchiveTest& t) {
             TbmLog log = t.tbmLog(true);
             const PhotoSheetItem photo = t.savedTbm(log);
             return std::pair{log.id, photo};
         },
         TbmService::docType, PhotoOwnerType::tbm, 0},
        {"saved TBM log deleted since",
         [](StoredArchiveTest& t) {
             TbmLog log = t.tbmLog(false);
             const PhotoSheetItem photo = t.savedTbm(log);
             TbmService::softDeleteLog(log.id);
             return std::pair{log.id, photo};
         },
         TbmService::docType, PhotoOwnerType::tbm, 0},
        {"council minutes opened, never saved",
         [](StoredArchiveTest& t) {
             // The row and its photo exist, but save() is not called, so there is no finished
             // document to archive.
             SafetyCouncilLog log;
             log.siteId = t.site.id;
             log.meetDate = kDay;
             log.id = SafetyCouncilService::createLog(log).id;
             return std::pair{log.id, PhotoSheetService::upload(PhotoOwnerType::safetyCouncil, log.id, "a.png",
                                                                test::imageBytes({120, 90}), 0)};
         },
         SafetyCouncilPdf::docType, PhotoOwnerType::safetyCouncil, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [ownerId, photo] = c.make(*this);
        // Called after the document is made, because saving it may already have archived it once.
        countUploads();
        PhotoSheetService::changeCaption(c.ownerType, ownerId, photo.id, QStringLiteral("|기초타설"));
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(archivedText(c.docType, ownerId).contains(QStringLiteral("기초타설")), c.uploads > 0);
    }
}

TEST_F(StoredArchiveTest, AFailedArchiveIsLoggedAndTheWriteStillSucceeds)
{
    TbmLog log = tbmLog(false);
    const PhotoSheetItem photo = savedTbm(log);
    test::DebugLines lines;
    // Only archive uploads are refused, so the caption's own row write goes through.
    sample.backend.refuseWhen(isArchiveUpload);

    EXPECT_NO_THROW(
        PhotoSheetService::changeCaption(PhotoOwnerType::tbm, log.id, photo.id, QStringLiteral("|기초타설")));
    // The run has to end before the refusal is lifted; otherwise its upload could succeed and no
    // failure would be logged.
    QThreadPool::globalInstance()->waitForDone();
    sample.backend.refuseWhen({});

    EXPECT_EQ(PhotoSheetService::list(PhotoOwnerType::tbm, log.id).first().caption, QStringLiteral("|기초타설"));
    EXPECT_TRUE(lines.contains(QStringLiteral("DocumentArchiveService.upsert 실패")))
        << lines.all().join('\n').toStdString();
}

TEST_F(StoredArchiveTest, ASaveThatWritesCaptionsArchivesOnce)
{
    const WorkPlanType& kind = WorkPlanType::all().first();
    WorkPlanLog plan;
    plan.siteId = site.id;
    plan.planType = kind.key;
    plan.typeLabel = kind.label;
    plan = WorkPlanService::create(plan);
    const PhotoSheetItem photo =
        PhotoSheetService::upload(PhotoOwnerType::workPlan, plan.id, "a.png", test::imageBytes({120, 90}), 0);
    const auto keep = [id = plan.id](const auto&) { return id; };
    WorkPlanService::save(keep, plan, kind, {}, true, site.name);
    // Waits out the first save and starts from zero, so the count covers the second save alone.
    countUploads();

    // Carries a caption this time. Writing it inside the save must not add an archive run to the
    // one the save asks for.
    WorkPlanService::save(keep, plan, kind, {{photo.id, QStringLiteral("|기초타설")}}, true, site.name);
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(archivedText(WorkPlanService::docType, plan.id).contains(QStringLiteral("기초타설")));
}

// The heat list's preview and print read the log's published PDF, not the archive: a photo
// written on a saved log publishes it again too.
TEST_F(StoredArchiveTest, AHeatLogsPhotoWritePublishesItsPdfAgain)
{
    HeatIndexLog log;
    log.siteId = site.id;
    log.logDate = kDay;
    log.id = HeatIndexService::createLog(log).id;
    const PhotoSheetItem photo = PhotoSheetService::upload(PhotoOwnerType::heatIndex, log.id, "a.png",
                                                           test::imageBytes({120, 90}, Qt::darkGreen), 0);
    HeatIndexService::save([id = log.id](const auto&) { return id; }, log, {}, {}, site.name);
    QThreadPool::globalInstance()->waitForDone();
    const QString savedUrl = HeatIndexService::getLogByDate(site.id, kDay)->pdfUrl.value_or(QString());
    // With an empty first address, the later comparison would pass merely because some address had
    // appeared.
    ASSERT_FALSE(savedUrl.isEmpty());

    PhotoSheetService::changeCaption(PhotoOwnerType::heatIndex, log.id, photo.id, QStringLiteral("|그늘막설치"));
    QThreadPool::globalInstance()->waitForDone();

    const QString url = HeatIndexService::getLogByDate(site.id, kDay)->pdfUrl.value_or(QString());
    EXPECT_NE(url, savedUrl);
    // Reads the PDF behind the new address, since a changed address alone doesn't show that the
    // caption was printed. Whitespace is removed as in archivedText.
    const QString published = test::pdfText(test::writeTestPdf(QStringLiteral("heat-published.pdf"),
                                                               DocumentArchiveService::fetchStoredPdf(url)))
                                  .remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(published.contains(QStringLiteral("그늘막설치"))) << published.toStdString();
    EXPECT_TRUE(archivedText(HeatIndexService::docType, log.id).contains(QStringLiteral("그늘막설치")));
}

} // namespace
} // namespace veltaro
