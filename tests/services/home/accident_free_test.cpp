/*
 * Checks the hours counted so far in a period and the share of the period that has passed. Both
 * ends count as days, the day asked about is limited to the period, and the hours are the counted
 * days times the daily hours. Without a usable start and end there is no result at all, which
 * differs from a result of zero.
 */
#include "services/home/accident_free.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(AccidentFreeTest, CountsDaysWithinThePeriod)
{
    struct Case {
        const char* name;
        QDate start, end, day;
        double dailyHours;
        double hours, rate;
    };
    // The 10th is the tenth of 31 days: 10 * 8 = 80 hours and 10 / 31 = 32.26 percent. With no
    // daily hours the rate is 0 too, although ten days have passed.
    const Case cases[] = {
        {"tenth of 31 days", d(2026, 3, 1), d(2026, 3, 31), d(2026, 3, 10), 8, 80, 1000.0 / 31},
        {"one-day period", d(2026, 3, 1), d(2026, 3, 1), d(2026, 3, 1), 8, 8, 100},
        {"start day counts", d(2026, 3, 1), d(2026, 3, 31), d(2026, 3, 1), 8, 8, 100.0 / 31},
        {"end day counts", d(2026, 3, 1), d(2026, 3, 31), d(2026, 3, 31), 8, 248, 100},
        {"day before start", d(2026, 3, 1), d(2026, 3, 31), d(2026, 2, 28), 8, 0, 0},
        {"long before start", d(2026, 3, 1), d(2026, 3, 31), d(2025, 1, 1), 8, 0, 0},
        {"after the end", d(2026, 3, 1), d(2026, 3, 31), d(2026, 5, 1), 8, 248, 100},
        {"no hours", d(2026, 3, 1), d(2026, 3, 31), d(2026, 3, 10), 0, 0, 0},
        {"fractional hours", d(2026, 3, 1), d(2026, 3, 2), d(2026, 3, 1), 7.5, 7.5, 50},
        {"across a leap day", d(2028, 2, 27), d(2028, 3, 1), d(2028, 3, 1), 8, 32, 100},
    };
    for (const Case& c : cases) {
        // The end is passed before the start, the reverse of the table's columns; both have the
        // same type, so a swap would compile.
        const auto result = calcAccidentFree(std::optional(c.end), std::optional(c.start), c.day, c.dailyHours);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(result->hours, c.hours) << c.name;
        EXPECT_NEAR(result->rate, c.rate, 1e-9) << c.name;
    }
}

TEST(AccidentFreeTest, ShowsHoursWholeAndRateToOneDecimal)
{
    const auto result =
        calcAccidentFree(std::optional(d(2026, 3, 31)), std::optional(d(2026, 3, 1)), d(2026, 3, 10), 8);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->hoursText(), QStringLiteral("80"));
    EXPECT_EQ(result->rateText(), QStringLiteral("32.3"));
}

TEST(AccidentFreeTest, NoneWithoutAUsablePeriod)
{
    const QDate march1 = d(2026, 3, 1);
    EXPECT_FALSE(calcAccidentFree(std::optional(d(2026, 2, 28)), std::optional(march1), march1, 8)); // end before start
    EXPECT_FALSE(calcAccidentFree(std::nullopt, std::optional(march1), march1, 8));
    EXPECT_FALSE(calcAccidentFree(std::optional(march1), std::nullopt, march1, 8));
    // A date that is present but invalid counts as no date.
    EXPECT_FALSE(calcAccidentFree(std::optional(QDate()), std::optional(march1), march1, 8));
}

TEST(AccidentFreeTest, TimesOfDayChangeNothing)
{
    // From 23:59 on the 1st to 17:30 on the 10th is less than nine full days, yet ten are counted,
    // since only the calendar dates matter.
    const QDateTime start(d(2026, 3, 1), QTime(23, 59));
    const QDateTime end(d(2026, 3, 31), QTime(0, 0));
    const QDateTime day(d(2026, 3, 10), QTime(17, 30));
    const auto withTimes = calcAccidentFree(std::optional(end), std::optional(start), day, 8.0);
    ASSERT_TRUE(withTimes);
    EXPECT_DOUBLE_EQ(withTimes->hours, 80);
    EXPECT_NEAR(withTimes->rate, 1000.0 / 31, 1e-9);
    EXPECT_FALSE(calcAccidentFree(std::optional<QDateTime>(), std::optional(start), day, 8.0));
}

} // namespace
} // namespace veltaro
