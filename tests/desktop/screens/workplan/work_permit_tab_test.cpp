/*
 * Drives the permit list screen against a faked backend and a clock set to 20 January 2026.
 * Permits are stored first, through the service or as raw rows, then the tab is opened and its
 * list is read back as titles, visible labels and toasts. Loading, copying and PDF saving finish
 * later than the call that starts them, so their results are awaited and not read at once. The
 * later tests follow one permit into its copy and its PDF, and check that the same list is reached
 * both from the work plan page and from its route.
 */
#include "constants/workplan/work_permit_type.h"
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/workplan/work_permit_tab.h"
#include "desktop/screens/workplan/work_plan_permit_tab.h"
#include "services/workplan/work_permit_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace veltaro;

namespace {
// The list opens on the month of this date, and a copy takes this date for both of its own dates.
const QDate kToday(2026, 1, 20);

// gtest builds a new fixture for each test, so the sample backend is set up before the body runs
// and is gone after it.
struct WorkPermitTabTest : ::testing::Test {
    test::SampleSites sample{QDateTime(kToday, QTime(10, 0))};

    // The write date is set one day after the permit date, so a permit of 31 January is written on
    // 1 February and a test can tell which date the list goes by. Without a permit date neither
    // date is set.
    static WorkPermitLog add(const test::SiteRef& site, const QString& name, std::optional<QDate> permitted,
                             QStringList kinds = {"hot_work"})
    {
        WorkPermitLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.workName = name;
        log.permitDate = permitted;
        log.writeDate = permitted ? permitted->addDays(1) : std::optional<QDate>();
        log.workTypes = std::move(kinds);
        return WorkPermitService::createLog(log);
    }

    // Returns a tab that has finished its first load, so rows meant for the list have to be stored
    // before this call. The wait uses EXPECT because ASSERT cannot be used in a function that
    // returns a value; after a timeout the test goes on with the tab as it is.
    static std::unique_ptr<WorkPermitTab> open()
    {
        auto page = std::make_unique<WorkPermitTab>();
        page->resize(1200, 800);
        page->show();
        EXPECT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        return page;
    }

    // Goes through title(), so the names are the ones a row displays, in list order.
    static QStringList shownNames(const WorkPermitTab& tab)
    {
        QStringList names;
        for (const WorkPermitLog& l : tab.shown())
            names << WorkPermitTab::title(l);
        return names;
    }
};
} // namespace

TEST_F(WorkPermitTabTest, WithoutASiteTheBodySaysSoAndNewOnlyToasts)
{
    // No site has been added at this point, which is what puts the tab in its "register a site"
    // state.
    const auto tab = open();
    EXPECT_TRUE(
        test::waitUntil([&] { return test::visibleLabelTexts(tab.get()).contains("먼저 현장을 등록하세요."); }));
    // The empty-month text would mislead here: nothing is listed because there is no site, not
    // because January has no permits.
    EXPECT_FALSE(test::visibleLabelTexts(tab.get()).contains("2026년 1월에 작성한 작업허가서가 없습니다."));
    QPushButton* create = nullptr;
    for (QPushButton* button : tab->findChildren<QPushButton*>())
        if (button->text() == "새 작업허가서")
            create = button;
    ASSERT_NE(create, nullptr);
    create->click();
    // Read straight after the click without a wait, so the toast has to be raised inside the click
    // handler.
    EXPECT_EQ(test::toastText(tab.get()), "먼저 현장을 선택하세요.");
}

TEST_F(WorkPermitTabTest, MonthsFollowThePermitDateAndSearchReadsNamesAndKindLabels)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    // The edge case for months: permitted on the last day of January, written on 1 February.
    add(site, "말일 용접", QDate(2026, 1, 31));
    add(site, "abc 굴착", QDate(2026, 1, 5), {"excavation", "confined"});
    add(site, "hot_work 점검", QDate(2026, 1, 6), {"electric"});
    add(site, "작년 작업", QDate(2025, 12, 31));
    // A permit without a date appears in none of the three months visited below.
    add(site, "날짜 없음", std::nullopt);
    const auto tab = open();
    // Newest permit date first: 31, 6 and 5 January, although the 5th was stored before the 6th.
    EXPECT_EQ(shownNames(*tab), (QStringList{"말일 용접", "hot_work 점검", "abc 굴착"}))
        << "written in February, listed in January";

    // Kinds are searched by their Korean label, never by the stored key: "confined" finds nothing,
    // and "hot_work" finds the permit with that text in its name but not the one of that kind.
    // "이상) 밀폐공간" runs from the end of one label into the next, so a permit's labels have to be
    // matched as one joined text. Case is ignored, and a search of spaces filters nothing.
    const struct {
        const char* search;
        QStringList names;
    } searches[] = {{"화기", {"말일 용접"}},
                    {"밀폐공간", {"abc 굴착"}},
                    {"이상) 밀폐공간", {"abc 굴착"}},
                    {"ABC", {"abc 굴착"}},
                    {"hot_work", {"hot_work 점검"}},
                    {"confined", {}},
                    {"  ", {"말일 용접", "hot_work 점검", "abc 굴착"}}};
    for (const auto& s : searches) {
        tab->setSearch(s.search);
        EXPECT_EQ(shownNames(*tab), s.names) << s.search;
    }
    // The search is cleared first so that the month alone decides what is listed below.
    tab->setSearch("");
    tab->prevMonth();
    EXPECT_EQ(shownNames(*tab), QStringList{"작년 작업"});
    // Two steps from December lead to February, where the permit written on 1 February must not
    // turn up.
    tab->nextMonth();
    tab->nextMonth();
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::visibleLabelTexts(tab.get()).contains("2026년 2월에 작성한 작업허가서가 없습니다."); }));
}

TEST_F(WorkPermitTabTest, RowsShowKnownKindLabelsElseTheSiteName)
{
    // This log is never stored: title() and subtitle() work from the values they are given.
    WorkPermitLog log;
    log.siteName = "한빛 현장";
    log.workTypes = {"confined", "spaceship", "hot_work"};
    log.permitDate = QDate(2026, 1, 3);
    // The unknown kind is skipped, and the known ones keep their stored order.
    EXPECT_EQ(WorkPermitTab::subtitle(log), "밀폐공간 작업, 화기작업   ·   2026.01.03");
    log.workTypes = {"spaceship"};
    EXPECT_EQ(WorkPermitTab::subtitle(log), "한빛 현장   ·   2026.01.03");
    log.permitDate.reset();
    log.siteName.reset();
    // With no kind, site or date left the line is empty, without a stray separator dot.
    EXPECT_EQ(WorkPermitTab::subtitle(log), "");
    EXPECT_EQ(WorkPermitTab::title(log), "(작업명 없음)");
}

TEST_F(WorkPermitTabTest, ACopyKeepsTheChildrenInOrderRenumberedFromZero)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    WorkPermitLog source = add(site, "용접", QDate(2025, 11, 3));
    WorkPermitService::updateLog(
        source.id, {{"signatures", QJsonObject{{"approval", QJsonObject{{"writer", QJsonObject{{"img", "AA=="}}}}}}}});
    // Read again because the log returned by add() dates from before the signatures were written.
    source = WorkPermitService::listLogs(site.id).first();
    // Stored out of step, as another client may leave them: the copy numbers them 0, 1, 2, ...
    test::insertRow("work_permit_managers", {{"permit_id", source.id}, {"role", "관리감독자"}, {"sort_order", 5}});
    // Only this manager has a name, which is why the last two checks read the role of one and the
    // name of the other.
    test::insertRow("work_permit_managers",
                    {{"permit_id", source.id}, {"role", "작업지휘자"}, {"name", "박지휘"}, {"sort_order", 9}});
    // Gives sort orders 3, 13 and 23, which the copy must turn into 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        test::insertRow(
            "work_permit_risks",
            {{"permit_id", source.id}, {"hazard", QStringLiteral("위험 %1").arg(i)}, {"sort_order", 10 * i + 3}});
    // Sort orders run down from 20 to 12, against the order of insertion. The answers cycle
    // through yes, no and null, so an unanswered check has to survive the copy as well.
    for (int i = 0; i < 9; ++i)
        test::insertRow("work_permit_checks", {{"permit_id", source.id},
                                               {"label", WorkPermitType::checkLabels()[i]},
                                               {"done", i % 3 == 0   ? QJsonValue(true)
                                                        : i % 3 == 1 ? QJsonValue(false)
                                                                     : QJsonValue()},
                                               {"sort_order", 20 - i}});
    const auto tab = open();
    tab->copy(source);
    // The new header lists as soon as it is stored (its revision moves); the rows follow it.
    EXPECT_TRUE(test::waitUntil([&] { return test::toastText(tab.get()) == "복사했습니다."; }));
    // The list refreshes separately from the toast, so it gets a wait of its own.
    EXPECT_TRUE(test::waitUntil([&] { return shownNames(*tab).contains("용접 (복사)"); }));

    // The source is dated November 2025 and so is not in the month shown, which leaves the copy as
    // the first row.
    const WorkPermitLog copy = tab->shown().first();
    EXPECT_EQ(copy.permitDate, kToday);
    EXPECT_EQ(copy.writeDate, kToday);
    EXPECT_EQ(copy.signatures, source.signatures);
    EXPECT_EQ(copy.workTypes, source.workTypes);
    const WorkPermitChildren copied = WorkPermitService::children(copy.id);
    const WorkPermitChildren original = WorkPermitService::children(source.id);
    ASSERT_EQ(copied.managers.size(), 2);
    ASSERT_EQ(copied.risks.size(), 3);
    ASSERT_EQ(copied.checks.size(), 9);
    // Compared with the source as the service reads it back, so this holds whatever order the rows
    // were inserted in.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(copied.checks[i].label, original.checks[i].label);
        EXPECT_EQ(copied.checks[i].done, original.checks[i].done);
        EXPECT_EQ(copied.checks[i].sortOrder, i);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copied.risks[i].hazard, original.risks[i].hazard);
        EXPECT_EQ(copied.risks[i].sortOrder, i);
    }
    EXPECT_EQ(copied.managers[0].role, "관리감독자");
    EXPECT_EQ(copied.managers[1].name, "박지휘");
}

TEST_F(WorkPermitTabTest, PdfReadsTheChildrenAndSavesUnderThePermitDate)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    const WorkPermitLog log = add(site, "용접", QDate(2026, 1, 9));
    // The log passed to downloadPdf() was made before this risk existed, so the hazard can reach
    // the PDF only if the children are read at that moment.
    WorkPermitService::replaceRisks(log.id, {{.hazard = "불티 비산"}});
    const auto tab = open();
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    // Answers the folder prompt, so it has to be set before downloadPdf().
    system->folderToChoose = folder.path();
    tab->downloadPdf(log);
    // Named after the permit date, 9 January, and not after the write date (the 10th) or today
    // (the 20th).
    const QString path = folder.file("1월 9일 작업허가서.pdf");
    EXPECT_TRUE(test::waitUntil([&] { return test::toastText(tab.get()) == "저장됨: " + path; }))
        << test::toastText(tab.get()).toStdString();
    EXPECT_TRUE(test::pdfText(path).contains("불티 비산"));

    // One refused child table is enough: the export must report a failure and not write a permit
    // without its checks.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "work_permit_checks", "GET"); });
    tab->downloadPdf(log);
    EXPECT_TRUE(test::waitUntil([&] { return test::toastText(tab.get()).startsWith("PDF 저장 실패: "); }));
    sample.backend.refuseWhen({});
}

TEST_F(WorkPermitTabTest, ThePermitListIsThePagesSecondTabAndThePermitRoute)
{
    const test::SiteRef site = sample.addSite("한빛 현장");
    add(site, "용접 작업", QDate(2026, 1, 12), {"hot_work", "high_place"});
    add(site, "밀폐 작업", QDate(2026, 1, 14), {"confined"});
    WorkPlanPermitTab page;
    page.resize(1200, 800);
    page.show();
    // The cast gives null if the second tab is of another type, so a change of tab order stops the
    // test here.
    auto* permits = dynamic_cast<WorkPermitTab*>(page.tab(1));
    ASSERT_NE(permits, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return !permits->isLoading(); }));
    // The label check below sees visible text only, so the tab has to be brought to the front
    // first.
    page.showTab(1);
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::visibleLabelTexts(permits).contains("화기작업, 고소작업 (2m 이상)   ·   2026.01.12"); }));
    test::saveShot(&page, "work_permit_list.png");

    DesktopRouter router{desktopRoutes(), [] { return true; }};
    router.go("/desktop/permit");
    // The route puts the same list widget inside a titled frame; the list itself is the frame's
    // child.
    auto* frame = qobject_cast<FormPageShell*>(router.currentPage());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "작업허가서");
    auto* routed = dynamic_cast<WorkPermitTab*>(frame->child());
    ASSERT_NE(routed, nullptr);
    frame->resize(1200, 800);
    frame->show();
    // Both permits are dated in January, the month a newly opened list shows.
    EXPECT_TRUE(test::waitUntil([&] { return routed->shown().size() == 2; }));
    test::saveShot(frame, "work_permit_route.png");
}
