/*
 * Checks dash patterns, shape outlines and arrow heads by their computed coordinates, and the
 * painting of lines by reading single pixels of a small image. The helpers build a path or a line
 * element, pass it to the painter and reduce the result to end points or colours that can be
 * compared. Expected values follow from the stroke width, so a changed factor in the painters
 * shows up here as a shifted coordinate.
 */
#include "desktop/widgets/routes/route_painters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

using namespace veltaro;

namespace {
QPainterPath segment(QPointF a, QPointF b)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

// The pieces of a dashed path as (start, end) points.
QList<QPair<QPointF, QPointF>> pieces(const QPainterPath& path)
{
    QList<QPair<QPointF, QPointF>> out;
    // Each dash is a subpath of its own and yields one polygon. Taking the first and last point
    // drops any corner between them, so this suits straight pieces.
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        out.append({polygon.first(), polygon.last()});
    return out;
}

// `selected` is an index into `elements`, and -1 selects none. Points are fractions of the pane,
// so y = 0.5 lies at pixel row 50.
QImage paintLines(const QList<RouteEl>& elements, int selected)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ShapesPainter(elements, selected).paint(painter, QSizeF(200, 100));
    return image;
}

RouteEl line(QList<QPointF> points, const QString& style, double width)
{
    RouteEl el(0);
    el.type = "line";
    el.points = points;
    el.strokeStyle = style;
    el.width = width;
    // The leading FF makes the line opaque, so a pixel on it shows exactly this colour.
    el.color = 0xFF111111;
    return el;
}
} // namespace

TEST(RoutePaintersTest, DashesFollowTheWidthAndRestartOnEveryContour)
{
    // dash: on 3w = 12, gap 2.2w = 8.8; a step of 20.8 along 100 gives five pieces.
    const QList<QPair<QPointF, QPointF>> dashes = pieces(applyDash(segment({0, 0}, {100, 0}), "dash", 4));
    // The pieces start at 0, 20.8, 41.6, 62.4 and 83.2, and the last ends at 83.2 + 12 = 95.2. A
    // sixth would start at 104, beyond the line.
    ASSERT_EQ(dashes.size(), 5);
    EXPECT_NEAR(dashes[1].first.x(), 20.8, 1e-9);
    EXPECT_NEAR(dashes[1].second.x(), 32.8, 1e-9);
    EXPECT_NEAR(dashes[4].second.x(), 95.2, 1e-9);

    // dot: on w = 4, gap 6.4; the last piece is cut at the end of the line.
    const QList<QPair<QPointF, QPointF>> dots = pieces(applyDash(segment({0, 0}, {0, 50}), "dot", 4));
    // A step of 10.4 puts the fifth dot at 41.6 to 45.6; the next would start at 52, past the end
    // at 50.
    ASSERT_EQ(dots.size(), 5);
    EXPECT_NEAR(dots[4].first.y(), 41.6, 1e-9);
    EXPECT_NEAR(dots[4].second.y(), 45.6, 1e-9);

    // At width 2 a dash is 6 and a gap 4.4, so a contour of 10 holds one piece. A pattern carried
    // over from the first contour would begin the second at x = 0.4 instead of 0.
    QPainterPath two = segment({0, 0}, {10, 0});
    two.addPath(segment({0, 10}, {10, 10}));
    const QList<QPair<QPointF, QPointF>> restarted = pieces(applyDash(two, "dash", 2));
    ASSERT_EQ(restarted.size(), 2);
    EXPECT_EQ(restarted[1].first, QPointF(0, 10)) << "the pattern starts again at 0 on the second contour";

    // A dash runs round corners within one piece.
    const QPainterPath bent = applyDash(ShapeOutlinePainter::outline("rect", {10, 10}), "dash", 4);
    // The outline is 40 long: dashes cover 0 to 12 and 20.8 to 32.8, and the next start, 41.6, is
    // past the end. The first one uses 10 along the top and its last 2 down the right side.
    EXPECT_NEAR(bent.length(), 24, 1e-6);
    const QPolygonF first = bent.toSubpathPolygons().first();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[1], QPointF(10, 0));
    EXPECT_EQ(first[2], QPointF(10, 2));
}

TEST(RoutePaintersTest, PatternsThatCannotBeDrawnStaySolid)
{
    const QPainterPath path = segment({0, 0}, {100, 0});
    // 0.1 is positive but would give dashes of 0.3 and gaps of 0.22. NaN compares false with any
    // number, so a plain check for `width <= 0` would let it through.
    for (const double width : {0.0, -3.0, 0.1, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(applyDash(path, "dash", width), path) << width;
    EXPECT_EQ(applyDash(path, "dotted", 4), path) << "an unknown style is solid";
    EXPECT_EQ(applyDash(path, "solid", 4), path);
    // A point stored far outside the pane: millions of dashes would hold the UI thread.
    const QPainterPath far = segment({0, 0}, {1e12, 0});
    // At a step of 10.4 this line would need about 1e11 dots; a single subpath shows that it was
    // left undashed.
    EXPECT_EQ(applyDash(far, "dot", 4).toSubpathPolygons().size(), 1);
}

TEST(RoutePaintersTest, ADashedTriangleStartsAtTheTopAndRunsClockwise)
{
    const QList<QPair<QPointF, QPointF>> dashes =
        pieces(applyDash(ShapeOutlinePainter::outline("triangle", {100, 80}), "dash", 2));
    ASSERT_FALSE(dashes.isEmpty());
    // The first dash is 6 long and runs down the right edge, from (50, 0) to about (53.2, 5.1).
    EXPECT_EQ(dashes[0].first, QPointF(50, 0));
    EXPECT_GT(dashes[0].second.x(), 50) << "towards the bottom-right corner";
    EXPECT_GT(dashes[0].second.y(), 0);
}

TEST(RoutePaintersTest, ACircleTouchesTheMiddleOfEachEdge)
{
    const QPainterPath circle = ShapeOutlinePainter::outline("circle", {200, 100});
    EXPECT_EQ(circle.boundingRect(), QRectF(0, 0, 200, 100));
    // The bounding box alone would also fit a rectangle, so the flattened curve must have a point
    // within half a pixel of each edge's middle.
    for (const QPointF mid : {QPointF(100, 0), QPointF(200, 50), QPointF(100, 100), QPointF(0, 50)}) {
        double nearest = 1e9;
        for (const QPolygonF& polygon : circle.toSubpathPolygons())
            for (const QPointF& p : polygon)
                nearest = std::min(nearest, QLineF(p, mid).length());
        EXPECT_LT(nearest, 0.5) << mid.x() << "," << mid.y();
    }
    EXPECT_EQ(ShapeOutlinePainter::outline("hexagon", {20, 10}).boundingRect(), QRectF(0, 0, 20, 10));
}

TEST(RoutePaintersTest, ArrowHeadPointsAwayFromTheTail)
{
    const double reach = 14 * std::cos(0.4); // L = width + 10
    // With tail and head on one point there is no direction to take, and the angle falls back to
    // 0. The two back corners then lie at about (37.1, 55.5) and (37.1, 44.5).
    const QPolygonF same = ShapesPainter::arrowHead({50, 50}, {50, 50}, 4);
    EXPECT_EQ(same[0], QPointF(50, 50));
    EXPECT_NEAR(same[1].x(), 50 - reach, 1e-9) << "tail on head: pointing right";
    EXPECT_NEAR(same[2].x(), 50 - reach, 1e-9);
    EXPECT_NEAR(same[1].y(), 50 + 14 * std::sin(0.4), 1e-9);
    EXPECT_NEAR(same[2].y(), 50 - 14 * std::sin(0.4), 1e-9);

    // Width 0 still gives a head of length 10; pointing down, its back corners lie at y of about
    // 30.8.
    const QPolygonF down = ShapesPainter::arrowHead({10, 0}, {10, 40}, 0);
    EXPECT_NEAR(down[1].y(), 40 - 10 * std::cos(0.4), 1e-9);
}

TEST(RoutePaintersTest, TheSelectedLineHasASolidHaloBeneathItsDashes)
{
    // A horizontal dashed line across the middle, 4 wide: dash 0..12, gap 12..20.8 (in pixels).
    const RouteEl dashed = line({{0.0, 0.5}, {1.0, 0.5}}, "dash", 4);
    const QColor halo = QColor::fromRgba(ShapesPainter::haloColor);
    // Mixes a colour into the white background by its alpha: a channel of 0 at alpha 0.5 gives
    // 127.5, rounded to 128.
    const auto blend = [](const QColor& over) {
        const double a = over.alphaF();
        return QColor(int(std::lround(over.red() * a + 255 * (1 - a))),
                      int(std::lround(over.green() * a + 255 * (1 - a))),
                      int(std::lround(over.blue() * a + 255 * (1 - a))));
    };
    const QImage selected = paintLines({dashed}, 0);
    const QImage plain = paintLines({dashed}, -1);
    // The line covers rows 48 to 52 and the halo, 10 wide, rows 45 to 55. Row 54 is therefore halo
    // without line and row 57 is neither; x = 16 falls in the gap and x = 6 on the first dash.
    const QPoint inGap(16, 50), beside(16, 50 + 4), outside(16, 50 + 7), onDash(6, 50);
    EXPECT_EQ(plain.pixelColor(inGap), QColor(Qt::white));
    const QColor gapColor = selected.pixelColor(inGap);
    // The tolerance of 2 absorbs rounding in the painter's own blending.
    EXPECT_NEAR(gapColor.red(), blend(halo).red(), 2);
    EXPECT_NEAR(gapColor.blue(), blend(halo).blue(), 2);
    EXPECT_NEAR(selected.pixelColor(beside).blue(), blend(halo).blue(), 2) << "the halo is width + 6 wide";
    EXPECT_EQ(selected.pixelColor(outside), QColor(Qt::white));
    EXPECT_EQ(selected.pixelColor(onDash), QColor(0x11, 0x11, 0x11)) << "the dash paints over the halo";

    const RouteEl lonely = line({{0.5, 0.5}}, "solid", 4);
    const QImage nothing = paintLines({lonely}, 0);
    // Steps of 5 include (100, 50), the very place of the single point, where a dot or halo would
    // appear.
    for (int x = 0; x < nothing.width(); x += 5)
        for (int y = 0; y < nothing.height(); y += 5)
            ASSERT_EQ(nothing.pixelColor(x, y), QColor(Qt::white)) << "one point paints nothing, not even a halo";
}
