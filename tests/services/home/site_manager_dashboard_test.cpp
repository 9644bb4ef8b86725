/*
 * Checks the figures and lists of a site manager's home page. The first tests call the plain
 * functions for free-text work periods, month keys, cost figures, titles and month groups, which
 * need no stored data. The later ones insert rows for two sites, sign in and load the whole
 * dashboard, so they show those rules working together with the choice of site, month and day.
 */
#include "services/home/home_memo_service.h"
#include "services/home/site_manager_dashboard.h"
#include "services/sites/site_scope.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

using namespace veltaro;
using namespace veltaro::SiteManagerDashboard;

TEST(WorkPeriodTest, FreeTextPeriodsAroundTheFifteenthOfMarch)
{
    const QDate today(2025, 3, 15);
    // An end lacking a year or month takes it from the start: "2025-03-10 ~ 15" ends on 15 March.
    // Ends in the wrong order are swapped. A hyphen separates only with spaces around it, so
    // "2025-03-10-2025-03-20" is no period even though the 15th lies inside. "2025년 3월" is false
    // because a month alone reads as its first day. Two-digit years and a missing end give false
    // as well.
    const struct {
        const char* period;
        bool contains;
    } cases[] = {
        {"2025-03-01 ~ 2025-03-31", true},
        {"2025/03/01~03/31", true},
        {"2025년 3월 1일부터 3월 31일까지", true},
        {"2025-03-10 ~ 15", true},
        {"2025-03-31 ~ 2025-03-01", true},
        {"2025-03-15", true},
        {"2025.03.15 – 2025.03.15", true},
        {"2025-03-01 - 2025-03-15", true},
        {"2025-03-16 에서 2025-03-20", false},
        {"2025-03-10-2025-03-20", false},
        {"25.03.01 ~ 25.03.31", false},
        {"2025년 3월", false},
        {"2025-03-01 ~", false},
        {"2025-03-01 ~ 2025-03-14", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(periodContainsToday(QString::fromUtf8(c.period), today), c.contains) << c.period;
    // A period that was never filled in counts like an empty one.
    EXPECT_FALSE(periodContainsToday(std::nullopt, today));
}

TEST(WorkPeriodTest, ParseOneFillsFromTheBaseAndNormalisesTheDay)
{
    const QDate base(2025, 3, 10);
    // February 2025 has 28 days, so day 30 becomes 2 March. Only days 1 to 31 are carried over
    // like this; 0, 32 and month 13 below give no date.
    EXPECT_EQ(parseWorkDate("2025-02-30"), QDate(2025, 3, 2)) << "30 February runs on into March";
    // Without a base, a missing day becomes the first of the month.
    EXPECT_EQ(parseWorkDate("2025년 3월"), QDate(2025, 3, 1));
    EXPECT_EQ(parseWorkDate("15", base), QDate(2025, 3, 15)) << "one small number after a base is a day";
    // Two numbers after a base are month and day, and the year comes from the base.
    EXPECT_EQ(parseWorkDate("4/2", base), QDate(2025, 4, 2));
    // Four digits are a year; month and day stay those of the base.
    EXPECT_EQ(parseWorkDate("2026", base), QDate(2026, 3, 10));
    EXPECT_EQ(parseWorkDate("3월 1일"), std::nullopt) << "no year and no base";
    EXPECT_EQ(parseWorkDate("2025-13-01"), std::nullopt);
    EXPECT_EQ(parseWorkDate("2025-03-32"), std::nullopt);
    EXPECT_EQ(parseWorkDate("2025-03-00"), std::nullopt);
}

TEST(DashboardFiguresTest, MonthKeysAmountsAndMoney)
{
    EXPECT_EQ(previousMonthKey(QDate(2026, 1, 20)), "2025-12") << "January reads December of the year before";
    // February has no 31st, so the key has to come from the month and not from the same day a
    // month earlier.
    EXPECT_EQ(previousMonthKey(QDate(2026, 3, 31)), "2026-02");

    // In a row of three the third value is already the total, so the first row counts 150 and not
    // 300. Two values are added, a single one stands for itself and an empty row adds nothing.
    EXPECT_DOUBLE_EQ(sumAmounts({{100, 50, 150}, {10, 20}, {7}, {}}), 150 + 30 + 7);

    // The budget comes first, then the amount used: 1000 - 1250 leaves -250, and 1250 / 1000 is a
    // rate of 1.25. The rate is a fraction and is not capped at 1.
    const CostFigures over = costFigures(1000, 1250);
    EXPECT_DOUBLE_EQ(over.remaining, -250);
    EXPECT_EQ(percentText(over.rate), "125%");
    // A missing budget counts as 0. The rate is then 0 as well, which avoids a division by zero.
    const CostFigures none = costFigures(std::nullopt, 300);
    EXPECT_DOUBLE_EQ(none.remaining, -300);
    EXPECT_DOUBLE_EQ(none.rate, 0);
    EXPECT_DOUBLE_EQ(costFigures(0, 300).rate, 0);

    EXPECT_EQ(money(0), "0");
    EXPECT_EQ(money(1234567.5), "1,234,568");
    EXPECT_EQ(money(-2.5), "-3") << "halves away from zero";
    EXPECT_EQ(money(-1000), "-1,000");
    EXPECT_EQ(money(999), "999");
    EXPECT_EQ(mmddKo(QDate(2026, 3, 5)), "03-05(목)");
}

TEST(DashboardFiguresTest, TheMonthsStatementPrefersTheOverallRound)
{
    auto statement = [](const char* id, const char* month, const char* round) {
        SafetyHealthCost s;
        s.id = id;
        s.yearMonth = month;
        s.round = QString::fromUtf8(round);
        return s;
    };
    const QList<SafetyHealthCost> list{statement("a", "2026-03", "1차분"), statement("b", "2026-02", "2차분"),
                                       statement("c", "2026-02", "1차분"), statement("d", "2026-02", "총괄분"),
                                       statement("e", "2026-02", "총괄분")};
    // "b" and "c" come earlier in the list but are not overall rounds; of the two that are, the
    // first wins over "e".
    EXPECT_EQ(statementOfMonth(list, QStringLiteral("2026-02"))->id, "d");
    EXPECT_EQ(statementOfMonth(list, QStringLiteral("2026-03"))->id, "a") << "no overall round: the first";
    EXPECT_FALSE(statementOfMonth(list, QStringLiteral("2026-01")).has_value());
}

TEST(DashboardFiguresTest, TitlesOfWorkRows)
{
    WorkPlanLog plan;
    plan.planType = "excavator";
    plan.workName = "  ";
    plan.typeLabel = "굴착기";
    // A work name of blanks counts as none, so the type's label takes its place.
    EXPECT_EQ(planTitle(plan), "굴착기");
    EXPECT_EQ(planTitle(WorkPlanLog{}), "작업계획서");
    WorkPermitLog permit;
    permit.workTypes = {"hot_work", "confined"};
    // Without a work name the types are joined as they are stored, not turned into labels.
    EXPECT_EQ(permitTitle(permit), "hot_work, confined");
    permit.workName = " 용접 ";
    EXPECT_EQ(permitTitle(permit), " 용접 ") << "shown as stored";
    EXPECT_EQ(permitTitle(WorkPermitLog{}), "작업허가서");
}

TEST(DashboardFiguresTest, MonthGroupsNewestFirstInListOrder)
{
    auto memo = [](const char* id, std::optional<QDate> date) {
        HomeMemo m;
        m.id = id;
        m.memoDate = date;
        return m;
    };
    const auto groups =
        groupByMonth({memo("1", QDate(2026, 3, 20)), memo("2", QDate(2026, 3, 2)), memo("3", std::nullopt),
                      memo("4", QDate(2025, 3, 9)), memo("5", QDate(2025, 12, 1))});
    // Four dated memos fall into three months, and the undated one gets no group of its own. March
    // 2025 and March 2026 stay apart because the key includes the year.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, "2026-03");
    EXPECT_EQ(groups[0].second.size(), 2);
    EXPECT_EQ(groups[0].second[0].id, "1");
    EXPECT_EQ(groups[1].first, "2025-12");
    EXPECT_EQ(groups[2].first, "2025-03");
}

namespace {
// A site manager's site with statements, plans and permits, read in January 2026.
class DashboardLoadTest : public ::testing::Test {
protected:
    void SetUp() override { sample.addManager("mgr@site", "김현장", site); }
    static void insert(const char* table, const QJsonObject& row) { test::insertRow(table, row); }

    // The clock stands in January so that the month before lies in another year. Declared first
    // because the members below are taken from it.
    test::SampleSites sample{QDateTime(QDate(2026, 1, 12), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    QString site = sample.addSite("한빛 현장").id;
    QString other = sample.addSite("다른 현장").id;
};
} // namespace

TEST_F(DashboardLoadTest, ReadsLastDecembersStatementsAndTodaysWork)
{
    // Placed before the overall round on purpose: taking the first statement of the month would
    // give 900 used of 1000. The QJsonValue wrapper keeps the inner array nested, since a
    // QJsonArray alone in the braces of another may be taken as a copy.
    insert("safety_health_costs", {{"site_id", site},
                                   {"year_month", "2025-12"},
                                   {"round", "1차분"},
                                   {"appropriated_amount", 1000},
                                   {"category_amounts", QJsonArray{QJsonValue(QJsonArray{0, 0, 900})}}});
    // Third values count as row totals: 300 + 200 = 500 used of 2000, so 1500 remain and the rate
    // is 0.25.
    insert("safety_health_costs", {{"site_id", site},
                                   {"year_month", "2025-12"},
                                   {"round", "총괄분"},
                                   {"appropriated_amount", 2000},
                                   {"category_amounts", QJsonArray{QJsonArray{100, 200, 300}, QJsonArray{0, 0, 200}}}});
    // The current month's statement must not be picked, nor the other site's statement for
    // December.
    insert("safety_health_costs", {{"site_id", site}, {"year_month", "2026-01"}, {"appropriated_amount", 10}});
    insert("safety_health_costs", {{"site_id", other}, {"year_month", "2025-12"}, {"appropriated_amount", 5}});
    // Rows of two are added up: 150 + 50 = 200. No budget is stored, which is why the remainder
    // below is -200.
    insert("environmental_costs", {{"site_id", site},
                                   {"year_month", "2025-12"},
                                   {"leaf_amounts", QJsonArray{QJsonArray{100, 50}, QJsonArray{25, 25}}}});
    insert("work_plan_logs", {{"site_id", site}, {"work_name", "굴착"}, {"work_period", "2026-01-10 ~ 2026-01-20"}});
    // The end takes its year from the start and falls on 31 December 2025, before today, so this
    // plan is left out.
    insert("work_plan_logs", {{"site_id", site}, {"work_name", "지난 일"}, {"work_period", "2025-12-01 ~ 12-31"}});
    // Its period is today, so only the site can keep it off the page.
    insert("work_plan_logs", {{"site_id", other}, {"work_name", "남의 일"}, {"work_period", "2026-01-12"}});
    insert("work_permit_logs",
           {{"site_id", site}, {"work_types", QJsonArray{"hot_work"}}, {"work_period", "2026년 1월 12일"}});
    // Signing in comes before the memos because they are stored under the signed-in profile's
    // site.
    backend.signIn("mgr@site");
    HomeMemoService::add("important", "중요 업무");
    HomeMemoService::add("daily", "내일 할 일", QDate(2026, 1, 13));

    const SiteManagerDashboardData data = SiteManagerDashboard::load(QDate(2026, 1, 12), QDate(2026, 1, 13));
    ASSERT_TRUE(data.site);
    EXPECT_EQ(test::SiteRef(*data.site).name, "한빛 현장");
    EXPECT_DOUBLE_EQ(data.safetyHealth.used, 500) << "the overall round of December 2025";
    EXPECT_DOUBLE_EQ(data.safetyHealth.remaining, 1500);
    EXPECT_DOUBLE_EQ(data.safetyHealth.rate, 0.25);
    EXPECT_DOUBLE_EQ(data.environmental.used, 200);
    EXPECT_DOUBLE_EQ(data.environmental.remaining, -200) << "no appropriated amount";
    EXPECT_DOUBLE_EQ(data.environmental.rate, 0);
    ASSERT_EQ(data.plans.size(), 1);
    EXPECT_EQ(data.plans[0].workName, "굴착");
    ASSERT_EQ(data.permits.size(), 1);
    EXPECT_EQ(data.memos.important.size(), 1);
    // The only daily memo is dated the 13th: it is missing today and shows up both under tomorrow
    // and in the list of all.
    EXPECT_TRUE(data.memos.today.isEmpty());
    EXPECT_EQ(data.memos.tomorrow.size(), 1);
    EXPECT_EQ(data.memos.allDaily.size(), 1);
}

TEST_F(DashboardLoadTest, AProfileWithoutASiteShowsZerosAndNoWork)
{
    // Work for today exists at a site, so a load that treated a missing site as every site would
    // show this plan.
    insert("work_plan_logs", {{"site_id", site}, {"work_period", "2026-01-12"}});
    backend.signInAsNewUser("nosite@x", "무소속", "site_manager");
    const SiteManagerDashboardData data = SiteManagerDashboard::load(QDate(2026, 1, 12), QDate(2026, 1, 13));
    EXPECT_FALSE(data.site);
    EXPECT_DOUBLE_EQ(data.safetyHealth.used, 0);
    EXPECT_TRUE(data.plans.isEmpty());
    EXPECT_TRUE(data.memos.allDaily.isEmpty());
}
