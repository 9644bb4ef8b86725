/*
 * Each runIfDue test stores TBM logs or work logs, runs the fill for some sites, and compares the
 * returned mode and count with the log then stored for the day. The day's TBM logs are the first
 * source, another day's work log the fallback. The fixture clock starts at 17:00, when the fill
 * falls due, so tests that pin no time are due at once. The last test calls mergeAttendance
 * directly and needs no project.
 */
#include "services/daily/safety_work_log_auto_attendance.h"

#include "services/daily/safety_work_log_pdf.h"
#include "support/archived_pdf.h"
#include "support/pinned_clock.h"
#include "work_log_fixture.h"

#include <QDateTime>
#include <QRegularExpression>

namespace veltaro {
namespace {

using test::WorkLogFixture;
using Mode = AutoAttendanceMode;

// Builds a list as the log content stores it, counts as text: pairs("job", {{"철근", "2"}}) gives
// [{"job": "철근", "count": "2"}].
QJsonArray pairs(const QString& nameKey, const QList<QPair<QString, QString>>& rows)
{
    QJsonArray out;
    for (const auto& [name, count] : rows)
        out.append(QJsonObject{{nameKey, name}, {"count", count}});
    return out;
}

struct AutoAttendance : WorkLogFixture {
    AutoAttendanceOutcome run(const QStringList& sites) { return SafetyWorkLogAutoAttendance().runIfDue(sites); }
    AutoAttendanceOutcome run() { return run({site.id}); }
    std::optional<SafetyWorkLog> todays(const QString& siteId)
    {
        return SafetyWorkLogService::getByDate(siteId, today());
    }
};

TEST_F(AutoAttendance, WaitsForFiveInTheAfternoon)
{
    // The TBM log is stored before the refusal is set, because the predicate counts and refuses
    // whatever request follows. A count of 0 shows that an early run asks the server nothing.
    test::pinClock(QDateTime(today(), QTime(16, 59, 59)));
    addTbm(today(), {{"철근", "갑"}});
    int sent = 0;
    sample.backend.refuseWhen([&sent](const HttpRequest&) {
        ++sent;
        return true;
    });
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::none, 0}));
    EXPECT_EQ(sent, 0);

    sample.backend.refuseWhen({});
    test::pinClock(QDateTime(today(), QTime(17, 0)));
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::tbm, 1}));
    EXPECT_EQ(run({}), (AutoAttendanceOutcome{Mode::none, 0}));
}

TEST_F(AutoAttendance, WritesTodaysNewLogFromTheDaysTbmLogs)
{
    // Attendees are counted by work type, so 철근 gets "2". The type 장비 marks equipment, whose name
    // loses its unit number: 굴착기 1호 counts as 굴착기.
    addTbm(today(), {{"철근", "갑"}, {"철근", "을"}, {"장비", "굴착기 1호"}});
    addTbm(today(), {{"형틀", "병"}});
    addTbm(today());
    addTbm(today().addDays(-1), {{"도장", "어제"}});

    // The 3 counts today's TBM logs, including the one without attendees but not yesterday's.
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::tbm, 3}));
    const std::optional<SafetyWorkLog> log = todays(site.id);
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->attendanceAutoAt);
    EXPECT_EQ(log->content, (QJsonObject{{"workers", pairs("job", {{"철근", "2"}, {"형틀", "1"}})},
                                         {"equipment", pairs("name", {{"굴착기", "1"}})},
                                         {"site_name", "한빛 신축공사"},
                                         {"weather", "흐림"}}));
}

TEST_F(AutoAttendance, MergesIntoTodaysLogOnceAndKeepsItsOtherKeys)
{
    addLog(today(), {{"weather", ""},
                     {"staff_count", "7"},
                     {"site_name", "옛 이름"},
                     {"workers", pairs("job", {{"미장", "4"}})},
                     {"opinions", "없음"}});
    addTbm(today()); // a meeting without attendees empties the lists

    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::tbm, 1}));
    const QJsonObject content = todays(site.id)->content;
    EXPECT_EQ(content, (QJsonObject{{"weather", ""},
                                    {"staff_count", "7"},
                                    {"site_name", "옛 이름"},
                                    {"workers", QJsonArray{}},
                                    {"equipment", QJsonArray{}},
                                    {"opinions", "없음"}}));

    // Filling again would now give one 철근, so unchanged content proves that the stamp stops the
    // second run.
    addTbm(today(), {{"철근", "갑"}});
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::none, 0})) << "a stamped log is left alone";
    EXPECT_EQ(todays(site.id)->content, content);
    // Deleted rows would show up here too, so 1 means the merge updated the row in place.
    EXPECT_EQ(storedLogs().size(), 1);
}

// The fill changes what today's log prints, so the archive gets the log as it now is, under
// the title a save gives it.
TEST_F(AutoAttendance, TheFilledLogIsArchivedAgainAsItNowPrints)
{
    // Archived by hand so that the run has an old print to replace; the check on 미장반4 secures that
    // start.
    const SafetyWorkLog saved = addLog(today(), {{"workers", pairs("job", {{"미장반", "4"}})}});
    SafetyWorkLogPdf::archive(saved, site.name);
    const auto printed = [&] {
        return test::archivedPdfText(SafetyWorkLog::docType, saved.id).remove(QRegularExpression("\\s"));
    };
    ASSERT_TRUE(printed().contains("미장반4"));

    addTbm(today(), {{"철근반", "갑"}, {"철근반", "을"}});
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::tbm, 1}));
    EXPECT_TRUE(printed().contains("철근반2"));
    EXPECT_FALSE(printed().contains("미장반"));
    EXPECT_EQ(test::archiveRow(SafetyWorkLog::docType, saved.id).value("title").toString(), "2025-03-07 안전업무일지");

    // A log the fill makes is archived too.
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("두번째 현장"));
    addTbm(today(), {{"형틀반", "병"}}, other.id);
    run({other.id});
    const std::optional<SafetyWorkLog> made = todays(other.id);
    ASSERT_TRUE(made);
    EXPECT_TRUE(
        test::archivedPdfText(SafetyWorkLog::docType, made->id).remove(QRegularExpression("\\s")).contains("형틀반1"));
    EXPECT_EQ(test::archiveRow(SafetyWorkLog::docType, made->id).value("site_name").toString(), "두번째 현장");
}

TEST_F(AutoAttendance, CarriesTheNewestOtherDayOverWithCountsAsText)
{
    addLog(today().addDays(-3), {{"workers", pairs("job", {{"옛날", "9"}})}});
    // The number 5 becomes the text "5". The row without a job and with a null count is carried
    // over as empty texts, not dropped.
    addLog(today().addDays(-1),
           {{"workers", QJsonArray{QJsonObject{{"job", "철근"}, {"count", 5}}, QJsonObject{{"count", QJsonValue()}}}},
            {"equipment", pairs("name", {{"크레인", "1"}})}});
    const test::SiteRef quiet = test::SampleSites::addSite("조용한 현장");

    EXPECT_EQ(run({site.id, quiet.id}), (AutoAttendanceOutcome{Mode::carriedOver, 0}));
    EXPECT_EQ(todays(site.id)->content, (QJsonObject{{"workers", pairs("job", {{"철근", "5"}, {"", ""}})},
                                                     {"equipment", pairs("name", {{"크레인", "1"}})},
                                                     {"site_name", "한빛 신축공사"},
                                                     {"weather", "흐림"}}));
    EXPECT_FALSE(todays(quiet.id)) << "no TBM log and no other day: nothing written";
}

TEST_F(AutoAttendance, ALaterDayCarriesOverToo)
{
    // The source has no content, so its missing workers list arrives as an empty array.
    addLog(today().addDays(2), {});
    EXPECT_EQ(run(), (AutoAttendanceOutcome{Mode::carriedOver, 0}));
    EXPECT_EQ(todays(site.id)->content.value("workers"), QJsonArray{});
}

TEST_F(AutoAttendance, TbmCountsWinOverCarryOvers)
{
    const test::SiteRef carried = test::SampleSites::addSite("이월 현장");
    addLog(today().addDays(-1), {}, carried.id);
    addTbm(today(), {{"철근", "갑"}});
    addTbm(today(), {{"철근", "을"}});
    // One site with TBM logs makes the whole outcome tbm, although the carried-over site runs
    // first. The 2 counts TBM logs, not sites.
    EXPECT_EQ(run({carried.id, site.id}), (AutoAttendanceOutcome{Mode::tbm, 2}));
    EXPECT_TRUE(todays(carried.id)->attendanceAutoAt);
}

TEST_F(AutoAttendance, AFailedSiteEndsOnlyItsOwnTurn)
{
    const test::SiteRef second = test::SampleSites::addSite("둘째 현장");
    addTbm(today(), {{"철근", "갑"}});
    addTbm(today(), {{"형틀", "을"}}, second.id);
    // The first site's save is refused; a malformed carry-over source fails a third site.
    const test::SiteRef broken = test::SampleSites::addSite("깨진 현장");
    addLog(today().addDays(-1), {{"workers", "철근 3명"}}, broken.id);
    const QString firstId = site.id;
    // Refuses just the insert whose body carries the first site's id, so the other sites can still
    // save.
    sample.backend.refuseWhen([firstId](const HttpRequest& r) {
        return test::isTableRequest(r, "safety_work_logs", "POST") && test::bodyOf(r).contains(firstId.toUtf8());
    });

    // Both failing sites come before the good one, so this holds only if the loop goes on after a
    // failure.
    EXPECT_EQ(run({site.id, broken.id, second.id}), (AutoAttendanceOutcome{Mode::tbm, 1}));
    EXPECT_FALSE(todays(site.id));
    EXPECT_FALSE(todays(broken.id));
    EXPECT_EQ(todays(second.id)->content.value("workers"), pairs("job", {{"형틀", "1"}}));
}

TEST(AutoAttendanceMerge, FillsTheSiteNameOnlyWhereItIsBlankAndTheWeatherOnlyWhereMissing)
{
    const QJsonArray none;
    // With no site name the key is left out, not stored empty. An empty site_name is filled and a
    // null weather counts as missing, but a single space is kept as a value.
    const struct {
        QJsonObject stored;
        QString siteName;
        QJsonObject expected;
    } cases[] = {
        {{}, "", {{"workers", none}, {"equipment", none}, {"weather", "흐림"}}},
        {{{"site_name", ""}, {"weather", QJsonValue()}},
         "현장",
         {{"site_name", "현장"}, {"weather", "흐림"}, {"workers", none}, {"equipment", none}}},
        {{{"site_name", " "}, {"weather", "맑음"}},
         "현장",
         {{"site_name", " "}, {"weather", "맑음"}, {"workers", none}, {"equipment", none}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafetyWorkLogAutoAttendance::mergeAttendance(c.stored, none, none, c.siteName), c.expected);
    EXPECT_EQ(SafetyWorkLogAutoAttendance::mergeAttendance(std::nullopt, none, none, "현장").value("site_name"),
              "현장");
}

} // namespace
} // namespace veltaro
