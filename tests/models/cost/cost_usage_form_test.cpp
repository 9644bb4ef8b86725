/*
 * Checks the forms that stand between stored cost statements and typed text. A form starts fresh
 * from a given day, may be filled from a stored statement, and is turned back into a record.
 * Filling either carries a statement over into the next month or loads it as it stands, chosen by
 * the flag passed to fill. Amounts are held as text, with thousands separators on display and
 * zeros shown as empty.
 */
#include "models/cost/cost_usage_form.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {
// A fixed day keeps the results independent of the clock; the expected "25" and "05" come from it.
const QDate kToday(2025, 5, 14);

// The round here differs from the form's "3차분", so a test can tell which of the two survived. The
// month is set directly and may be unreadable on purpose.
SafetyHealthCost shcStored(const QString& yearMonth, QList<QList<double>> amounts)
{
    SafetyHealthCost s = SafetyHealthCost::fromJson({{"id", "s1"}, {"round", "2차분"}});
    s.yearMonth = yearMonth;
    s.categoryAmounts = std::move(amounts);
    return s;
}
} // namespace

TEST(CostUsageForm, OpensCarriesOverAndWritesTheStatement)
{
    const ShcUsageForm fresh = ShcUsageForm::fresh(kToday, "3차분", QStringLiteral("site"));
    EXPECT_EQ(fresh.year, "25");
    EXPECT_EQ(fresh.month, "05");
    EXPECT_EQ(fresh.names, SafetyHealthCost::defaultCategoryNames());
    EXPECT_EQ(fresh.prevAmounts, QStringList(9, QString()));

    // Carry-over: the month after, 누계 (or 전월 + 금월) as 전월, 금월 empty, the route's round kept.
    struct Case {
        QString yearMonth;
        QList<double> row;
        QString year, month, prev;
    };
    // Row by row: December rolls into January of the next year, and two values are added, 100 + 50
    // = 150. A stored third value wins over the sum even when it is 0, which shows as empty. An
    // unreadable year keeps today's year and month without a step, while an unreadable month after
    // a good year gives 06, the month after today's.
    const QList<Case> cases{
        {"2025-12", {100, 50}, "26", "01", "150"},
        {"2025-03", {100, 50, 0}, "25", "04", ""},
        {"2025-03", {1000, 234, 1234}, "25", "04", "1,234"},
        {"abc", {}, "25", "05", ""},
        {"2025-abc", {7}, "25", "06", "7"},
    };
    for (const Case& c : cases) {
        ShcUsageForm form = fresh;
        form.fill(shcStored(c.yearMonth, {c.row}), true, kToday);
        EXPECT_EQ(form.year, c.year) << c.yearMonth.toStdString();
        EXPECT_EQ(form.month, c.month) << c.yearMonth.toStdString();
        EXPECT_EQ(form.prevAmounts[0], c.prev) << c.yearMonth.toStdString();
        EXPECT_EQ(form.monthAmounts[0], "");
        EXPECT_EQ(form.round, "3차분");
    }

    // Load mode: the stored round, year cut to two characters, month as stored, zeros empty.
    ShcUsageForm loaded = fresh;
    loaded.fill(shcStored("2024-3", {{0, 500, 999}}), false, kToday);
    EXPECT_EQ(loaded.round, "2차분");
    EXPECT_EQ(loaded.year, "24");
    EXPECT_EQ(loaded.month, "3");
    EXPECT_EQ(loaded.prevAmounts[0], "");
    EXPECT_EQ(loaded.monthAmounts[0], "500");

    // Typed text is tidied on the way out: year "5" becomes 2005, " 3 " becomes 03, the comma in
    // "1,000" is dropped, and an unreadable rate counts 0. The third amount is computed, 1000 +
    // 250 = 1250.
    ShcUsageForm typed = fresh;
    typed.year = "5";
    typed.month = " 3 ";
    typed.prevAmounts[1] = "1,000";
    typed.monthAmounts[1] = "250";
    typed.companyName = "  한빛  ";
    typed.progressRate = "abc";
    const SafetyHealthCost record = typed.toRecord("id1");
    EXPECT_EQ(record.yearMonth, "2005-03");
    EXPECT_EQ(record.categoryAmounts.size(), 9);
    EXPECT_EQ(record.categoryAmounts[1], QList<double>({1000, 250, 1250}));
    EXPECT_EQ(record.companyName, "한빛");
    EXPECT_EQ(record.progressRate, 0);
    EXPECT_EQ(record.round, "3차분");
    typed.appropriatedAmount = "101";
    typed.progressRate = "50";
    // 101 * 50 / 100 = 50.5, so the base amount is not rounded to a whole number.
    EXPECT_DOUBLE_EQ(typed.baseAmount(), 50.5);
}

TEST(CostUsageForm, EnvironmentalCarryOverAddsThisTimeAndWritesTwoValuesPerLeaf)
{
    EnvironmentalCost stored = EnvironmentalCost::fromJson(
        {{"id", "e1"},
         {"year_month", "2025-04"},
         {"leaf_amounts", QJsonArray{QJsonArray{100, 50}, QJsonArray{0, 0}, QJsonArray{7}}}});
    EnvUsageForm carried = EnvUsageForm::fresh(kToday, "총괄분", std::nullopt);
    carried.fill(stored, true, kToday);
    // 100 + 50 gives 150; the lone 7 has no second value and carries over as it is.
    EXPECT_EQ(carried.prevAmounts[0], "150");
    EXPECT_EQ(carried.monthAmounts[0], "");
    EXPECT_EQ(carried.prevAmounts[1], "");
    EXPECT_EQ(carried.prevAmounts[2], "7");
    // Joining the ten fields checks in one go that every one of them is empty.
    EXPECT_EQ(carried.monthAmounts.join(""), "");

    EnvUsageForm loaded = EnvUsageForm::fresh(kToday, "총괄분", std::nullopt);
    loaded.fill(stored, false, kToday);
    EXPECT_EQ(loaded.prevAmounts[0], "100");
    EXPECT_EQ(loaded.monthAmounts[0], "50");
    // The three stored leaves come back as ten, each with exactly two values.
    const EnvironmentalCost record = loaded.toRecord("e1");
    ASSERT_EQ(record.leafAmounts.size(), 10);
    for (const QList<double>& leaf : record.leafAmounts)
        EXPECT_EQ(leaf.size(), 2);
    EXPECT_EQ(record.leafAmounts[0], QList<double>({100, 50}));
}
