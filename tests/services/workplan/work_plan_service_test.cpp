/*
 * Runs WorkPlanService against stored test rows and objects and checks what comes back. One
 * fixture seeds two sites, and plan() builds the drafts that most tests pass to create(). The
 * tests cover list order and soft deletion, the stored answer of create and the error of a write
 * that changes nothing, the names of uploaded section files, and what a site manager may write on
 * another site's plan. Where a result depends on time, the clock or the row's own dates are fixed
 * first, so the expected values can be written out exactly.
 */
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/workplan/work_plan_service.h"
#include "support/image_bytes.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>

using namespace veltaro;

namespace {
const QDateTime nineOClock{QDate(2026, 3, 5), QTime(9, 0)};

// Leaving out `written` makes an undated plan, which the list test needs for its last place. The
// headcount is a string inside the JSON, so the tests compare it with "3" and not with a number.
WorkPlanLog plan(const QString& siteId, const QString& name, std::optional<QDateTime> written = std::nullopt)
{
    WorkPlanLog log;
    log.siteId = siteId;
    log.planType = QStringLiteral("excavator");
    log.workName = name;
    log.writeDate = written;
    log.sections = QJsonObject{{"_headcount", "3"}};
    return log;
}

// Keeps the order of the list, and a plan without a name becomes an empty string, so the result
// has one entry for each plan.
QStringList namesOf(const QList<WorkPlanLog>& logs)
{
    QStringList names;
    for (const WorkPlanLog& l : logs)
        names.append(l.workName.value_or(QString()));
    return names;
}

// Members are initialised in the order they are declared, and both sites call sample.addSite(), so
// `sample` has to stay above them.
class WorkPlanServiceTest : public ::testing::Test {
protected:
    test::SampleSites sample{nineOClock};
    test::SiteRef siteA = sample.addSite(QStringLiteral("현장 A"));
    test::SiteRef siteB = sample.addSite(QStringLiteral("현장 B"));
};
} // namespace

TEST_F(WorkPlanServiceTest, ListsNewestWriteDateFirstUndatedLastAndNoDeletedPlan)
{
    const QDateTime march3{QDate(2026, 3, 3), QTime(8, 0)};
    // These two rows are inserted directly so that created_at can be chosen. Their write dates are
    // equal, which leaves created_at to decide. The older one goes in first, so plain insertion
    // order would fail the check.
    test::insertRow("work_plan_logs", {{"site_id", siteA.id},
                                       {"plan_type", "excavator"},
                                       {"work_name", "older same day"},
                                       {"write_date", localIsoDateTime(march3)},
                                       {"created_at", "2026-03-01T00:00:00+09:00"}});
    test::insertRow("work_plan_logs", {{"site_id", siteA.id},
                                       {"plan_type", "excavator"},
                                       {"work_name", "newer same day"},
                                       {"write_date", localIsoDateTime(march3)},
                                       {"created_at", "2026-03-02T00:00:00+09:00"}});
    WorkPlanService::create(plan(siteA.id, "undated"));
    WorkPlanService::create(plan(siteA.id, "latest", march3.addDays(1)));
    // Has the latest write date of all, so it would head the list if softDelete() did not take it
    // out.
    const WorkPlanLog gone = WorkPlanService::create(plan(siteA.id, "deleted", march3.addDays(2)));
    WorkPlanService::create(plan(siteB.id, "other site", march3));
    WorkPlanService::softDelete(gone.id);

    EXPECT_EQ(namesOf(WorkPlanService::list(siteA.id)),
              (QStringList{"latest", "newer same day", "older same day", "undated"}));
    const QStringList everySite = namesOf(WorkPlanService::list());
    // Four plans of site A remain after the deletion, and one of site B joins them when no site is
    // given.
    EXPECT_EQ(everySite.size(), 5);
    EXPECT_FALSE(everySite.contains("deleted"));
}

TEST_F(WorkPlanServiceTest, CreateAnswersTheStoredRowAndWritesMustReachARow)
{
    WorkPlanLog draft = plan(siteA.id, "굴착", nineOClock);
    draft.id = QStringLiteral("ignored");
    // Read before create(), so the comparison below covers the create and the update together and
    // does not tell which of them raised the number.
    const int before = WorkPlanService::revision().value();
    const WorkPlanLog created = WorkPlanService::create(draft);
    EXPECT_FALSE(created.id.isEmpty());
    EXPECT_NE(created.id, "ignored");
    EXPECT_EQ(created.sections.value("_headcount"), "3");
    EXPECT_EQ(created.writeDate, nineOClock);

    WorkPlanService::update(created.id, {{"sections", QJsonObject{{"_headcount", "4"}}}});
    EXPECT_EQ(WorkPlanService::list(siteA.id).first().sections.value("_headcount"), "4");
    EXPECT_GT(WorkPlanService::revision().value(), before);

    // Each write is wrapped so that one loop can check both for the same message. ADD_FAILURE
    // records a failure when nothing is thrown.
    for (const auto& write :
         {std::function<void()>([] {
              WorkPlanService::update("00000000-0000-0000-0000-000000000000", {{"work_name", "x"}});
          }),
          std::function<void()>([] { WorkPlanService::softDelete("00000000-0000-0000-0000-000000000000"); })}) {
        try {
            write();
            ADD_FAILURE() << "a write that reached no row passed";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
        }
    }
}

TEST_F(WorkPlanServiceTest, SectionFilesAreNamedByPlanKeyAndTimeWithThePickedExtension)
{
    const WorkPlanLog created = WorkPlanService::create(plan(siteA.id, "굴착"));
    const QByteArray png = test::imageBytes(QSize(4, 3));
    // The stored name contains the upload time in milliseconds, so the clock must stand still
    // before the first upload for the path to be predictable.
    test::pinClock(nineOClock);
    const QString ms = QString::number(nineOClock.toMSecsSinceEpoch());
    const struct {
        const char* fileName;
        const char* ending;
    } cases[] = {{"scan.final.JPG", ".JPG"}, {"scan", ".png"}, {"x.p g", ".png"}, {"drawing.PDF", ".PDF"}};
    for (const auto& c : cases) {
        const WorkPlanService::StoredFile stored =
            WorkPlanService::uploadSectionFile(created.id, "equip_img", c.fileName, png);
        EXPECT_EQ(stored.path, created.id + "/equip_img_" + ms + c.ending);
        EXPECT_TRUE(stored.url.endsWith(stored.path)) << stored.url.toStdString();
        EXPECT_EQ(test::storedObject("work-plan", stored.path), png);
    }
    // The name ends in .png, so only the bytes can be the reason for the refusal.
    EXPECT_THROW(WorkPlanService::uploadSectionFile(created.id, "img", "x.png", "not a picture"), std::exception);
}

TEST_F(WorkPlanServiceTest, ASiteManagerWritesOnlyTheOwnSitesPlansAndPictures)
{
    // Both plans are made before the manager signs in, which gives the test a plan of the other
    // site to try.
    const WorkPlanLog own = WorkPlanService::create(plan(siteA.id, "A"));
    const WorkPlanLog foreign = WorkPlanService::create(plan(siteB.id, "B"));
    sample.backend.signInAsNewUser("mgr@a", "김현장", "site_manager", siteA.id);
    const QByteArray png = test::imageBytes(QSize(4, 3));

    EXPECT_NO_THROW(WorkPlanService::update(own.id, {{"work_name", "A2"}}));
    EXPECT_NO_THROW(WorkPlanService::uploadSectionFile(own.id, "img", "a.png", png));
    EXPECT_THROW(WorkPlanService::update(foreign.id, {{"work_name", "B2"}}), std::exception);
    EXPECT_THROW(WorkPlanService::uploadSectionFile(foreign.id, "img", "b.png", png), std::exception);

    // Repeats the refused writes on the same plan as administrator, which shows that the account
    // was the reason they failed.
    sample.signInAdmin();
    EXPECT_NO_THROW(WorkPlanService::update(foreign.id, {{"work_name", "B3"}}));
    EXPECT_NO_THROW(WorkPlanService::uploadSectionFile(foreign.id, "img", "b.png", png));
}
