/*
 * Drives the regular risk assessment tab, its editor and the work type tab as a user would, then
 * checks what the services and the archive hold afterwards. Each test gets a fixture with an
 * embedded backend, a pinned clock, a signed-in user and one saved site. A typical run puts data
 * in through a service or a raw row insert, opens a tab, waits for it to load, acts on its widgets
 * and reads the result back through RiskAssessmentService. Loading, saving and archiving finish
 * later than the click that starts them, so the waits must come before the checks that depend on
 * them.
 */
#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_regular_tab.h"
#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/screens/risk/ra_work_type_tab.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/archive/document_archive_row.h"
#include "models/sites/site.h"
#include "services/archive/document_archive_service.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_save_args.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

using test::insertRow;

// Shared setup for the tests here. C++ destroys members in reverse order of declaration, so the
// backend, declared first, outlives the fake services, the temporary folder and the site
// reference.
struct RaRegularScreens : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::SiteRef site;

    RaRegularScreens()
    {
        // The clock is pinned before anything is created, because a new assessment takes its
        // defaults from it: the first test expects year 2026 and date 2026-03-02.
        test::pinTickingClock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite({.name = QStringLiteral("한빛 신축공사")});
    }
    ~RaRegularScreens() override
    {
        // Widgets queued with deleteLater are destroyed here, in the destructor body, which runs
        // before the members go. They therefore still have the backend and the fakes while they
        // are torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::unpinClock();
    }

    // Returns a shown tab whose first load has ended. The wait uses EXPECT because gtest's ASSERT
    // macros return without a value and can't be used in a function that returns one; a timeout is
    // reported and the test carries on.
    std::unique_ptr<RaRegularTab> openTab()
    {
        auto tab = std::make_unique<RaRegularTab>();
        tab->resize(1300, 800);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Opens the editor on the given record, or on a new assessment when there is none, and returns
    // it once it has finished preparing. The wait tests the writer for null first, as it may not
    // exist yet when polling starts.
    static RaRegularWrite* openEditor(RaRegularTab& tab, const std::optional<RaRegular>& record = std::nullopt)
    {
        if (record)
            tab.openEditor(record);
        else
            tab.openNew();
        EXPECT_TRUE(test::waitUntil([&] { return tab.writer() && !tab.writer()->isPreparing(); }));
        return tab.writer();
    }

    // Reads the tab captions in display order. Each caption ends with the group's row count in
    // brackets, so comparing the list checks names, order and counts together.
    static QStringList tabLabels(RaRegularWrite* writer)
    {
        QStringList labels;
        for (int i = 0; i < writer->groupTabs()->count(); ++i)
            labels << writer->groupTabs()->tabText(i);
        return labels;
    }

    // Sets five text fields at once. Owner and checker are overwritten with empty text when left
    // out, while type, frequency and severity keep what the row already had.
    static void fill(RaRegularRow* row, const QString& sub, const QString& hazard, const QString& measure,
                     const QString& owner = {}, const QString& checker = {})
    {
        row->sub->setText(sub);
        row->hazard->setText(hazard);
        row->measure->setText(measure);
        row->owner->setText(owner);
        row->checker->setText(checker);
    }

    // Takes the tab leaving edit mode as the sign of a successful save; a failed save keeps the
    // editor open, so the wait times out and the toast text explains why. A failed ASSERT returns
    // from this helper only, and the calling test goes on.
    static void saveAndWait(RaRegularTab& tab)
    {
        tab.writer()->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !tab.isEditing(); })) << toastText(&tab).toStdString();
    }
};

// Follows one assessment from the initial seed through the editor to the stored lines, the archive
// entry and the list row.
TEST_F(RaRegularScreens, ANewAssessmentStartsFromTheSeedWithOneTabPerWorkType)
{
    RaInitial initial;
    initial.siteId = site.id;
    // The middle row has a blank work type, and the last one has a work type but no measure. The
    // blank row's tab is expected at the end, so the unnamed group follows the named ones whatever
    // its place in the seed.
    initial.rows = {QJsonObject{{"rep_work", "가설"},
                                {"sub_work", "비계 설치"},
                                {"hazard", "떨어짐"},
                                {"frequency", 2},
                                {"severity", 3},
                                {"measure", "안전대 체결"}},
                    QJsonObject{{"rep_work", " "}, {"hazard", "감전"}, {"measure", "누전차단기"}},
                    QJsonObject{{"rep_work", "토공"}, {"hazard", "붕괴"}, {"frequency", 1}, {"severity", 2}}};
    RiskAssessmentService::createInitial(initial);
    auto tab = openTab();
    RaRegularWrite* writer = openEditor(*tab);

    EXPECT_EQ(tabLabels(writer), QStringList({"가설 (1)", "토공 (1)", "(공종 미지정) (1)"}));
    EXPECT_EQ(writer->yearField()->text(), QStringLiteral("2026"));
    EXPECT_EQ(writer->dateButton()->text(), QStringLiteral("2026-03-02"));
    RaRegularRow* first = writer->rowsOf(0).value(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hazard->text(), QStringLiteral("떨어짐"));
    // The total is frequency times severity: 2 x 3 = 6 rates 상, and lowering severity to 1 gives 2
    // x 1 = 2, which rates 하. Both labels must follow the edit at once, without a save.
    EXPECT_EQ(first->total->text(), QStringLiteral("6"));
    EXPECT_EQ(first->level->text(), QStringLiteral("상"));
    first->severity->setValue(1);
    EXPECT_EQ(first->total->text(), QStringLiteral("2"));
    EXPECT_EQ(first->level->text(), QStringLiteral("하"));
    // Puts the seeded severity back, so the row is saved as it was loaded.
    first->severity->setValue(3);

    // The new row goes to the end of the first group, not of the whole assessment. That moves 토공
    // from position 1 to 2 in the saved order checked below.
    writer->addRow(0);
    EXPECT_EQ(writer->groupTabs()->tabText(0), QStringLiteral("가설 (2)"));
    fill(writer->rowsOf(0).value(1), QStringLiteral("작업발판"), QStringLiteral("미끄러짐"),
         QStringLiteral("정리정돈"));
    writer->window()->resize(1400, 800);
    test::saveShot(writer->window(), "ra_regular_write.png");
    saveAndWait(*tab);

    const QList<RaRegular> stored = RiskAssessmentService::listRegular(site.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().year, 2026);
    EXPECT_EQ(stored.first().siteName, site.name);
    QStringList order;
    // The two texts go into one arg call, which fills both places in a single pass, and the number
    // needs a call of its own. A dash stands for a work type stored as null, which is what the
    // blank seed becomes.
    for (const RaRegularItem& line : RiskAssessmentService::listRegularItems(stored.first().id))
        order << QStringLiteral("%1:%2:%3").arg(line.repWork.value_or("-"), line.hazard).arg(line.sortOrder);
    // Sort order runs on across the groups in tab order, 0 to 3, and does not restart at each work
    // type.
    EXPECT_EQ(order, QStringList({"가설:떨어짐:0", "가설:미끄러짐:1", "토공:붕괴:2", "-:감전:3"}));

    // Archiving is a separate step after the save, so it has to finish before the archive is read.
    ASSERT_TRUE(test::archivesFiled());
    const QList<DocumentArchiveRow> archived = DocumentArchiveService::listBySite(site.id);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.first().docType, QStringLiteral("위험성평가"));
    EXPECT_EQ(archived.first().title, QStringLiteral("정기 위험성평가"));
    EXPECT_EQ(archived.first().sourceDocId, stored.first().id);
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("2026 정기 위험성평가"));
    EXPECT_EQ(tab->rows().first()->subtitleText(), QStringLiteral("한빛 신축공사 · 2026-03-02"));
}

// With no seed the editor still offers one unnamed group to add rows to, and saving it stores a
// header with no lines.
TEST_F(RaRegularScreens, ASiteWithNothingToSeedOpensOneEmptyGroupAndStoresAHeaderAlone)
{
    auto tab = openTab();
    EXPECT_EQ(tab->messageText(), QStringLiteral("작성한 정기 위험성평가가 없습니다."));
    RaRegularWrite* writer = openEditor(*tab);
    EXPECT_EQ(tabLabels(writer), QStringList({"(공종 미지정) (0)"}));
    EXPECT_EQ(writer->collectLines().size(), 0);

    // Work types are trimmed and never doubled, the unnamed group included.
    writer->addWork(QStringLiteral(" 가설 "));
    // A work type added by hand comes with one row ready to fill in. It goes after the unnamed
    // group already there, unlike the seeded order, where the unnamed group is last.
    EXPECT_EQ(tabLabels(writer), QStringList({"(공종 미지정) (0)", "가설 (1)"}));
    for (const QString& name : {QStringLiteral("가설"), RaRegularWrite::unassignedGroup}) {
        writer->addWork(name);
        EXPECT_EQ(toastText(writer), QStringLiteral("이미 있는 공종입니다."));
    }
    EXPECT_EQ(writer->groupNames().size(), 2);
    writer->removeRow(writer->rowsOf(1).first());
    EXPECT_EQ(tabLabels(writer), QStringList({"(공종 미지정) (0)", "가설 (0)"})) << "a group stays without rows";

    saveAndWait(*tab);
    const QList<RaRegular> stored = RiskAssessmentService::listRegular(site.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(RiskAssessmentService::listRegularItems(stored.first().id).isEmpty());
}

// Checks which rows count as blank and which stored values a save overwrites.
TEST_F(RaRegularScreens, SavingDropsBlankRowsAndResetsWhatTheEditorDoesNotKeep)
{
    // The rows are inserted straight into the tables so they can hold an outdated site name and
    // values the editor does not keep. The checks after the save show the site name refreshed and
    // those values cleared.
    const QString id = insertRow(
        "ra_regular", {{"site_id", site.id}, {"site_name", "옛 이름"}, {"year", 2025}, {"assessed_at", "2025-11-20"}});
    insertRow("ra_regular_items", {{"regular_id", id},
                                   {"rep_work", "가설"},
                                   {"hazard", "떨어짐"},
                                   {"worker_opinion", true},
                                   {"improve_method", "공학적"}});
    auto tab = openTab();
    ASSERT_EQ(tab->records().size(), 1);
    RaRegularWrite* writer = openEditor(*tab, tab->records().first());
    EXPECT_EQ(writer->yearField()->text(), QStringLiteral("2025"));
    ASSERT_EQ(tabLabels(writer), QStringList({"가설 (1)"}));

    // Three rows are added, but only the last is stored. Owner and checker alone, or an accident
    // type alone, do not make a row worth keeping; a sub work does, even when the hazard is only
    // spaces.
    fill(writer->addRow(0), {}, {}, {}, QStringLiteral("김반장"), QStringLiteral("이소장"));
    writer->addRow(0)->type->setText(QStringLiteral("추락"));
    fill(writer->addRow(0), QStringLiteral("  비계 해체 "), QStringLiteral("  "), {});
    writer->yearField()->setText(QStringLiteral("abc"));
    saveAndWait(*tab);

    const QList<RaRegularItem> lines = RiskAssessmentService::listRegularItems(id);
    ASSERT_EQ(lines.size(), 2);
    // Saving writes the lines anew from what the editor holds, so the worker opinion and the
    // improvement method set above are lost even though nobody touched that row.
    EXPECT_FALSE(lines[0].workerOpinion);
    EXPECT_FALSE(lines[0].improveMethod);
    EXPECT_FALSE(lines[0].workTypeId);
    EXPECT_EQ(lines[1].subWork, QStringLiteral("비계 해체"));
    // Empty texts are stored in two ways: the hazard becomes an empty string, while the measure
    // becomes no value at all.
    EXPECT_EQ(lines[1].hazard, QString());
    EXPECT_FALSE(lines[1].measure);
    // Numbering happens after the blank rows are dropped, so the kept row gets 1 with no gap.
    EXPECT_EQ(lines[1].sortOrder, 1);
    const RaRegular stored = RiskAssessmentService::listRegular(site.id).first();
    EXPECT_FALSE(stored.year) << "a year that is not a number clears it";
    EXPECT_EQ(stored.siteName, site.name);
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    // With the year cleared, the list title falls back to the year of the assessment date,
    // 2025-11-20.
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("2025 정기 위험성평가")) << "titled by its date";
}

// Guards the lazy creation of row widgets: lines that never got a widget must still be counted,
// saved and renumbered like the others.
TEST_F(RaRegularScreens, ALongAssessmentOpensWithTheRowsInViewAndSavesEveryLineAsShown)
{
    RaRegular regular;
    regular.siteId = site.id;
    regular.year = 2026;
    regular = RiskAssessmentService::createRegular(regular);
    QList<RaRegularItem> lines;
    for (int i = 0; i < 300; ++i) {
        RaRegularItem line;
        line.repWork = QStringLiteral("골조");
        line.subWork = QStringLiteral("작업 %1").arg(i + 1);
        line.hazard = QStringLiteral("위험 %1").arg(i + 1);
        // Frequency and severity vary with the index, so a line saved with a neighbour's values
        // would show. Totals repeat as 3, 4, 3: 1 x 3, 2 x 2, 3 x 1.
        line.frequency = 1 + i % 3;
        line.severity = 3 - i % 3;
        line.measure = QStringLiteral("대책 %1").arg(i + 1);
        line.owner = QStringLiteral("김반장");
        line.sortOrder = i;
        lines << line;
    }
    RiskAssessmentService::replaceRegularItems(regular.id, lines);
    auto tab = openTab();
    RaRegularWrite* writer = openEditor(*tab, regular);
    test::settle();

    // Only the rows a screen shows (and a screen's reach around them) are made.
    EXPECT_EQ(writer->rowCount(0), 300);
    EXPECT_EQ(tabLabels(writer), QStringList({"골조 (300)"}));
    // madeRowsOf has an entry for each line, null where no widget exists yet, so the widgets made
    // are the entries less the nulls. The bounds 5 and 60 are loose because the number depends on
    // row height and window size.
    const auto made = [&] { return int(writer->madeRowsOf(0).size() - writer->madeRowsOf(0).count(nullptr)); };
    EXPECT_GT(made(), 5);
    EXPECT_LT(made(), 60);
    EXPECT_FALSE(writer->madeRowsOf(0).last());
    EXPECT_FALSE(writer->hasUnsavedChanges());

    // Scrolled to the end, the last rows are made as they were loaded; nothing counts as changed.
    QScrollArea* scroll = nullptr;
    // Picks out a visible scroll area, since the editor may contain others that are hidden.
    for (QScrollArea* area : writer->findChildren<QScrollArea*>())
        if (area->isVisible())
            scroll = area;
    ASSERT_TRUE(scroll);
    // Making rows can change the content height and with it the scrollbar maximum, so one jump may
    // fall short. The jump is repeated until the last row exists, at most 20 times so that a
    // failure cannot hang the test.
    for (int i = 0; i < 20 && !writer->madeRowsOf(0).last(); ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        test::settle();
    }
    RaRegularRow* last = writer->madeRowsOf(0).last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->hazard->text(), QStringLiteral("위험 300"));
    // The last line has index 299, and 299 % 3 = 2, so frequency 3 times severity 1 gives 3.
    EXPECT_EQ(last->total->text(), QStringLiteral("3"));
    EXPECT_FALSE(writer->hasUnsavedChanges());

    // A change in the last row and the first row removed: every other line is saved as loaded.
    last->hazard->setText(QStringLiteral("바뀐 위험"));
    writer->removeRow(writer->madeRowsOf(0).first());
    EXPECT_EQ(tabLabels(writer), QStringList({"골조 (299)"}));
    saveAndWait(*tab);
    const QList<RaRegularItem> stored = RiskAssessmentService::listRegularItems(regular.id);
    ASSERT_EQ(stored.size(), 299);
    EXPECT_EQ(stored.first().hazard, QStringLiteral("위험 2"));
    EXPECT_EQ(stored.last().hazard, QStringLiteral("바뀐 위험"));
    // With the first line removed, stored position 149 holds the line built at index 150, whose
    // texts end in 151. It lies in the middle, far from both ends that were shown, and 150 % 3 = 0
    // gives frequency 1 and severity 3.
    EXPECT_EQ(stored.at(149).subWork, QStringLiteral("작업 151"));
    EXPECT_EQ(stored.at(149).measure, QStringLiteral("대책 151"));
    EXPECT_EQ(stored.at(149).owner, QStringLiteral("김반장"));
    EXPECT_EQ(stored.at(149).frequency, 1 + 150 % 3);
    EXPECT_EQ(stored.at(149).severity, 3 - 150 % 3);
    EXPECT_EQ(stored.at(149).repWork, QStringLiteral("골조"));
    EXPECT_EQ(stored.at(149).accidentType, std::nullopt);
}

// A save writes the header first and then the lines, so it can fail halfway. The editor must
// remember the header's id, or a second try would create another assessment.
TEST_F(RaRegularScreens, ARetryAfterAFailedSaveUpdatesTheHeaderTheFirstTryCreated)
{
    auto tab = openTab();
    RaRegularWrite* writer = openEditor(*tab);
    fill(writer->addRow(0), {}, QStringLiteral("감전"), {});
    // Only the POST for the lines is refused; the header request goes through, which is why docId
    // is set after the failure.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_regular_items", "POST"); });
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer).startsWith(QStringLiteral("저장 실패: ")); }));
    EXPECT_TRUE(tab->isEditing()) << "the editor stays with its rows";
    EXPECT_EQ(writer->rowsOf(0).size(), 1);
    ASSERT_TRUE(writer->docId());

    backend.refuseWhen({});
    // Changing the year between the tries proves that the second save updates the existing header
    // and does not merely reuse it.
    writer->yearField()->setText(QStringLiteral("2027"));
    saveAndWait(*tab);
    const QList<RaRegular> stored = RiskAssessmentService::listRegular(site.id);
    ASSERT_EQ(stored.size(), 1) << "one header, not two";
    EXPECT_EQ(stored.first().year, 2027);
    EXPECT_EQ(RiskAssessmentService::listRegularItems(stored.first().id).size(), 1);
}

// Covers the period text and the file names on their own first, then exports a real PDF from the
// list row and looks for the period in it.
TEST_F(RaRegularScreens, OutputsCarryTheConstructionPeriodAndTheirOwnNames)
{
    struct Case {
        std::optional<QDate> start, end;
        const char* period;
    };
    // A missing start or end leaves its side of the tilde empty, and only when both are missing is
    // the whole text empty.
    for (const Case& c : {Case{{}, {}, ""}, Case{QDate(2025, 1, 5), {}, "2025-01-05 ~ "},
                          Case{{}, QDate(2025, 12, 31), " ~ 2025-12-31"},
                          Case{QDate(2025, 1, 5), QDate(2025, 12, 31), "2025-01-05 ~ 2025-12-31"}}) {
        Site s;
        s.constructionStart = c.start;
        s.constructionEnd = c.end;
        EXPECT_EQ(RaKit::constructionPeriod(s), QString::fromUtf8(c.period));
    }
    // The assessment date wins over the year, even when they disagree: 2025-03-07 with year 2024
    // is named by month and day. With neither, the name keeps its leading space.
    RaRegular dated;
    dated.assessedAt = QDate(2025, 3, 7);
    dated.year = 2024;
    RaRegular yearOnly;
    yearOnly.year = 2025;
    EXPECT_EQ(RaRegularPdf::fileName(dated), QStringLiteral("3월 7일 위험성평가표(정기).pdf"));
    EXPECT_EQ(RaRegularPdf::fileName(yearOnly), QStringLiteral("2025년 위험성평가표(정기).pdf"));
    EXPECT_EQ(RaRegularPdf::fileName(RaRegular{}), QStringLiteral(" 위험성평가표(정기).pdf"));

    // Saving with the existing id gives the fixture's own site a construction period, so the
    // export below has one to print.
    test::saveSite({.name = site.name,
                    .id = site.id,
                    .constructionStart = std::optional(QDate(2026, 1, 5)),
                    .constructionEnd = std::optional(QDate(2026, 12, 31))});
    const QString id = insertRow(
        "ra_regular", {{"site_id", site.id}, {"site_name", site.name}, {"year", 2026}, {"assessed_at", "2026-03-07"}});
    insertRow("ra_regular_items", {{"regular_id", id}, {"hazard", "떨어짐"}});
    auto tab = openTab();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    // The folder and the dialog answer are set before the click, as the export asks for both while
    // it runs.
    system->folderToChoose = files.path();
    test::answerNextDialog("pdfButton");
    tab->rows().first()->outputButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).startsWith(QStringLiteral("저장됨: ")); }));
    const QString saved = files.file(QStringLiteral("3월 7일 위험성평가표(정기).pdf"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(test::pdfText(saved).contains(QStringLiteral("2026-01-05 ~ 2026-12-31")));
}

// Cancelling must leave the assessment alone; confirming must remove it from the list and its
// document from the archive.
TEST_F(RaRegularScreens, DeletingAsksThenLeavesTheListAndTheArchive)
{
    auto tab = openTab();
    RaRegularWrite* writer = openEditor(*tab);
    // Uses the first row if the new assessment already has one and adds a row otherwise, so the
    // test does not depend on how many rows an empty start offers.
    fill(writer->rowsOf(0).isEmpty() ? writer->addRow(0) : writer->rowsOf(0).first(), {}, QStringLiteral("감전"), {});
    saveAndWait(*tab);
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    ASSERT_TRUE(test::archivesFiled());
    ASSERT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1);

    test::answerNextDialog("cancelButton");
    tab->rows().first()->deleteButton()->click();
    EXPECT_EQ(RiskAssessmentService::listRegular(site.id).size(), 1);
    test::answerNextDialog("actionButton");
    tab->rows().first()->deleteButton()->click();
    // The wait also requires the count label to exist, because the next check dereferences it.
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().isEmpty() && tab->countLabel(); }));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("0건"));
    // Removal from the archive is waited for like filing was, since the list can be empty before
    // the archive has caught up.
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty());
}

// Adds helpers for the work type tab on top of the same backend, clock and site.
struct RaWorkTypeScreens : RaRegularScreens {
    std::unique_ptr<RaWorkTypeTab> openTypes()
    {
        auto tab = std::make_unique<RaWorkTypeTab>();
        tab->resize(900, 600);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    static QStringList names(const RaWorkTypeTab& tab)
    {
        QStringList out;
        for (const RaWorkType& type : tab.workTypes())
            out << type.name;
        return out;
    }
};

// Names are compared after trimming but otherwise exactly, so a different case or an inner space
// makes a new work type.
TEST_F(RaWorkTypeScreens, NamesAreTrimmedAndRefusedOnlyWhenExactlyListed)
{
    auto tab = openTypes();
    EXPECT_EQ(tab->messageText(), QStringLiteral("등록된 공종이 없습니다."));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("등록된 공종 0개"));

    tab->nameField()->setText(QStringLiteral("   "));
    tab->addButton()->click();
    EXPECT_TRUE(RiskAssessmentService::listWorkTypes(site.id).isEmpty());
    // A name of spaces only is ignored silently: nothing is stored and no toast appears.
    EXPECT_FALSE(Toast::current(tab->window()));

    // Adds a name with the Return key, where the other attempts use the button, so both ways in
    // are covered. The wait is on the total number of listed types, so calls must pass a growing
    // count.
    const auto add = [&](const QString& name, int expected) {
        tab->nameField()->setText(name);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(tab->nameField(), &enter);
        EXPECT_TRUE(test::waitUntil([&] { return tab->workTypes().size() == expected; })) << name.toStdString();
    };
    add(QStringLiteral("가설"), 1);
    EXPECT_TRUE(tab->nameField()->text().isEmpty());
    tab->nameField()->setText(QStringLiteral(" 가설 "));
    tab->addButton()->click();
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("이미 등록된 공종입니다."));
    // A refused duplicate leaves the typed text in the field, spaces included, while a successful
    // add clears it.
    EXPECT_EQ(tab->nameField()->text(), QStringLiteral(" 가설 "));
    add(QStringLiteral("가 설"), 2);
    add(QStringLiteral("Ab"), 3);
    add(QStringLiteral("ab"), 4);
    // The list is sorted by name and not by time of entry: 가설 was added first but comes last.
    // Capitals precede small letters, and a space precedes a syllable.
    EXPECT_EQ(names(*tab), QStringList({"Ab", "ab", "가 설", "가설"}));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("등록된 공종 4개"));
    test::saveShot(tab.get(), "ra_work_type_tab.png");

    // The handler is registered before the click that opens the dialog. It checks that the
    // question names the type being deleted, then confirms; the first delete button belongs to the
    // first listed name, Ab.
    test::onNextDialog<QDialog>([](QDialog* dialog) {
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        bool asked = false;
        for (QLabel* label : labels)
            asked = asked || label->text() == QStringLiteral("\"Ab\" 공종을 삭제할까요?");
        EXPECT_TRUE(asked);
        dialog->findChild<QPushButton*>("actionButton")->click();
    });
    tab->deleteButtons().first()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->workTypes().size() == 3; }));
    EXPECT_EQ(names(*tab), QStringList({"ab", "가 설", "가설"}));
}

// Covers a refused add, a refused load and a user with no site to work on.
TEST_F(RaWorkTypeScreens, FailuresSayWhatFailedAndWithoutASiteOnlyTheHint)
{
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_work_types", "POST"); });
    auto tab = openTypes();
    tab->nameField()->setText(QStringLiteral("굴착·발파"));
    tab->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).startsWith(QStringLiteral("등록 실패: ")); }));
    EXPECT_EQ(tab->nameField()->text(), QStringLiteral("굴착·발파")) << "the name stays for another try";

    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_work_types", "GET"); });
    auto failing = openTypes();
    // No extra wait is needed here, since openTypes returns after loading has ended and the toast
    // is already up.
    EXPECT_TRUE(toastText(failing.get()).startsWith(QStringLiteral("현장 목록을 불러오지 못했습니다: ")));
    // The refusal is lifted before the next user opens the tab, so that the hint checked there
    // comes from having no site and not from a failed request.
    backend.refuseWhen({});

    backend.signInAsNewUser("nosite@veltaro.test", QStringLiteral("현장관리자"), "site_manager");
    auto empty = openTypes();
    EXPECT_EQ(empty->messageText(), QStringLiteral("먼저 현장을 등록하세요."));
}

} // namespace
} // namespace veltaro
