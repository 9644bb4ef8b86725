/*
 * Checks, by tables of input and expected result, how a stored year-month text is read as the
 * first day of a month and how it is stepped to the next one.
 */
#include <gtest/gtest.h>

#include "desktop/screens/cost/cost_list_kit.h"
#include "models/cost/cost_money.h"

namespace veltaro {
namespace {

TEST(CostListKit, MonthsOfStoredYearMonthTexts)
{
    const std::pair<QString, std::optional<QDate>> cases[] = {
        // A month out of range counts on from January, as the archive dates it.
        {"2025-03", QDate(2025, 3, 1)}, {"2025-3", QDate(2025, 3, 1)},
        {"2025-13", QDate(2026, 1, 1)}, {"2025-00", QDate(2024, 12, 1)},
        {"2025-25", QDate(2027, 1, 1)}, {"0000-05", std::nullopt},
        {"2025", std::nullopt},         {"2025-03-01", std::nullopt},
        {"abc-03", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& [text, month] : cases)
        EXPECT_EQ(costmoney::monthOf(text), month) << text.toStdString();
}

TEST(CostListKit, TheNextMonthOfACopy)
{
    // December carries into the next year, and "2025-3" comes back padded as "2025-04". A text
    // that gives no month is returned unchanged.
    const std::pair<QString, QString> cases[] = {
        {"2025-12", "2026-01"}, {"2025-3", "2025-04"}, {"0000-05", "0000-05"}, {"2025", "2025"}, {"abc-xy", "abc-xy"},
    };
    for (const auto& [text, next] : cases)
        EXPECT_EQ(costmoney::nextYearMonth(text), next) << text.toStdString();
}

} // namespace
} // namespace veltaro
