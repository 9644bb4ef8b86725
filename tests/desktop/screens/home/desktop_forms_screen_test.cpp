/*
 * Checks the form cards in three steps: the table behind them, their wrapping in a shown screen,
 * and the route change on a click. Layout and hover animation need the event loop, so positions
 * are read after events are processed and hover is awaited to its end. The click test mounts the
 * screen in a small router whose table holds just the two routes it needs.
 */
#include "desktop/desktop_router.h"
#include "desktop/screens/home/desktop_forms_screen.h"
#include "support/photo_test_files.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMouseEvent>
#include <QSet>

using namespace veltaro;

namespace {
// Cards per row, top to bottom.
QList<int> rowsOf(const QList<FormCard*>& cards)
{
    QList<int> rows;
    // Starts below any y a laid-out card is expected to have, so the first card opens a row. A
    // change of y opens the next one, which relies on the cards coming in reading order.
    int lastY = -1;
    for (const FormCard* card : cards) {
        if (card->y() != lastY) {
            rows.append(0);
            lastY = card->y();
        }
        ++rows.last();
    }
    return rows;
}
} // namespace

TEST(DesktopFormsScreenTest, FourteenCardsInTableOrderWithTheirFaces)
{
    const QList<FormItem>& items = desktopFormItems();
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items.first().route, "/desktop/worklog");
    EXPECT_EQ(items[6].label, QString::fromUtf8("일일안전") + QChar(0x00B7) + QString::fromUtf8("순회점검"));
    EXPECT_EQ(items[7].route, "/desktop/heatindex/list");
    EXPECT_EQ(items.last().route, "/desktop/ppe");
    // Colours and routes are counted in one pass; the set drops duplicates, so 14 entries mean
    // that no two cards share a route.
    int white = 0;
    QSet<QString> routes;
    for (const FormItem& item : items) {
        white += formCardIsWhite(item.label) ? 1 : 0;
        routes.insert(item.route);
    }
    EXPECT_EQ(white, 6);
    EXPECT_EQ(routes.size(), 14);

    FormCard shc(items[1]);
    FormCard tbm(items[5]);
    EXPECT_EQ(shc.faceColor(), QColor(Qt::white));
    EXPECT_EQ(tbm.faceColor(), QColor(0xF4, 0xF7, 0xFE));
    // Hovering runs an animation, so the colour is read once progress has reached exactly 1.0.
    shc.setHovered(true);
    ASSERT_TRUE(test::waitUntil([&] { return shc.hoverProgress() == 1.0; })) << "hover animates to its end";
    EXPECT_EQ(shc.faceColor(), QColor(Qt::white)) << "a white card stays white when hovered";
    shc.setHovered(false);
    EXPECT_TRUE(test::waitUntil([&] { return shc.hoverProgress() == 0.0; }));
}

TEST(DesktopFormsScreenTest, WideGridStandsInRowsOfFourAndNarrowOnesWrap)
{
    DesktopFormsScreen screen;
    screen.resize(1300, 900);
    screen.show();
    // Lets the layout place the cards; before that their positions say nothing about rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(screen.cards()), QList<int>({4, 4, 4, 2}));
    // Measured from the left edge of the first card to the right edge of the fourth, which is one
    // full row.
    EXPECT_LE(screen.cards()[3]->geometry().right() - screen.cards()[0]->x(), DesktopFormsScreen::maxGridWidth);
    screen.cards()[5]->setHovered(true);
    test::waitUntil([&] { return screen.cards()[5]->hoverProgress() == 1.0; });
    test::saveShot(&screen, "forms_grid.png");

    screen.resize(900, 900);
    QCoreApplication::processEvents();
    // Fourteen cards no longer fit four abreast at this width; the first row alone shows the wrap.
    EXPECT_EQ(rowsOf(screen.cards()).first(), 3);
}

TEST(DesktopFormsScreenTest, ACardClickGoesToItsRoute)
{
    RouteTable table;
    const auto page = [](const RouteState&) -> QWidget* { return new DesktopFormsScreen; };
    const auto blank = [](const RouteState&) -> QWidget* { return new QWidget; };
    // The target of the clicked card must be in the table for the router to build its page.
    table.outside = {RouteDef{"/desktop/forms", {page, {}}, {}, {}}, RouteDef{"/desktop/shc", {blank, {}}, {}, {}}};
    DesktopRouter router(table, [] { return true; });
    router.go("/desktop/forms");
    auto* screen = qobject_cast<DesktopFormsScreen*>(router.currentPage());
    ASSERT_NE(screen, nullptr);
    FormCard* card = screen->cards()[1];
    // Press and release hit the same point inside the card, as a click does. The release reports
    // no button held, since that is the state after it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &press);
    QCoreApplication::sendEvent(card, &release);
    EXPECT_EQ(router.location(), "/desktop/shc");
    EXPECT_FALSE(router.canPop()) << "the page is replaced, as the sidebar does";
}
