/*
 * Runs the work plan list against a test backend and checks what it shows, filters, copies and
 * deletes. Each test stores its plans through WorkPlanService first and opens the page afterwards,
 * because the page lists what it finds when it loads. Loading, copying and deleting finish later
 * than the call that starts them, so results are polled with waitUntil. The last test puts the
 * same list inside WorkPlanPermitTab to check that switching tabs keeps it alive.
 */
#include "constants/workplan/work_plan_type.h"
#include "desktop/screens/routes/site_route_tab.h"
#include "desktop/screens/workplan/work_plan_permit_tab.h"
#include "desktop/screens/workplan/work_plan_tab.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "models/archive/document_archive_row.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

using namespace veltaro;

namespace {
// The opening month follows from this date: plans written in January 2026 are listed at first, and
// December 2025 is one step back.
const QDate kPlanTabToday(2026, 1, 20);

struct WorkPlanTabTest : ::testing::Test {
    test::SampleSites sample{QDateTime(kPlanTabToday, QTime(10, 0))};

    // Returns the plan as the service stored it, so tests can use its id. Without a date writeDate
    // stays unset, and a kind that byKey does not know leaves category and label unset while the
    // key is still stored.
    static WorkPlanLog add(const test::SiteRef& site, const QString& name, std::optional<QDate> written,
                           const QString& kind = QStringLiteral("excavator"))
    {
        WorkPlanLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.planType = kind;
        if (const WorkPlanType* type = WorkPlanType::byKey(kind)) {
            log.typeCategory = type->category;
            log.typeLabel = type->label;
        }
        log.workName = name;
        if (written)
            log.writeDate = QDateTime(*written, QTime(9, 0));
        return WorkPlanService::create(log);
    }

    // Waits for loading to end so that shown() can be read straight away. Plans meant to be listed
    // must be stored before this call. A timeout marks the test as failed but still returns the
    // page.
    template <typename Page>
    static std::unique_ptr<Page> open()
    {
        auto page = std::make_unique<Page>();
        page->resize(1200, 800);
        page->show();
        EXPECT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        return page;
    }

    static QStringList shownNames(const WorkPlanTab& tab)
    {
        QStringList names;
        for (const WorkPlanLog& l : tab.shown())
            names << WorkPlanTab::title(l);
        return names;
    }
};
} // namespace

// With no site stored there is nothing to attach a plan to, so both ways of starting something end
// in the same message.
TEST_F(WorkPlanTabTest, WithoutASiteTheFaceStaysAndTheButtonsOnlyToast)
{
    const auto tab = open<WorkPlanTab>();
    ASSERT_NE(tab->siteDropdown(), nullptr);
    EXPECT_EQ(tab->siteDropdown()->count(), 0);
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::visibleLabelTexts(tab.get()).contains("2026년 1월에 작성한 작업계획서가 없습니다."); }));
    tab->openNew();
    EXPECT_EQ(test::toastText(tab.get()), "현장을 먼저 선택하세요");
    // The first toast is closed so that the next check cannot pass on text left over from
    // openNew().
    Toast::current(tab->window())->close();
    tab->findChild<QPushButton*>("equipmentButton")->click();
    EXPECT_EQ(test::toastText(tab.get()), "현장을 먼저 선택하세요");
}

TEST_F(WorkPlanTabTest, MonthsAndSearchFilterTheLoadedPlans)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    // The dates sit at the edges: 31 January must still count as January, and 1 December 2025 is
    // reached only by stepping back over the year change.
    add(site, "말일 작업", QDate(2026, 1, 31));
    add(site, "abc 비계", QDate(2026, 1, 5), "scaffold");
    add(site, "작년 작업", QDate(2025, 12, 1));
    add(site, "날짜 없음", std::nullopt);
    const auto tab = open<WorkPlanTab>();
    EXPECT_EQ(shownNames(*tab), (QStringList{"말일 작업", "abc 비계"}));

    // The first and fourth searches occur in no plan name, so they must match through the kind: 굴착
    // is part of the label 굴착기. "ABC" shows that case is ignored, " 비계 " that outer spaces are
    // dropped, and the empty search brings both plans back.
    const struct {
        const char* search;
        QStringList names;
    } searches[] = {{"굴착", {"말일 작업"}},
                    {"ABC", {"abc 비계"}},
                    {" 비계 ", {"abc 비계"}},
                    {"구조물 조립", {"abc 비계"}},
                    {"", {"말일 작업", "abc 비계"}}};
    for (const auto& s : searches) {
        tab->setSearch(s.search);
        EXPECT_EQ(shownNames(*tab), s.names) << s.search;
    }
    tab->prevMonth();
    EXPECT_EQ(tab->shownMonth(), QDate(2025, 12, 1));
    EXPECT_EQ(shownNames(*tab), QStringList{"작년 작업"});
    // Two steps from December pass January and land in February 2026, where nothing was written.
    tab->nextMonth();
    tab->nextMonth();
    EXPECT_TRUE(shownNames(*tab).isEmpty()) << "an undated plan is in no month";
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::visibleLabelTexts(tab.get()).contains("2026년 2월에 작성한 작업계획서가 없습니다."); }));
}

// An empty name gets a placeholder. The subtitle joins category and label and then adds the date;
// when the date is unset its separator goes too, so an empty log leaves just the dot between two
// empty parts.
TEST_F(WorkPlanTabTest, RowsShowNameKindAndDate)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPlanLog plain = add(site, "", QDate(2026, 1, 3));
    EXPECT_EQ(WorkPlanTab::title(plain), "(작업명 없음)");
    EXPECT_EQ(WorkPlanTab::subtitle(plain), "차량계 건설기계 · 굴착기   ·   2026.01.03");
    WorkPlanLog bare;
    EXPECT_EQ(WorkPlanTab::subtitle(bare), " · ");
}

// Ticks are kept by plan id and not by visible row: the search leaves one row of two, yet the
// count still says two and the deletion covers both.
TEST_F(WorkPlanTabTest, TicksSurviveASearchAndBothAreDeleted)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPlanLog a = add(site, "굴착 A", QDate(2026, 1, 10));
    const WorkPlanLog b = add(site, "비계 B", QDate(2026, 1, 11), "scaffold");
    const auto tab = open<WorkPlanTab>();
    tab->setTicked(a.id, true);
    tab->setTicked(b.id, true);
    tab->setSearch("비계");
    EXPECT_EQ(tab->shown().size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return test::visibleLabelTexts(tab.get()).contains("2개 선택됨"); }));
    // The answer is prepared first because deleteTicked() opens the confirmation dialog itself.
    test::answerNextDialog("actionButton");
    tab->deleteTicked();
    EXPECT_TRUE(test::waitUntil([&] { return WorkPlanService::list(site.id).isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([&] { return tab->tickedIds().isEmpty(); }));
}

TEST_F(WorkPlanTabTest, ACopyIsDatedNowAndAnUnknownKindHasNoPdf)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPlanLog source = add(site, "터파기", QDate(2025, 11, 3));
    const WorkPlanLog unknown = add(site, "미지", QDate(2026, 1, 4), "spaceship");
    const auto tab = open<WorkPlanTab>();
    // The source was written in November 2025, so its copy can appear in the January list only if
    // it is dated anew.
    tab->copy(source);
    EXPECT_TRUE(test::waitUntil([&] { return shownNames(*tab).contains("터파기 (복사)"); }));
    EXPECT_EQ(test::toastText(tab.get()), "복사했습니다.");
    WorkPlanLog unnamed = source;
    unnamed.workName.reset();
    // An unset name becomes a set but empty one, without the copy suffix. Comparing an unset
    // optional with a QString would give false.
    EXPECT_EQ(WorkPlanTab::copyOf(unnamed, QDateTime()).workName, QString());

    // The fake records the titles of system dialogs, which lets the test prove that the unknown
    // kind is refused before one opens.
    test::ScopedFakeSystemServices system;
    tab->downloadPdf(unknown);
    test::settle();
    EXPECT_EQ(test::toastText(tab.get()), "알 수 없는 종류입니다.");
    EXPECT_TRUE(system->dialogTitles.isEmpty()) << "no folder is asked for";
}

TEST_F(WorkPlanTabTest, ARefusedDeleteSaysSoAndKeepsTheArchiveEntry)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPlanLog plan = add(site, "터파기", QDate(2026, 1, 10));
    DocumentArchiveService::upsert({.docType = "작업계획서",
                                    .siteId = site.id,
                                    .siteName = site.name,
                                    .sourceDocId = plan.id,
                                    .title = "터파기",
                                    .workDate = QDate(2026, 1, 10)},
                                   "%PDF-1.4");
    const auto tab = open<WorkPlanTab>();
    // Deleting a plan sends a PATCH to its row, so refusing that method makes the deletion fail.
    // The plan then stays listed, and its archived document has to stay with it.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_plan_logs", "PATCH"); });
    test::answerNextDialog("actionButton");
    tab->deleteOne(plan);
    EXPECT_TRUE(test::waitUntil([&] { return test::toastText(tab.get()).startsWith("삭제 실패: "); }));
    sample.backend.refuseWhen({});
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1);
    EXPECT_EQ(WorkPlanService::list(site.id).size(), 1);
}

TEST_F(WorkPlanTabTest, ThePageHoldsThreeTabsAndSwitchingKeepsTheirState)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPlanLog a = add(site, "굴착 A", QDate(2026, 1, 10));
    add(site, "굴착 B", QDate(2026, 1, 12));
    add(site, "굴착 C", QDate(2026, 1, 14));
    WorkPlanPermitTab page;
    page.resize(1200, 800);
    page.show();
    auto* plans = dynamic_cast<WorkPlanTab*>(page.tab(0));
    ASSERT_NE(plans, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return !plans->isLoading(); }));
    EXPECT_NE(qobject_cast<SiteRouteTab*>(page.tab(2)), nullptr);
    EXPECT_EQ(page.tabBar()->tab(2)->text(), "현장경로 설정");
    test::saveShot(&page, "work_plan_list.png");

    // A tick and a month step give the list state that a rebuilt tab would lose. Coming back must
    // find December and the very same widget.
    plans->setTicked(a.id, true);
    plans->prevMonth();
    page.tabBar()->tab(2)->click();
    EXPECT_EQ(page.currentTab(), 2);
    EXPECT_TRUE(page.tab(2)->isVisible());
    page.tabBar()->tab(0)->click();
    EXPECT_EQ(plans->shownMonth(), QDate(2025, 12, 1));
    EXPECT_EQ(page.tab(0), plans);
}
