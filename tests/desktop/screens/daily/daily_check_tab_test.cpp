/*
 * Drives the list of daily checks for one site: filtering by month and search, opening the editor
 * in place of the list, copying, deleting and switching the automatic mode. The tests put their
 * rows in through the services, open the tab afterwards, and compare what it shows with what is
 * stored. Loading and saving finish later than the call that starts them, so the tests wait for a
 * visible result before they look at the data. The sample's clock is fixed, and the month shown
 * first and the date of a copy follow from it.
 */
#include <gtest/gtest.h>

#include "desktop/screens/daily/daily_check_tab.h"
#include "desktop/screens/daily/daily_check_write.h"
#include "desktop/widgets/daily/auto_mode_pill.h"
#include "models/sites/site.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/daily/daily_check_service.h"
#include "services/sites/site_auto_log_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/switch_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;
// Month titles, the month filter and the date of a copy are expected relative to this day, so
// moving it means revising the dates in the tests too.
const QDate kToday(2025, 3, 20);

// The order of the members matters: site is initialised by a call on sample, which therefore has
// to be declared first.
struct DailyCheckTabs : ::testing::Test {
    test::SampleSites sample{QDateTime(kToday, QTime(10, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // Writes through the service and not through the tab, so it has to run before openList() for
    // the first load to include the row. A nullopt day stores an undated check.
    DailyCheckLog addCheck(std::optional<QDate> day, const QString& weather = {}, const QString& remarks = {})
    {
        return DailyCheckService::createLog(
            {.siteId = site.id, .siteName = site.name, .checkDate = day, .weather = weather, .remarks = remarks});
    }

    // Returns after the first load has ended. A timeout is recorded with EXPECT_TRUE because the
    // ASSERT macros need a function that returns void.
    static std::unique_ptr<DailyCheckTab> openList()
    {
        auto list = std::make_unique<DailyCheckTab>();
        list->resize(1200, 800);
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
        return list;
    }

    // Keeps the order of the logs, so comparing ids checks the sorting as well as the filtering.
    static QStringList idsOf(const QList<DailyCheckLog>& logs)
    {
        QStringList ids;
        for (const DailyCheckLog& log : logs)
            ids << log.id;
        return ids;
    }
};

TEST_F(DailyCheckTabs, WithoutASiteTheListShowsTheMonthWithADisabledPill)
{
    // The fixture has already added a site for the sample's user; signing in as a new user is what
    // leaves the tab without one.
    sample.backend.signInAsNewUser("mgr@site", QStringLiteral("김현장"), "site_manager");
    auto list = openList();
    EXPECT_FALSE(list->findChild<QComboBox*>());
    ASSERT_TRUE(list->autoModePill());
    EXPECT_FALSE(list->autoModePill()->switchBox()->isEnabled());
    EXPECT_EQ(list->messageText(), QStringLiteral("2025년 3월에 작성한 일일안전 및 순회점검일지가 없습니다."));
}

TEST_F(DailyCheckTabs, MonthsAndSearchFilterTheLoadedChecks)
{
    // The same word stands in the weather of this check and in the remarks of the next one, so one
    // search for it has to cover both fields.
    const DailyCheckLog sunny = addCheck(QDate(2025, 3, 7), QStringLiteral("맑음"));
    const DailyCheckLog noted = addCheck(QDate(2025, 3, 2), {}, QStringLiteral("오후 맑음, Dust 주의"));
    addCheck(std::nullopt, QStringLiteral("맑음"));
    const DailyCheckLog february = addCheck(QDate(2025, 2, 27), QStringLiteral("비"));
    auto list = openList();
    EXPECT_EQ(idsOf(list->shown()), (QStringList{sunny.id, noted.id})) << "an undated check is in no month";
    // The subtitle joins weather and date. Without weather the separator goes too, while a missing
    // date is shown as a dash.
    EXPECT_EQ(DailyCheckTab::subtitle(sunny), QStringLiteral("맑음   ·   2025.03.07"));
    EXPECT_EQ(DailyCheckTab::subtitle(noted), QStringLiteral("2025.03.02"));
    EXPECT_EQ(DailyCheckTab::subtitle({.weather = "맑음"}), QStringLiteral("맑음   ·   -"));

    // Dates are matched in the dotted form that is shown, so 2025.03 finds both March checks and
    // 2025-03 finds none. Case is ignored, and a search made of blanks counts as no search.
    const QList<std::pair<QString, QStringList>> searches{{"2025.03", {sunny.id, noted.id}},
                                                          {"2025-03", {}},
                                                          {"맑음", {sunny.id, noted.id}},
                                                          {"dUST", {noted.id}},
                                                          {"  ", {sunny.id, noted.id}}};
    for (const auto& [search, expected] : searches) {
        list->setSearch(search);
        EXPECT_EQ(idsOf(list->shown()), expected) << search.toStdString();
    }
    // A search without hits gives the same message as a month without checks.
    list->setSearch(QStringLiteral("없는 말"));
    EXPECT_EQ(list->messageText(), QStringLiteral("2025년 3월에 작성한 일일안전 및 순회점검일지가 없습니다."));

    // The search goes first, since the ticked row and the February row both have to be shown
    // without a filter.
    list->setSearch({});
    list->setTicked(sunny.id, true);
    list->prevMonth();
    EXPECT_TRUE(list->tickedIds().isEmpty()) << "a month step clears the ticks";
    EXPECT_EQ(idsOf(list->shown()), QStringList{february.id});
}

TEST_F(DailyCheckTabs, NewAndEditOpenTheEditorInPlaceOfTheListAndClosingReloadsIt)
{
    const DailyCheckLog stored = addCheck(QDate(2025, 3, 7), QStringLiteral("맑음"));
    auto list = openList();
    test::settle();
    QPushButton* newButton = nullptr;
    // A button with this text may exist without being visible, so the visible one is looked for.
    for (QPushButton* b : list->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("새 점검일지") && b->isVisibleTo(list.get()))
            newButton = b;
    ASSERT_TRUE(newButton);
    newButton->click();
    auto* created = qobject_cast<DailyCheckWrite*>(list->editor());
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isNew());
    EXPECT_EQ(created->site().id, site.id);
    ASSERT_TRUE(test::waitUntil([&] { return !created->isPreparing(); }));
    created->backButton()->click();
    // Closing the editor starts a new load; the edit button is looked up only after it, when the
    // rows are in place again.
    ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing() && !list->isLoading(); }));

    // One check is stored and the new one was left unsaved, so the first button with this name
    // belongs to the stored check.
    auto* edit = qobject_cast<QAbstractButton*>(list->findChild<QWidget*>(QStringLiteral("rowEdit")));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isVisibleTo(list.get()));
    edit->click();
    auto* editor = qobject_cast<DailyCheckWrite*>(list->editor());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isNew());
    EXPECT_EQ(editor->checkDate(), QDate(2025, 3, 7));
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    editor->weatherField()->setText(QStringLiteral("흐림"));
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing(); }));
    EXPECT_EQ(toastText(list.get()), QStringLiteral("저장 완료"));
    ASSERT_TRUE(test::waitUntil([&] {
        return list->shown().size() == 1 && list->shown()[0].weather == QStringLiteral("흐림");
    })) << "the closed editor's list is read again";
    EXPECT_EQ(list->shown()[0].id, stored.id);
}

TEST_F(DailyCheckTabs, ACopyOfLastWeeksCheckIsTodaysWithTheSameLinesAndNoArchiveEntry)
{
    DailyCheckLog source = addCheck(QDate(2025, 3, 13), QStringLiteral("흐림"), QStringLiteral("특이사항 없음"));
    // This changes the stored row alone. The local struct is what gets passed to copy(), so the
    // two lines after it bring it into step.
    DailyCheckService::updateLog(source.id, {{"tbm_log_id", "t1"}, {"seal_safety", "c2VhbA=="}});
    source.tbmLogId = "t1";
    source.sealSafety = "c2VhbA==";
    DailyCheckService::replaceItems(source.id,
                                    {{.category = "TBM 반영", .label = "추락 — 난간", .result = "양호"},
                                     {.category = "추가 점검", .label = "정리정돈", .result = "불량", .note = "자재"}});
    auto list = openList();
    list->copy(source);
    // The list may be read again before the copy's toast shows.
    ASSERT_TRUE(test::waitUntil([&] { return list->shown().size() == 2 && !toastText(list.get()).isEmpty(); }))
        << toastText(list.get()).toStdString();
    EXPECT_EQ(toastText(list.get()), QStringLiteral("복사했습니다."));

    // The newest day comes first, so the copy dated 20 March stands before its source of 13 March.
    const DailyCheckLog copy = list->shown().first();
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.checkDate, kToday);
    // The copy drops the link to the source's TBM log but keeps the seal, unlike the editor's own
    // copy button, which clears the seals.
    EXPECT_FALSE(copy.tbmLogId);
    EXPECT_EQ(copy.sealSafety, "c2VhbA==");
    EXPECT_EQ(copy.remarks, source.remarks);
    QList<DailyCheckItem> lines = DailyCheckService::listItems(copy.id);
    QList<DailyCheckItem> original = DailyCheckService::listItems(source.id);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].category, original[i].category);
        EXPECT_EQ(lines[i].label, original[i].label);
        EXPECT_EQ(lines[i].result, original[i].result);
        EXPECT_EQ(lines[i].note, original[i].note);
    }
    // An empty table proves something only when no filing is still under way, so this has to hold
    // before the rows are read.
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(test::tableRows("document_archive").isEmpty());
}

TEST_F(DailyCheckTabs, DeletingARowRemovesItsArchiveEntry)
{
    const DailyCheckLog log = addCheck(QDate(2025, 3, 7));
    // addCheck() goes past the editor, whose save files the archive entry, so the entry is made by
    // hand. The sourceDocId ties it to the check.
    ASSERT_TRUE(DocumentArchiveService::upsert({.docType = DailyCheck::docType,
                                                .siteId = site.id,
                                                .siteName = site.name,
                                                .sourceDocId = log.id,
                                                .title = DailyCheck::docType,
                                                .workDate = QDate(2025, 3, 7)},
                                               test::samplePdf(1)));
    auto list = openList();
    // The answer has to be arranged before deleteOne(), which brings up the dialog.
    test::answerNextDialog("actionButton");
    list->deleteOne(log);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()) == QStringLiteral("삭제되었습니다"); }));
    EXPECT_TRUE(DailyCheckService::listLogs(site.id).isEmpty());
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(test::tableRows("document_archive").isEmpty());
}

TEST_F(DailyCheckTabs, ThePillStoresTheCheckMode)
{
    addCheck(QDate(2025, 3, 7), QStringLiteral("맑음"));
    auto list = openList();
    AutoModePill* pill = list->autoModePill();
    ASSERT_TRUE(pill && pill->switchBox()->isEnabled());
    test::settle();
    pill->switchBox()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pill->isOn(); }));
    // The mode is stored by site and document type: switching on this type leaves the other type
    // of the same site off.
    EXPECT_TRUE(SiteAutoLogService::get(site.id, QStringLiteral("일일안전·순회점검")));
    EXPECT_FALSE(SiteAutoLogService::get(site.id, QStringLiteral("안전업무일지")));
    test::saveShot(list.get(), QStringLiteral("dailycheck-list-pill-on"));
}

} // namespace
} // namespace veltaro
