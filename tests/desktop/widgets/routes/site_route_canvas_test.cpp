/*
 * Drives SiteRouteCanvas with Qt mouse and wheel events and checks what they leave in the
 * SiteRouteEditorState it works on. The fixture owns both: a test writes the state, gives a
 * gesture in fractions of the pane, widgetPoint() turns these into widget pixels under the current
 * view, and the checks read the state back. Rules that need no pointer, such as undo, order and
 * typed zoom, are tested by calling the state directly. The last two tests look at pixels, one in
 * the image from render() and one on the widget itself, which needs a backend to serve its
 * pictures.
 */
#include "desktop/widgets/routes/site_route_canvas.h"
#include "desktop/widgets/routes/zoom_percent_dialog.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/mouse_events.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

using namespace veltaro;

namespace {
// A canvas area of 800 x 600 inside the 1-wide frame.
class RouteCanvasTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The frame takes 1 pixel on each side, so 802 x 602 leaves 800 x 600. The pixel numbers
        // in the tests rest on this: 80 pixels across are a fraction of 0.1, and 60 pixels down
        // are 0.1 as well.
        canvas.resize(802, 602);
        canvas.show();
        ASSERT_EQ(state.canvasSize, QSizeF(800, 600));
    }

    QPointF at(double x, double y) const { return canvas.widgetPoint({x, y}); }
    QPointF at(const QPointF& f) const { return canvas.widgetPoint(f); }
    // Presses at the first point, moves through the others with the button held and releases at
    // the last one, so the release adds no new position. The path must not be empty. Each point is
    // mapped when its event is sent, so a gesture that changes the view would shift the later
    // points; the hand is therefore dragged with dragPixels().
    void dragFractions(const QList<QPointF>& path)
    {
        test::press(&canvas, at(path.first()));
        for (qsizetype i = 1; i < path.size(); ++i)
            test::moveHeld(&canvas, at(path[i]));
        test::release(&canvas, at(path.last()));
    }
    // Moves in two equal steps, so a handler that adds up its deltas and one that measures from
    // the press must both end at from + by.
    void dragPixels(QPointF from, QPointF by) { test::drag(&canvas, {from, from + by / 2, from + by}); }
    void tapFraction(double x, double y) { test::click(&canvas, at(x, y)); }
    // An angle of 120 is one notch of a common mouse wheel, positive for turning away from the
    // user. The position is in widget pixels, not in fractions.
    void wheel(QPointF where, int angle)
    {
        QWheelEvent event(where, canvas.mapToGlobal(where), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &event);
    }

    // The canvas keeps a pointer to the state, so the state is declared first: it is built before
    // the canvas and destroyed after it.
    SiteRouteEditorState state;
    SiteRouteCanvas canvas{&state};
};

// z is passed by hand in these builders. A test that puts several elements in the list gives each
// its index, the same numbering the state restores after a deletion.
RouteEl line(QList<QPointF> points, int z = 0)
{
    RouteEl el(z);
    el.type = "line";
    el.points = points;
    return el;
}

RouteEl arrow(QPointF tail, QPointF head, int z = 0)
{
    RouteEl el(z);
    el.type = "arrow";
    el.x1 = tail.x(), el.y1 = tail.y(), el.x2 = head.x(), el.y2 = head.y();
    return el;
}

RouteEl shape(QRectF box, int z = 0)
{
    RouteEl el(z);
    el.type = "shape";
    el.x = box.x(), el.y = box.y(), el.w = box.width(), el.h = box.height();
    return el;
}

// Leaves the type as RouteEl sets it, which is what the canvas takes for an icon. Unlike a shape,
// whose x and y are its top left corner, an icon is placed by its centre.
RouteEl icon(QPointF centre, int z = 0)
{
    RouteEl el(z);
    el.x = centre.x(), el.y = centre.y();
    return el;
}

} // namespace

TEST_F(RouteCanvasTest, GesturesOnTheCanvas)
{
    // Each case runs in three steps: setup writes the state, act sends the gesture through the
    // fixture, check reads the outcome. An ASSERT inside check leaves only that lambda, so the
    // cases after it still run.
    const struct Case {
        const char* name;
        std::function<void(SiteRouteEditorState&)> setup;
        std::function<void(RouteCanvasTest&)> act;
        std::function<void(const SiteRouteEditorState&)> check;
    } cases[] = {
        {"an arrow under 0.01 leaves nothing and no undo copy", [](auto& s) { s.setTool("arrow"); },
         [](auto& t) {
             // The arrow is 0.005 long, which is 4 pixels on this canvas.
             t.dragFractions({{0.5, 0.5}, {0.505, 0.5}});
         },
         [](const auto& s) {
             EXPECT_TRUE(s.elements.isEmpty());
             // The copy taken for the drawing has to go together with the discarded element, or
             // the next undo would appear to do nothing.
             EXPECT_TRUE(s.undo.isEmpty());
         }},
        {"a shape dragged up and left is normalised", [](auto& s) { s.setTool("shape"); },
         [](auto& t) {
             // The drag ends above and to the left of its start. The stored box must still have
             // its corner at the smaller values and positive sides: x = 0.4, w = 0.6 - 0.4 = 0.2,
             // y = 0.3, h = 0.6 - 0.3 = 0.3.
             t.dragFractions({{0.6, 0.6}, {0.5, 0.5}, {0.4, 0.3}});
         },
         [](const auto& s) {
             ASSERT_EQ(s.elements.size(), 1);
             const RouteEl& el = s.elements[0];
             EXPECT_NEAR(el.x, 0.4, 1e-9);
             EXPECT_NEAR(el.y, 0.3, 1e-9);
             EXPECT_NEAR(el.w, 0.2, 1e-9);
             EXPECT_NEAR(el.h, 0.3, 1e-9);
             EXPECT_EQ(el.color, SiteRouteEditorState::defaultDrawColor);
             EXPECT_EQ(s.undo.size(), 1);
             EXPECT_EQ(s.selected, -1) << "a new drawing does not select";
         }},
        {"a shape 0.019 wide is discarded", [](auto& s) { s.setTool("shape"); },
         [](auto& t) {
             // The height of 0.2 is ample, so one side that is too short is enough to discard the
             // shape.
             t.dragFractions({{0.5, 0.5}, {0.519, 0.7}});
         },
         [](const auto& s) {
             EXPECT_TRUE(s.elements.isEmpty());
             EXPECT_TRUE(s.undo.isEmpty());
         }},
        {"a short crop drag outside the crop clears it",
         [](auto& s) {
             s.setTool("crop");
             s.crop = QRectF(QPointF(0.1, 0.1), QPointF(0.4, 0.4));
         },
         [](auto& t) {
             // The press lies outside the crop, which spans 0.1 to 0.4, so it starts a new
             // rectangle instead of moving the old one. At 0.01 each way that rectangle is too
             // small to keep, and the old crop does not come back.
             t.dragFractions({{0.7, 0.7}, {0.71, 0.71}});
         },
         [](const auto& s) { EXPECT_FALSE(s.crop.has_value()); }},
        {"a drag inside the crop moves it",
         [](auto& s) {
             s.setTool("crop");
             s.crop = QRectF(QPointF(0.1, 0.1), QPointF(0.4, 0.4));
         },
         [](auto& t) {
             // The press at 0.2 is within the crop but away from its corners. The drag by (0.1,
             // 0.05) takes the left edge from 0.1 to 0.2 and the top from 0.1 to 0.15, and the
             // width stays 0.3.
             t.dragFractions({{0.2, 0.2}, {0.3, 0.25}});
         },
         [](const auto& s) {
             ASSERT_TRUE(s.crop.has_value());
             EXPECT_NEAR(s.crop->left(), 0.2, 1e-9);
             EXPECT_NEAR(s.crop->top(), 0.15, 1e-9);
             EXPECT_NEAR(s.crop->width(), 0.3, 1e-9);
             EXPECT_TRUE(s.undo.isEmpty()) << "crop changes take no undo copy";
         }},
        {"a crop drawn past the edge is clamped to the pane", [](auto& s) { s.setTool("crop"); },
         [](auto& t) {
             t.dragFractions({{0.8, 0.5}, {1.2, 0.9}});
         },
         [](const auto& s) {
             ASSERT_TRUE(s.crop.has_value());
             EXPECT_NEAR(s.crop->right(), 1.0, 1e-9);
         }},
        {"of two overlapping lines the later is hit",
         [](auto& s) {
             // The two lines cross exactly at the tapped point, so only their order in the list
             // can decide which is hit.
             s.elements = {line({{0.2, 0.5}, {0.8, 0.5}}, 0), line({{0.5, 0.2}, {0.5, 0.8}}, 1)};
         },
         [](auto& t) { t.tapFraction(0.5, 0.5); }, [](const auto& s) { EXPECT_EQ(s.selected, 1); }},
        {"a tap on an icon selects it though a line lies over it",
         [](auto& s) {
             // The line has the higher z and passes through the icon's centre, yet the icon wins:
             // icons are tried before drawn elements, whatever their order.
             s.elements = {icon({0.5, 0.5}, 0), line({{0.2, 0.5}, {0.8, 0.5}}, 1)};
         },
         [](auto& t) { t.tapFraction(0.5, 0.5); }, [](const auto& s) { EXPECT_EQ(s.selected, 0); }},
        {"a select tap on empty surface clears the selection",
         [](auto& s) {
             s.elements = {line({{0.2, 0.5}, {0.8, 0.5}})};
             s.selected = 0;
         },
         [](auto& t) { t.tapFraction(0.5, 0.9); }, [](const auto& s) { EXPECT_EQ(s.selected, -1); }},
        {"moving a line clamps every point into the pane",
         [](auto& s) {
             s.elements = {line({{0.5, 0.5}, {1.2, 0.5}})};
         },
         [](auto& t) {
             // The drag is (-0.05, -0.05). The first point goes from 0.5 to 0.45; the second would
             // go from 1.2 to 1.15 and is held at 1.0. Each point is clamped by itself, so a line
             // that reached past the edge changes its length when moved.
             t.dragFractions({{0.6, 0.5}, {0.55, 0.45}});
         },
         [](const auto& s) {
             ASSERT_EQ(s.elements[0].points.size(), 2);
             EXPECT_NEAR(s.elements[0].points[0].x(), 0.45, 1e-9);
             EXPECT_NEAR(s.elements[0].points[1].x(), 1.0, 1e-9);
             EXPECT_NEAR(s.elements[0].points[1].y(), 0.45, 1e-9);
             EXPECT_EQ(s.undo.size(), 1);
         }},
        {"deleting below the selection keeps the same element selected",
         [](auto& s) {
             s.setTool("eraser");
             s.elements = {line({{0.1, 0.2}, {0.9, 0.2}}, 0), line({{0.1, 0.5}, {0.9, 0.5}}, 1),
                           line({{0.1, 0.8}, {0.9, 0.8}}, 2)};
             // Has to follow setTool(), since changing the tool drops the selection.
             s.selected = 2;
         },
         [](auto& t) { t.tapFraction(0.5, 0.2); },
         [](const auto& s) {
             ASSERT_EQ(s.elements.size(), 2);
             // The tap at y = 0.2 erases index 0. The selected line at y = 0.8 slides from index 2
             // to 1, so the selection must slide with it, and its z is renumbered to the new
             // index.
             EXPECT_EQ(s.selected, 1);
             EXPECT_EQ(s.elements[1].points[0].y(), 0.8);
             EXPECT_EQ(s.elements[1].z, 1);
         }},
        {"an icon dragged under select moves and is selected",
         [](auto& s) {
             s.elements = {icon({0.5, 0.5})};
         },
         [](auto& t) {
             // Two moves make one gesture, so the drag takes a single undo copy and not one per
             // move.
             t.dragFractions({{0.5, 0.5}, {0.55, 0.5}, {0.6, 0.55}});
         },
         [](const auto& s) {
             EXPECT_NEAR(s.elements[0].x, 0.6, 1e-9);
             EXPECT_NEAR(s.elements[0].y, 0.55, 1e-9);
             EXPECT_EQ(s.selected, 0);
             EXPECT_EQ(s.undo.size(), 1);
         }},
        {"a drag on an icon under another tool neither moves nor draws",
         [](auto& s) {
             s.setTool("line");
             s.elements = {icon({0.5, 0.5})};
         },
         [](auto& t) {
             // The icon takes the press even while the line tool is active, so no line is started
             // from it.
             t.dragFractions({{0.5, 0.5}, {0.7, 0.7}});
         },
         [](const auto& s) {
             ASSERT_EQ(s.elements.size(), 1);
             EXPECT_EQ(s.elements[0].x, 0.5);
         }},
        {"the icon resize handle grows by the drag over 88",
         [](auto& s) {
             s.elements = {icon({0.5, 0.5})};
             s.selected = 0;
         },
         [](auto& t) {
             // At scale 1 the resize handle sits 22 pixels right of and below the icon's centre.
             // Both directions count: (44 + 44) / 88 = 1 is added to the scale of 1, which gives
             // 2.
             t.dragPixels(t.at(0.5, 0.5) + QPointF(22, 22), {44, 44});
         },
         [](const auto& s) {
             EXPECT_NEAR(s.elements[0].scale, 2.0, 1e-9);
             EXPECT_EQ(s.undo.size(), 1);
         }},
        {"a stored scale far beyond the limit is shown and edited within it",
         [](auto& s) {
             RouteEl huge = icon({0.5, 0.5});
             huge.scale = 1e6;
             s.elements = {huge};
             s.selected = 0;
         },
         [](auto& t) {
             // The scale is held at 4 before anything is worked out from it, which puts the handle
             // at 22 * 4 = 88 pixels from the centre. The drag then gives 4 + (-44 - 44) / 88 = 3.
             // Starting from the stored million, the same drag would still end at the limit.
             t.dragPixels(t.at(0.5, 0.5) + QPointF(88, 88), {-44, -44});
         },
         [](const auto& s) { EXPECT_NEAR(s.elements[0].scale, 3.0, 1e-9); }},
        {"the rotation knob turns the icon towards the pointer",
         [](auto& s) {
             s.elements = {icon({0.5, 0.5})};
             s.selected = 0;
         },
         [](auto& t) {
             // The knob is 40 pixels above the centre. The drag ends at (60, 0) from the centre,
             // straight to its right, where the pointer's angle is 0; the added 90 makes a knob
             // straight up mean no rotation.
             t.dragPixels(t.at(0.5, 0.5) + QPointF(0, -40), {60, 40});
         },
         [](const auto& s) { EXPECT_NEAR(s.elements[0].rotation, 90, 1e-9) << "pointer to the right: 0 + 90"; }},
        {"a shape never resizes below 0.02",
         [](auto& s) {
             s.elements = {shape({0.4, 0.4, 0.1, 0.1})};
             s.selected = 0;
         },
         [](auto& t) {
             // The press is on the shape's bottom right corner at 0.4 + 0.1 = 0.5. The drag asks
             // for a box turned inside out, and both sides stop at the minimum instead of going
             // negative.
             t.dragPixels(t.at(0.5, 0.5), {-300, -300});
         },
         [](const auto& s) {
             EXPECT_NEAR(s.elements[0].w, 0.02, 1e-9);
             EXPECT_NEAR(s.elements[0].h, 0.02, 1e-9);
         }},
        {"an arrow head follows its handle",
         [](auto& s) {
             s.elements = {arrow({0.2, 0.2}, {0.5, 0.5})};
             s.selected = 0;
         },
         [](auto& t) {
             // 80 of 800 pixels move the head by 0.1, from 0.5 to 0.6, while the tail stays where
             // it was.
             t.dragPixels(t.at(0.5, 0.5), {80, 0});
         },
         [](const auto& s) {
             EXPECT_NEAR(s.elements[0].x2, 0.6, 1e-9);
             EXPECT_NEAR(s.elements[0].x1, 0.2, 1e-9);
             EXPECT_EQ(s.undo.size(), 1);
         }},
        {"the hand drags the view without limits", [](auto& s) { s.setTool("hand"); },
         [](auto& t) {
             // The pan is kept in widget pixels, so the drag arrives in it unchanged, even at more
             // than twice the canvas width.
             t.dragPixels(t.at(0.5, 0.5), {-2000, 30});
         },
         [](const auto& s) { EXPECT_EQ(s.pan, QPointF(-2000, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state supplies the default elements and tool, and the fields the cases touch are
        // put back one by one. The state is not replaced as a whole, because that would also lose
        // canvasSize, which was set when the canvas was shown.
        SiteRouteEditorState fresh;
        state.elements = fresh.elements;
        // Cases that set no tool rely on this default, which is select.
        state.tool = fresh.tool;
        state.selected = -1;
        state.crop.reset();
        state.undo.clear();
        state.zoom = 1;
        state.pan = {};
        c.setup(state);
        c.act(*this);
        c.check(state);
    }
}

TEST_F(RouteCanvasTest, DrawingsCarryTheDefaultsAndOnlyFinishedOnesStay)
{
    state.setTool("line");
    state.color = 0xFF4FA8E8;
    state.width = 6;
    state.strokeStyle = "dot";
    // The press and the two moves give the three points; the release repeats the last position and
    // adds none. Unlike a crop, a drawn line is not clamped, so 1.3 is stored.
    dragFractions({{0.1, 0.1}, {0.2, 0.2}, {1.3, 0.2}});
    ASSERT_EQ(state.elements.size(), 1);
    const RouteEl& drawn = state.elements[0];
    EXPECT_EQ(drawn.points.size(), 3);
    EXPECT_NEAR(drawn.points[2].x(), 1.3, 1e-9) << "positions past the edge stay as drawn";
    EXPECT_EQ(drawn.color, 0xFF4FA8E8u);
    EXPECT_EQ(drawn.width, 6);
    EXPECT_EQ(drawn.strokeStyle, "dot");

    // A drag that made a single point: discarded with its undo copy.
    state.onPanStart({0.5, 0.5});
    // No move comes between start and end, so the line has only its first point. The one undo copy
    // left is that of the line drawn above.
    state.onPanEnd();
    EXPECT_EQ(state.elements.size(), 1);
    EXPECT_EQ(state.undo.size(), 1);

    state.setTool("select");
    state.selected = 0;
    state.setTool("arrow");
    EXPECT_EQ(state.selected, -1);
    state.setTool("select");
    EXPECT_EQ(state.selected, -1) << "switching back does not restore it";
}

TEST_F(RouteCanvasTest, UndoKeepsFortyCopiesAndRestoresOnlyElements)
{
    // Runs 41 times, one more than the limit of 40. The copies hold 0 to 40 elements, so the
    // oldest one, the empty drawing, has to make room.
    for (int i = 0; i <= SiteRouteEditorState::maxUndo; ++i) {
        state.pushUndo();
        state.elements.append(line({{0, 0}, {1, 1}}, i));
    }
    ASSERT_EQ(state.undo.size(), 40);
    EXPECT_EQ(state.undo.first().size(), 1) << "the copy of the empty drawing was dropped";
    for (int i = 0; i < 40; ++i)
        state.undoAction();
    // The 40 undos go back to the oldest copy left, which has one element; the empty drawing can
    // no longer be reached.
    EXPECT_EQ(state.elements.size(), 1);
    state.undoAction();
    EXPECT_EQ(state.elements.size(), 1) << "nothing left to undo";

    state.pushUndo();
    state.elements.append(icon({0.3, 0.3}, 1));
    state.selected = 1;
    state.crop = QRectF(0.1, 0.1, 0.5, 0.5);
    state.undoAction();
    EXPECT_EQ(state.elements.size(), 1);
    // Index 1 would point past the end of the restored list, so an undo has to drop the selection.
    EXPECT_EQ(state.selected, -1);
    EXPECT_TRUE(state.crop.has_value()) << "the crop is not part of an undo copy";

    // Undo copies are deep: changing the drawing leaves them as they were.
    state.pushUndo();
    state.elements[0].points[0] = {0.9, 0.9};
    EXPECT_EQ(state.undo.last()[0].points[0], QPointF(0, 0));
}

TEST_F(RouteCanvasTest, OrderAndDeletionRenumberZ)
{
    state.elements = {line({{0, 0}, {1, 0}}, 0), arrow({0, 0}, {1, 1}, 1), shape({0.1, 0.1, 0.2, 0.2}, 2)};
    state.selected = 2;
    state.sendBack();
    EXPECT_TRUE(state.elements[0].isShape());
    // The selection follows the element and not the index: the shape goes from 2 to 0 here and
    // back to 2 below.
    EXPECT_EQ(state.selected, 0);
    state.bringFront();
    EXPECT_TRUE(state.elements[2].isShape());
    EXPECT_EQ(state.selected, 2);
    state.selected = 0;
    state.deleteSelected();
    EXPECT_EQ(state.selected, -1);
    ASSERT_EQ(state.elements.size(), 2);
    EXPECT_EQ(state.elements[0].z, 0);
    EXPECT_EQ(state.elements[1].z, 1);
    // One copy each for sendBack(), bringFront() and deleteSelected().
    EXPECT_EQ(state.undo.size(), 3);
    state.deleteAt(5);
    EXPECT_EQ(state.undo.size(), 3) << "an index out of range does nothing";
}

TEST_F(RouteCanvasTest, CropCornersKeepAMinimumGap)
{
    state.setTool("crop");
    state.crop = QRectF(QPointF(0.2, 0.2), QPointF(0.6, 0.6));
    // 400 pixels are 0.5, which would take the left edge to 0.7. It stops 0.05 short of the right
    // edge, at 0.6 - 0.05 = 0.55.
    dragPixels(at(0.2, 0.2), {400, 0}); // "tl" pushed past the right edge
    ASSERT_TRUE(state.crop.has_value());
    EXPECT_NEAR(state.crop->left(), 0.55, 1e-9);
    // This crop is 0.02 wide, narrower than the gap of 0.05. The right edge would have to be at
    // least 0.98 + 0.05 = 1.03 and at most 1.0, so there is no place for it and the drag must
    // leave it alone.
    state.crop = QRectF(QPointF(0.98, 0.2), QPointF(1.0, 0.6));
    state.dragCropCorner("tr", {-8, 0});
    EXPECT_EQ(state.crop->right(), 1.0) << "an empty range for the right edge changes neither edge";
    EXPECT_EQ(state.crop->top(), 0.2);
}

TEST_F(RouteCanvasTest, WheelAndZoomBar)
{
    const QPointF inside = at(0.25, 0.25);
    wheel(inside, 120);
    EXPECT_NEAR(state.zoom, 1.1, 1e-9);
    // The pan has to change along with the zoom to keep this point in place. QPointF compares with
    // a small tolerance, so rounding does not break the equality.
    EXPECT_EQ(canvas.widgetPoint({0.25, 0.25}), inside) << "the point under the pointer stays";

    state.zoom = 3.0;
    state.pan = {10, 20};
    // The pan is checked as well as the zoom: a step cut off at the limit must not shift the view
    // as if the zoom had changed.
    wheel(inside, 120);
    EXPECT_EQ(state.zoom, 3.0);
    EXPECT_EQ(state.pan, QPointF(10, 20)) << "at the limit the view does not move";
    state.zoom = 0.5;
    wheel(inside, -120);
    // An angle of 0 has no direction, so it must not count as a step.
    wheel(inside, 0);
    EXPECT_EQ(state.zoom, 0.5);
    EXPECT_EQ(state.pan, QPointF(10, 20));

    state.setTool("hand");
    state.zoom = 1;
    wheel(inside, 120);
    EXPECT_EQ(state.zoom, 1) << "the hand overlay takes the wheel";
    state.setTool("select");

    test::click(&canvas, canvas.zoomPartRect(SiteRouteCanvas::ZoomPart::zoomIn).center());
    EXPECT_NEAR(state.zoom, 1.25, 1e-9);
    test::click(&canvas, canvas.zoomPartRect(SiteRouteCanvas::ZoomPart::zoomOut).center());
    EXPECT_NEAR(state.zoom, 1.0, 1e-9);
    // fit sets both parts of the view back: the zoom to 1 and the pan to zero.
    test::click(&canvas, canvas.zoomPartRect(SiteRouteCanvas::ZoomPart::fit).center());
    EXPECT_EQ(state.zoom, 1);
    EXPECT_EQ(state.pan, QPointF());
    EXPECT_TRUE(state.elements.isEmpty()) << "the bar's presses never reach the drawing";
}

TEST_F(RouteCanvasTest, ZoomEntries)
{
    const struct {
        const char* text;
        // The entries run in order on one state. 1000 percent would be 10.0 and is held at 3.0, 10
        // percent would be 0.1 and is raised to 0.5, and "abc" is no number, so the 1.5 of the
        // entry before stays.
        double zoom;
    } entries[] = {{"1000", 3.0}, {"10", 0.5}, {"150", 1.5}, {"abc", 1.5}, {"", 1.5}};
    for (const auto& e : entries) {
        state.applyZoomPercent(e.text);
        EXPECT_NEAR(state.zoom, e.zoom, 1e-9) << e.text;
    }

    // Has to be set up before the click, because the dialog is opened and answered during it. It
    // starts from the 1.5 the loop left, hence "150".
    test::onNextDialog<ZoomPercentDialog>([](ZoomPercentDialog* dialog) {
        EXPECT_EQ(dialog->field()->text(), "150");
        dialog->field()->setText("1000");
        emit dialog->field()->returnPressed();
    });
    test::click(&canvas, canvas.zoomPartRect(SiteRouteCanvas::ZoomPart::percent).center());
    EXPECT_EQ(state.zoom, 3.0);
}

TEST_F(RouteCanvasTest, TheFinishedImageLeavesOutMarksAndTheView)
{
    state.elements = {line({{0.1, 0.5}, {0.9, 0.5}}), shape({0.6, 0.1, 0.2, 0.2}, 1)};
    state.elements[1].color = 0xFF111111;
    state.selected = 1;
    state.crop = QRectF(QPointF(0.1, 0.1), QPointF(0.5, 0.5));
    state.zoom = 2;
    state.pan = {-300, -100};
    // The argument scales the 800 x 600 canvas, giving 1600 x 1200. Selection, crop, zoom and pan
    // are all set beforehand, so each would show in the image if render() took it over.
    const QImage image = canvas.render(2);
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    // The shape's left edge at x = 480 logical; its selection mark would sit 5 outside.
    EXPECT_EQ(image.pixelColor(2 * 480 - 2 * 5 + 1, 2 * 60 - 2 * 5 + 1), QColor(Qt::white)) << "no handle marks";
    // (300, 200) is the fraction (0.375, 0.33), which lies within the crop and clear of both
    // elements.
    EXPECT_EQ(image.pixelColor(2 * 300, 2 * 200), QColor(Qt::white)) << "no crop tint";
    // On the shape's left edge, 0.6 * 800 = 480, between its top at 60 and its bottom at 180. The
    // outline is found here only if zoom and pan are left out.
    EXPECT_NE(image.pixelColor(2 * 480, 2 * 100), QColor(Qt::white)) << "the outline itself";
    EXPECT_EQ(state.zoom, 2) << "the view is untouched";

    // A stored scale of a million draws at the editor's limit.
    RouteEl huge = icon({0.5, 0.5});
    huge.scale = 1e6;
    state.elements = {huge};
    EXPECT_FALSE(canvas.render(1).isNull());
}

// The canvas as a user sees it: base photo, dashed line, arrow, three shapes, a selected
// icon with its handles and a crop rectangle.
TEST(RouteCanvasScreenshot, ScreenshotOfADrawing)
{
    // Declared before the canvas, so it is still there while the canvas loads its pictures and
    // until the canvas is destroyed.
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@hq", "관리자", "admin");
    const auto png = [](QSize size, const std::function<void(QPainter&)>& draw) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(0xDD, 0xE5, 0xD0));
        QPainter p(&image);
        draw(p);
        // The painter has to finish before the image is saved.
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // 1200 x 800 has the same 3:2 proportion as the 900 x 600 area of the canvas below.
    const QByteArray site = png({1200, 800}, [](QPainter& p) {
        p.fillRect(150, 120, 380, 260, QColor(0xB8, 0xC4, 0xD6));
        p.fillRect(660, 160, 360, 420, QColor(0xC9, 0xB8, 0xA6));
        p.fillRect(0, 600, 1200, 70, QColor(0x99, 0x99, 0x99));
    });
    const QByteArray cone = png({64, 64}, [](QPainter& p) {
        p.setBrush(QColor(0xFF, 0x6D, 0x00));
        p.drawPolygon(QPolygon({{32, 4}, {58, 60}, {6, 60}}));
    });
    test::putObject("site-routes", "base/s/1.png", site, "image/png");
    test::putObject("site-routes", "icon/s/2.png", cone, "image/png");

    SiteRouteEditorState state;
    SiteRouteCanvas canvas(&state);
    canvas.resize(902, 602);
    canvas.show();
    state.baseUrl = test::publicUrl("site-routes", "base/s/1.png");
    RouteEl dashed = line({{0.05, 0.86}, {0.3, 0.86}, {0.45, 0.6}, {0.7, 0.55}});
    dashed.strokeStyle = "dash";
    dashed.color = 0xFFFFD400;
    dashed.width = 5;
    RouteEl way = arrow({0.72, 0.8}, {0.9, 0.62}, 1);
    way.color = 0xFFFF8A00;
    RouteEl circle = shape({0.15, 0.2, 0.14, 0.2}, 2);
    circle.shape = "circle";
    circle.color = 0xFFE03131;
    RouteEl box = shape({0.6, 0.25, 0.2, 0.3}, 3);
    box.strokeStyle = "dot";
    box.color = 0xFF4FA8E8;
    RouteEl triangle = shape({0.35, 0.12, 0.1, 0.14}, 4);
    triangle.shape = "triangle";
    triangle.color = 0xFF8BC34A;
    RouteEl placed = icon({0.5, 0.72}, 5);
    placed.imageUrl = test::publicUrl("site-routes", "icon/s/2.png");
    placed.scale = 1.4;
    placed.rotation = 15;
    state.elements = {dashed, way, circle, box, triangle, placed};
    state.selected = 5;
    state.crop = QRectF(QPointF(0.03, 0.08), QPointF(0.95, 0.95));
    // The fields were written directly, so the canvas has to be told. The wait then covers the
    // loading of the photo and the icon, without which the pixel checks would depend on timing.
    state.notify();
    ASSERT_TRUE(test::waitUntil([&] { return !canvas.imagesLoading(); }));
    QApplication::processEvents();

    const QImage shot = canvas.grab().toImage();
    // The photo shows through where nothing is drawn; the icon's picture is in place.
    EXPECT_EQ(shot.pixelColor(canvas.widgetPoint({0.25, 0.05}).toPoint()).rgb(), QColor(0xDD, 0xE5, 0xD0).rgb());
    // Slightly below the icon's centre, inside the orange cone. The ground colour has a blue of
    // 208, so the limit of 60 tells the cone from the photo behind it.
    const QColor iconCentre = shot.pixelColor(canvas.widgetPoint({0.5, 0.73}).toPoint());
    EXPECT_GT(iconCentre.red(), 200);
    EXPECT_LT(iconCentre.blue(), 60);
    // Pictures are written only when the variable names a directory; the checks above run either
    // way. The second file shows the same drawing without its handles and crop.
    if (const QString dir = qEnvironmentVariable("VELTARO_SHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(QDir(dir).filePath("route_canvas.png"));
        canvas.render(1).save(QDir(dir).filePath("route_canvas_finished.png"));
    }
}
