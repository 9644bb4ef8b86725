/*
 * Checks how attendance is counted from the TBM logs of one site and day. matchEquipment decides
 * whether an attendee line names a machine; aggregate then counts such lines under the equipment
 * keyword and the others under their company. The aggregate tests store logs and attendee lines
 * through the fixture and compare the whole result, order included.
 */
#include "services/tbm/tbm_attendance_service.h"

#include "services/tbm/tbm_fixture.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

using Counts = QList<QPair<QString, int>>;

TEST(TbmAttendanceMatchTest, LongerKeywordsWinAndNamesAreSearchedToo)
{
    // No keyword means that the line is not equipment.
    struct Case {
        QString workType;
        QString name;
        std::optional<QString> keyword;
    };
    // Spaces are ignored and the longest keyword wins: "이동식 크레인" gives 이동식크레인, not the shorter
    // 크레인. Work type and name are searched as one joined text, so 고소작 and 업대 together give 고소작업대.
    const Case cases[] = {
        {QStringLiteral("이동식 크레인"), QString(), QStringLiteral("이동식크레인")},
        {QStringLiteral("카고 크레인"), QString(), QStringLiteral("크레인")},
        {QStringLiteral("카고트럭"), QString(), QStringLiteral("카고트럭")},
        {QStringLiteral("장비"), QStringLiteral("굴착기 1호"), QStringLiteral("굴착기")},
        {QStringLiteral("토공"), QStringLiteral("김롤러"), QStringLiteral("롤러")},
        {QStringLiteral("고소작"), QStringLiteral("업대"), QStringLiteral("고소작업대")}, // across the join
        {QStringLiteral("형틀목공"), QStringLiteral("홍길동"), std::nullopt},
        {QString(), QStringLiteral(" \t"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TbmAttendanceService::matchEquipment(c.workType, c.name), c.keyword) << c.workType.toStdString();
}

struct TbmAttendanceTest : test::TbmFixture {
    const QDate day{2025, 3, 5};
};

TEST_F(TbmAttendanceTest, CountsOnlyLiveLogsOfTheDayDraftsIncluded)
{
    // Two logs of one day come in no fixed order, so equal counts only meet within one log.
    const TbmLog first = addLog(day, QStringLiteral("골조"));
    // The line with a name but no work type counts as 직영, and the one with neither counts nowhere.
    // The last three name machines and go to the equipment.
    addAttendees(first.id, {{QStringLiteral("형틀목공"), QStringLiteral("갑")},
                            {QString(), QStringLiteral("병")},
                            {QStringLiteral("  "), QString()},
                            {QStringLiteral("형틀 목공"), QStringLiteral("무")},
                            {QStringLiteral("이동식 크레인"), QString()},
                            {QStringLiteral("장비"), QStringLiteral("굴착기 1호")},
                            {QStringLiteral("굴착기"), QString()}});
    const TbmLog draft = addLog(day, QStringLiteral("초안"), true);
    // The spaces around the first 철근공 are trimmed, so it joins the next line for a count of 2.
    addAttendees(draft.id, {{QStringLiteral(" 철근공 "), QStringLiteral("을")},
                            {QStringLiteral("철근공"), QStringLiteral("정")},
                            {QStringLiteral("카고 크레인"), QString()},
                            {QStringLiteral("카고 크레인"), QString()},
                            {QStringLiteral("크레인"), QStringLiteral("기사")}});
    addLog(day); // a log without attendees still counts as a log of the day

    // The deleted log, the one of the next day and the undated one each bring a 철근공, so letting
    // any of them in would raise that count above 2.
    const TbmLog deleted = addLog(day);
    addAttendees(deleted.id, {{QStringLiteral("철근공"), QStringLiteral("삭제")}});
    TbmService::softDeleteLog(deleted.id);
    addAttendees(addLog(day.addDays(1)).id, {{QStringLiteral("철근공"), QStringLiteral("내일")}});
    addAttendees(addLog(std::nullopt).id, {{QStringLiteral("철근공"), QStringLiteral("날짜없음")}});
    test::saveSite(QStringLiteral("다른 현장"));

    const TbmAttendanceResult result = TbmAttendanceService::aggregate(site.id, day);
    EXPECT_EQ(result.logCount, 3);
    // Higher counts come first, and equal ones keep the order of their lines. Inner spaces matter,
    // so 형틀목공 and 형틀 목공 stay two companies.
    EXPECT_EQ(result.byCompany, (Counts{{QStringLiteral("철근공"), 2},
                                        {QStringLiteral("형틀목공"), 1},
                                        {QStringLiteral("직영"), 1},
                                        {QStringLiteral("형틀 목공"), 1}}));
    // 크레인 reaches 3 from two 카고 크레인 lines and one 크레인 line; 이동식 크레인 is counted under its own
    // longer keyword.
    EXPECT_EQ(
        result.byEquipment,
        (Counts{{QStringLiteral("크레인"), 3}, {QStringLiteral("굴착기"), 2}, {QStringLiteral("이동식크레인"), 1}}));
}

TEST_F(TbmAttendanceTest, ADayWithoutLogsGivesNothing)
{
    // The day before has an attendee, so an empty result shows that the date is respected, not
    // that there is no data.
    addAttendees(addLog(day.addDays(-1)).id, {{QStringLiteral("철근공"), QStringLiteral("갑")}});
    EXPECT_EQ(TbmAttendanceService::aggregate(site.id, day), TbmAttendanceResult{});
}

} // namespace
} // namespace veltaro
