/*
 * Tests two navigation strips that report a chosen index through a callback. ShcPageNav has arrows
 * and numbered chips, disables an arrow at the end of the list and stays silent for the current
 * page; SubTabBar reports the current tab as well. Neither callback here feeds the choice back, so
 * the position changes when setCurrent is called.
 */
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "theme/app_colors.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {
namespace {

const QStringList fourPages = {QStringLiteral("사용내역"), QStringLiteral("세부내역"), QStringLiteral("증빙"),
                               QStringLiteral("사진")};

TEST(ShcPageNavTest, ArrowsAndChipsFollowTheCurrentPage)
{
    struct Case {
        QStringList labels;
        int current;
        bool previous, next;
    };
    const Case cases[] = {
        {fourPages, 0, false, true},
        {fourPages, 2, true, true},
        {fourPages, 3, true, false},
        {{QStringLiteral("사용내역")}, 0, false, false},
    };
    for (const Case& c : cases) {
        QList<int> selected;
        ShcPageNav nav(
            c.current, [&](int i) { selected << i; }, c.labels);
        EXPECT_EQ(nav.previousButton()->isEnabled(), c.previous) << c.current;
        EXPECT_EQ(nav.nextButton()->isEnabled(), c.next) << c.current;
        // Clicking a disabled button does nothing, so both can be clicked in each case and the
        // expected list follows from the flags.
        nav.previousButton()->click();
        nav.nextButton()->click();
        // A click reports a page without going there: from page 2 the two arrows give 1 and 3, not
        // 1 and then 2.
        QList<int> expected;
        if (c.previous)
            expected << c.current - 1;
        if (c.next)
            expected << c.current + 1;
        EXPECT_EQ(selected, expected) << c.current;
    }
}

TEST(ShcPageNavTest, OtherChipsSelectTheirPageAndTheCurrentOneDoesNothing)
{
    QList<int> selected;
    ShcPageNav nav(
        0, [&](int i) { selected << i; }, fourPages);
    EXPECT_EQ(nav.chip(0)->text(), QStringLiteral("1. 사용내역"));
    EXPECT_EQ(nav.chip(3)->text(), QStringLiteral("4. 사진"));
    // Chip 0 is the current page, so four clicks yield three reports.
    for (int i = 0; i < 4; ++i)
        nav.chip(i)->click();
    EXPECT_EQ(selected, (QList<int>{1, 2, 3}));

    nav.setCurrent(3);
    EXPECT_FALSE(nav.nextButton()->isEnabled());
    nav.chip(0)->click();
    nav.chip(3)->click();
    // Chip 3 is current now and adds nothing: chip 0 stays the last report and the count goes from
    // three to four.
    EXPECT_EQ(selected.last(), 0);
    EXPECT_EQ(selected.size(), 4);
}

TEST(SubTabBarTest, EveryTabReportsItsIndexTheCurrentOneToo)
{
    QList<int> selected;
    SubTabBar bar({QStringLiteral("목록"), QStringLiteral("근로자정보"), QStringLiteral("교육현황")}, 1,
                  [&](int i) { selected << i; });
    EXPECT_EQ(bar.height(), 44);
    bar.tab(1)->click();
    bar.tab(2)->click();
    EXPECT_EQ(selected, (QList<int>{1, 2}));
    // The current tab reads in the primary colour, bold; the others in grey.
    const auto textColour = [&](int i) {
        // Style sheet colours reach the palette when the widget is polished, which normally waits
        // until it is shown; this bar never is.
        bar.tab(i)->ensurePolished();
        return bar.tab(i)->palette().color(QPalette::ButtonText);
    };
    EXPECT_EQ(textColour(1), AppColors::primary);
    EXPECT_TRUE(bar.tab(1)->font().bold());
    bar.setCurrent(2);
    EXPECT_EQ(textColour(2), AppColors::primary);
    EXPECT_EQ(textColour(1), AppColors::secondaryText);
    EXPECT_FALSE(bar.tab(1)->font().bold());
}

} // namespace
} // namespace veltaro
