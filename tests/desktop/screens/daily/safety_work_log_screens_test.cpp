/*
 * Drives the work log list and detail screens against a sample backend whose clock is fixed,
 * checking both what the widgets show and what the services have stored. Each test first writes
 * its logs through the service, then opens a screen and waits for its load to end. Screen actions
 * finish later, so tests poll for a visible result such as a toast, an emptied selection or a
 * signal before reading the services. Where an action asks for confirmation, the answer is queued
 * before the action starts.
 */
#include <gtest/gtest.h>

#include "desktop/screens/daily/safety_work_log_detail_screen.h"
#include "desktop/screens/daily/safety_work_log_list_screen.h"
#include "desktop/widgets/daily/auto_mode_pill.h"
#include "services/daily/safety_work_log_service.h"
#include "services/sites/site_auto_log_service.h"
#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "widgets/switch_box.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace veltaro {
namespace {

// The expected months, the month-stepping test and the copied log's date all follow from this day,
// so moving it means reworking them.
const QDate kLogScreensToday(2025, 3, 20);

// Counts stay text and blank pairs are kept as rows, which the detail test needs to show that
// empty entries are hidden.
QJsonArray workers(const QList<QPair<QString, QString>>& rows)
{
    QJsonArray out;
    for (const auto& [job, count] : rows)
        out.append(QJsonObject{{"job", job}, {"count", count}});
    return out;
}

struct WorkLogScreens : ::testing::Test {
    test::SampleSites sample{QDateTime(kLogScreensToday, QTime(10, 0))};
    // Must stay declared after sample: members are initialised in declaration order, and this
    // initialiser calls sample.addSite.
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // Goes straight to the service, so call it before opening a screen that should load the log.
    SafetyWorkLog addLog(const QDate& day, const QJsonObject& content = {})
    {
        return SafetyWorkLogService::create(content, day, site.id);
    }

    static std::unique_ptr<SafetyWorkLogListScreen> openList()
    {
        auto list = std::make_unique<SafetyWorkLogListScreen>();
        list->resize(1200, 800);
        list->show();
        // EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
        // void; after a timeout the test carries on with a screen that is still loading.
        EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
        return list;
    }

    static std::unique_ptr<SafetyWorkLogDetailScreen> openDetail(const QString& id)
    {
        auto detail = std::make_unique<SafetyWorkLogDetailScreen>(id);
        detail->resize(1200, 900);
        detail->show();
        EXPECT_TRUE(test::waitUntil([&] { return !detail->isLoading(); }));
        return detail;
    }

    // Looks the toast up by the page's window and gives an empty string when there is none, so it
    // can be polled before a toast appears.
    static QString toastText(QWidget* page)
    {
        Toast* toast = Toast::current(page->window());
        return toast ? toast->text() : QString();
    }

    static QStringList idsOf(const QList<SafetyWorkLog>& logs)
    {
        QStringList ids;
        for (const SafetyWorkLog& log : logs)
            ids << log.id;
        return ids;
    }

    static QStringList labelTexts(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }
};

TEST_F(WorkLogScreens, WithoutASiteTheListShowsTheMonthWithADisabledPill)
{
    // Comes after the fixture has added its site and before the list opens, so the list loads as
    // this new user.
    sample.backend.signInAsNewUser("mgr@site", QStringLiteral("김현장"), "site_manager");
    auto list = openList();
    EXPECT_FALSE(list->findChild<QComboBox*>());
    ASSERT_TRUE(list->autoModePill());
    EXPECT_FALSE(list->autoModePill()->switchBox()->isEnabled());
    EXPECT_FALSE(list->autoModePill()->isOn());
    EXPECT_EQ(list->messageText(), QStringLiteral("2025년 3월에 작성한 안전업무일지가 없습니다."));
}

TEST_F(WorkLogScreens, MonthsAndSearchFilterTheLoadedLogs)
{
    const SafetyWorkLog march =
        addLog(QDate(2025, 3, 7), {{"weather", "맑음"}, {"workers", workers({{"Rebar 철근", "3"}})}});
    const SafetyWorkLog marchToo = addLog(QDate(2025, 3, 2), {{"opinions", "없음"}});
    const SafetyWorkLog december = addLog(QDate(2024, 12, 30), {{"weather", "눈"}});
    auto list = openList();
    EXPECT_EQ(idsOf(list->shown()), (QStringList{march.id, marchToo.id}));
    EXPECT_EQ(SafetyWorkLogListScreen::subtitle(march), QStringLiteral("맑음   ·   2025.03.07"));
    // Without a weather entry the subtitle is the date alone, with no leading separator.
    EXPECT_EQ(SafetyWorkLogListScreen::subtitle(marchToo), QStringLiteral("2025.03.02"));

    list->setSearch(QStringLiteral("   "));
    EXPECT_EQ(list->shown().size(), 2) << "spaces filter nothing";
    list->setSearch(QStringLiteral("REBAR"));
    EXPECT_EQ(idsOf(list->shown()), QStringList{march.id}) << "a trade inside the workers, either case";
    list->setSearch(QStringLiteral("2025.03.02"));
    EXPECT_EQ(idsOf(list->shown()), QStringList{marchToo.id});

    // The date typed above would still filter out December's log, so the search is cleared before
    // changing month. Three steps back from March 2025 pass February and January and cross into
    // 2024; shownMonth is the first day of the month.
    list->setSearch({});
    list->prevMonth();
    list->prevMonth();
    list->prevMonth();
    EXPECT_EQ(list->shownMonth(), QDate(2024, 12, 1));
    EXPECT_EQ(idsOf(list->shown()), QStringList{december.id});
}

TEST_F(WorkLogScreens, HiddenTicksAreCountedAndDeletedWithTheirArchiveEntries)
{
    const SafetyWorkLog first = addLog(QDate(2025, 3, 7), {{"opinions", "가"}});
    const SafetyWorkLog second = addLog(QDate(2025, 3, 8), {{"opinions", "나"}});
    const SafetyWorkLog kept = addLog(QDate(2025, 3, 9), {{"opinions", "다"}});
    auto list = openList();
    list->setTicked(first.id, true);
    // Hides the first log after it was ticked; only the second one matches.
    list->setSearch(QStringLiteral("나"));
    list->setTicked(second.id, true);
    EXPECT_EQ(list->tickedIds().size(), 2) << "the hidden tick counts";

    test::answerNextDialog("actionButton");
    list->deleteTicked();
    ASSERT_TRUE(test::waitUntil([&] { return list->tickedIds().isEmpty(); }));
    EXPECT_EQ(idsOf(SafetyWorkLogService::getAll(site.id)), QStringList{kept.id});

    // The kept log does not contain the search text, so with the filter left on the wait below
    // could never succeed.
    list->setSearch({});
    // The list is read again after the delete; until then it still holds the deleted logs.
    ASSERT_TRUE(test::waitUntil([&] { return idsOf(list->shown()) == QStringList{kept.id}; }));
    list->tickAll(true);
    EXPECT_EQ(list->tickedIds(), QStringList{kept.id}) << "전체선택 ticks exactly the shown logs";
}

TEST_F(WorkLogScreens, ACopyOfAnEarlierMonthLandsInTodaysMonthWithItsWholeContent)
{
    const QJsonObject content{{"weather", "비"}, {"is_auto", true}, {"staff_count", "4"}};
    const SafetyWorkLog log = addLog(QDate(2025, 1, 15), content);
    auto list = openList();
    // January's log is outside the month shown, so the single log that appears later can only be
    // the copy.
    EXPECT_TRUE(list->shown().isEmpty());
    list->copy(log);
    // The list may be read again before the copy's toast shows.
    ASSERT_TRUE(test::waitUntil([&] { return list->shown().size() == 1 && !toastText(list.get()).isEmpty(); }))
        << toastText(list.get()).toStdString();
    EXPECT_EQ(toastText(list.get()), QStringLiteral("복사했습니다."));
    const SafetyWorkLog copy = list->shown().first();
    EXPECT_EQ(copy.logDate, kLogScreensToday);
    EXPECT_EQ(copy.content, content);
    EXPECT_FALSE(copy.attendanceAutoAt);
}

TEST_F(WorkLogScreens, ThePillStoresTheModeAndKeepsItWhenTheWriteIsRefused)
{
    addLog(QDate(2025, 3, 7), {{"weather", "맑음"}});
    auto list = openList();
    AutoModePill* pill = list->autoModePill();
    ASSERT_TRUE(pill && pill->switchBox()->isEnabled());
    test::settle(); // the stored mode has been read

    pill->switchBox()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pill->isOn(); }));
    EXPECT_TRUE(SiteAutoLogService::get(site.id, QStringLiteral("안전업무일지")));
    EXPECT_TRUE(pill->switchBox()->isChecked());
    test::saveShot(list.get(), QStringLiteral("worklog-list-pill-on"));

    // Refuses only the POST, so the stored mode can still be read at the end. It is installed
    // after the first click has stored "on", which makes the second click a refused attempt to
    // switch off.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "site_auto_log", "POST"); });
    bool settled = false;
    // The pill reads as on both before and after the refused write, so polling isOn would prove
    // nothing; the signal marks the end of the attempt. It is connected before the click so that
    // it cannot be missed.
    QObject::connect(pill, &AutoModePill::settled, pill, [&settled] { settled = true; });
    pill->switchBox()->click();
    ASSERT_TRUE(test::waitUntil([&] { return settled; }));
    EXPECT_TRUE(pill->isOn());
    // A click flips the switch box by itself, so it is checked apart from the pill's mode to show
    // that it was put back.
    EXPECT_TRUE(pill->switchBox()->isChecked());
    EXPECT_TRUE(SiteAutoLogService::get(site.id, QStringLiteral("안전업무일지")));
}

TEST_F(WorkLogScreens, TheDetailViewHidesEmptyEntriesAndShowsChecksOnOneLine)
{
    const SafetyWorkLog log =
        addLog(QDate(2025, 3, 7),
               {{"workers", workers({{"", ""}, {"철근", "3"}})},
                {"equipment", QJsonArray{QJsonObject{{"name", ""}, {"count", ""}}}},
                {"must_checks", QJsonArray{QJsonObject{{"item", "분전반"}, {"result", "이상없음"}}, "보호구: 양호"}},
                {"special_notes", ""}});
    auto detail = openDetail(log.id);
    ASSERT_TRUE(detail->log());
    const QStringList texts = labelTexts(detail.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("안전업무일지  2025.03.07")));
    EXPECT_TRUE(texts.contains(QStringLiteral("· 철근  3명")));
    // This is what the blank worker row would look like if it were not dropped: the bullet, the
    // gap and the unit with no trade or number.
    EXPECT_FALSE(texts.contains(QStringLiteral("·   명")));
    EXPECT_TRUE(texts.contains(QStringLiteral("· 분전반:이상없음")));
    EXPECT_TRUE(texts.contains(QStringLiteral("· 보호구:양호")));
    EXPECT_TRUE(texts.contains(QStringLiteral("해당 없음")));
    // An entry holding only the unit and one holding only a space both count as empty, and a list
    // left with nothing becomes a single dash.
    EXPECT_EQ(SafetyWorkLogDetailScreen::listEntries({QStringLiteral("  명"), QStringLiteral(" ")}), QStringList{"-"});
    test::saveShot(detail.get(), QStringLiteral("worklog-detail"));
}

TEST_F(WorkLogScreens, TheDetailViewOfAMissingOrDeletedLogSaysSo)
{
    const SafetyWorkLog gone = addLog(QDate(2025, 3, 7));
    SafetyWorkLogService::softDelete(gone.id);
    // Covers a log that was soft-deleted and an id that was never created; both must finish
    // loading and give the same message with a button back to the list.
    for (const QString& id : {gone.id, QStringLiteral("00000000-0000-4000-8000-000000000000")}) {
        auto detail = openDetail(id);
        EXPECT_TRUE(labelTexts(detail.get()).contains(QStringLiteral("삭제되었거나 없는 일지예요")));
        bool found = false;
        for (QPushButton* b : detail->findChildren<QPushButton*>())
            found = found || b->text() == QStringLiteral("목록으로");
        EXPECT_TRUE(found);
    }
}

TEST_F(WorkLogScreens, DeletingFromTheDetailViewRemovesTheLog)
{
    const SafetyWorkLog log = addLog(QDate(2025, 3, 7));
    auto detail = openDetail(log.id);
    test::answerNextDialog("actionButton");
    detail->deleteLog();
    // The toast signals that the delete has finished, so the service is read only after it.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(detail.get()) == QStringLiteral("삭제되었습니다"); }));
    EXPECT_FALSE(SafetyWorkLogService::getById(log.id));
}

} // namespace
} // namespace veltaro
