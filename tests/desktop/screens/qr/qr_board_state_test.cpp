/*
 * Checks the board's state object on its own, with no screen or backend. Loading, the chosen board
 * and the busy flag together decide whether drops are accepted, while the item list answers
 * questions about neighbours and card kinds. Signals are observed through counters or recorded
 * arguments.
 */
#include "desktop/screens/qr/qr_board_state.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

// Only the id and the kind matter to these tests.
QrGridItem card(const QString& id, const QString& kind)
{
    QrGridItem item;
    item.id = id;
    item.kind = kind;
    return item;
}

TEST(QrBoardState, ASiteAndAnOwnBoardAreNeededForDropsAndNothingMayRun)
{
    QrBoardState state;
    int site = 0;
    int items = 0;
    // Counting shows a signal sent twice as well as one that is missing.
    QObject::connect(&state, &QrBoardState::siteChanged, [&site] { ++site; });
    QObject::connect(&state, &QrBoardState::itemsChanged, [&items] { ++items; });
    EXPECT_TRUE(state.isLoading());
    // A load that finds no site still ends the loading and announces both changes once.
    state.finishLoading(std::nullopt, {}, {});
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(site, 1);
    EXPECT_EQ(items, 1);
    state.selectBoard(1);
    EXPECT_FALSE(state.acceptsDrops()) << "no site";

    state.finishLoading(QStringLiteral("s1"), QStringLiteral("현장A"), {card("a", "file")});
    EXPECT_EQ(state.siteName(), QStringLiteral("현장A"));
    EXPECT_TRUE(state.acceptsDrops());
    state.setBusy(true);
    EXPECT_FALSE(state.acceptsDrops()) << "a job runs";
    state.setBusy(false);
    state.selectBoard(0);
    EXPECT_TRUE(state.isCommonBoard());
    EXPECT_FALSE(state.acceptsDrops()) << "the common board takes no files";
    EXPECT_EQ(state.boardKey(), QStringLiteral("common"));
    state.selectBoard(2);
    EXPECT_EQ(state.boardKey(), QStringLiteral("attach"));
    EXPECT_EQ(state.boardLabel(), QStringLiteral("부착형"));
    // Board 2 was chosen just before and stays chosen.
    state.selectBoard(9);
    EXPECT_EQ(state.board(), 2) << "a board that does not exist is not picked";
}

TEST(QrBoardState, NeighboursSwapOnlyInsideTheBoardAndOnlyFileCardsTakeDrops)
{
    QrBoardState state;
    state.showItems({card("a", "file"), card("b", "form"), card("c", "file")});
    // The pair holds the moved card first and its neighbour second; the offset is 1 for down and
    // -1 for up.
    const auto down = state.swapWith("a", 1);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->first.id, "a");
    EXPECT_EQ(down->second.id, "b");
    EXPECT_EQ(state.swapWith("c", -1)->second.id, "b");
    EXPECT_FALSE(state.swapWith("a", -1)) << "the first card does not move up";
    EXPECT_FALSE(state.swapWith("c", 1)) << "the last card does not move down";
    EXPECT_FALSE(state.swapWith("gone", 1));
    EXPECT_TRUE(state.isFileCard("a"));
    EXPECT_FALSE(state.isFileCard("b"));
    EXPECT_FALSE(state.isFileCard("gone"));
}

TEST(QrBoardState, ADragNamesTheCardItLeftAndEndsWithoutHover)
{
    QrBoardState state;
    QList<std::optional<QString>> drag;
    // The signal carries the card that lost the hover, so that card can be redrawn.
    QObject::connect(&state, &QrBoardState::dragChanged, [&drag](const std::optional<QString>& left) { drag << left; });
    state.setDragging(true, QStringLiteral("a"));
    state.setDragging(true, QStringLiteral("c"));
    ASSERT_EQ(drag.size(), 2);
    EXPECT_EQ(drag.at(1), QStringLiteral("a"));
    // A card named while the drag ends is not kept as the hover.
    state.setDragging(false, QStringLiteral("c"));
    EXPECT_FALSE(state.isDragging());
    EXPECT_FALSE(state.hover()) << "no hover once the drag is over";
    EXPECT_EQ(drag.last(), QStringLiteral("c")) << "so its card is let go";
    state.setProgress(QStringLiteral("업로드 1/3"));
    EXPECT_EQ(state.progress(), QStringLiteral("업로드 1/3"));
}

} // namespace
} // namespace veltaro
