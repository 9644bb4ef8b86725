/*
 * Exercises SignSlot, a signature box that is aligned to a table cell but lives on the form
 * surface, so that it can grow past the cell. The fixture plays the owner: the slot reports taps,
 * scales, offsets and clearing through callbacks, the owner stores the new value and hands it back
 * with setValues, and the slot redraws from that. Selection is the slot's own state and survives
 * such updates. The tests cover geometry first, then mouse and keyboard input.
 */
#include "desktop/widgets/kit/sign_slot.h"

#include "support/keys.h"
#include "support/mouse_events.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include <stdexcept>

namespace veltaro {
namespace {

// Makes a small red seal on a transparent ground and returns it as PNG bytes, the form in which
// the slot takes its image. At 92 x 80 it is twice the 46 x 40 box the tests expect at scale 1.
QByteArray sealPng()
{
    QImage image(92, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xD0, 0x20, 0x20), 4));
    painter.drawEllipse(QRectF(8, 2, 76, 76));
    QFont font;
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(8, 2, 76, 76), Qt::AlignCenter, QStringLiteral("직인"));
    // Painting has to end before the image is saved, since the painter holds the image until then.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A form surface (the host) with a table cell (the anchor) nested in a container.
class SignSlotTest : public ::testing::Test {
protected:
    // The cell sits two levels below the host, which lets the tests move an ancestor as well as
    // the cell itself. Its 80 x 50 size is the base for the positions expected below.
    void SetUp() override
    {
        host.resize(400, 300);
        host.setStyleSheet(QStringLiteral("background: white;"));
        container = new QWidget(&host);
        container->setGeometry(40, 40, 300, 200);
        cell = new QFrame(container);
        cell->setGeometry(60, 60, 80, 50);
        cell->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #888; }"));
        values.image = sealPng();
        values.emptyLabel = QStringLiteral("＋ 직인/서명");
        slot = new SignSlot(cell, &host, callbacks());
        slot->setValues(values);
        host.show();
    }

    // An owner that stores every report and rebuilds the slot with it.
    SignSlotCallbacks callbacks(bool movable = true)
    {
        SignSlotCallbacks c;
        c.onTap = [this] { ++taps; };
        // Stores the value before handing it back, all within the slot's own callback, so the
        // slot's values change in the middle of a drag. The next report builds on what was stored
        // here.
        c.onScale = [this](double scale) {
            scales.append(scale);
            values.scale = scale;
            slot->setValues(values);
        };
        c.onClear = [this] { ++clears; };
        // Without this branch onMove stays an empty function, which is how the slot learns that it
        // may not be dragged.
        if (movable) {
            c.onMove = [this](QPointF offset) {
                moves.append(offset);
                values.offset = offset;
                slot->setValues(values);
            };
        }
        return c;
    }
    void select()
    {
        // A click toggles the selection, so this expects a filled slot that is not selected yet.
        test::click(slot, slot->boxRect().center());
        ASSERT_TRUE(slot->isSelected());
    }
    // Rounds to whole pixels before mapping, which is close enough for the childAt lookups it
    // serves.
    QPointF inHost(const QPointF& slotPoint) const { return slot->mapTo(&host, slotPoint.toPoint()); }

    // The host is held by value and owns the widgets below it through Qt's parent links, so the
    // raw pointers need no delete.
    QWidget host;
    QWidget* container = nullptr;
    QFrame* cell = nullptr;
    SignSlot* slot = nullptr;
    SignSlotValues values;
    int taps = 0;
    int clears = 0;
    QList<double> scales;
    QList<QPointF> moves;
};

TEST(SignSlotBoxTest, SizeIsBaseTimesScaleWithinClamps)
{
    struct Case {
        double baseWidth, baseHeight, scale;
        QSizeF box;
    };
    const Case cases[] = {
        {46, 40, 1.0, {46, 40}},     {46, 40, 0.4, {24, 16}}, // 18.4 widened to 24
        {120, 100, 2.4, {240, 160}}, {54, 26, 0.4, {24, 12}}, // both lower clamps
        {200, 150, 2.4, {240, 160}},                          // both upper clamps
    };
    // Width and height are clamped separately, width to 24..240 and height to 12..160, so the
    // proportions may change: 120 x 100 at 2.4 would be 288 x 240 and becomes 240 x 160.
    for (const Case& c : cases) {
        const QSizeF box = SignSlot::boxSize(c.baseWidth, c.baseHeight, c.scale);
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9) << c.baseWidth << " x " << c.scale;
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9) << c.baseHeight << " x " << c.scale;
    }
}

TEST_F(SignSlotTest, BoxIsAlignedInItsCellThenShifted)
{
    // Centred by default: (80 - 46) / 2 = 17 and (50 - 40) / 2 = 5.
    EXPECT_EQ(slot->boxInAnchor(), QRectF(17, 5, 46, 40));
    values.offset = QPointF(10, -3);
    values.alignment = Qt::AlignRight | Qt::AlignVCenter;
    slot->setValues(values);
    // Right alignment puts the left edge at 80 - 46 = 34, and the offset is added afterwards,
    // giving 44; the top goes from 5 to 2.
    EXPECT_EQ(slot->boxInAnchor(), QRectF(80 - 46 + 10, 5 - 3, 46, 40));

    // An empty slot shows its label where the alignment puts it; the offset does not apply.
    values.image.reset();
    slot->setValues(values);
    const QRectF label = slot->boxInAnchor();
    // Flush with the cell's right edge and centred on half its height of 50; with the offset of
    // (10, -3) applied these would be 90 and 22.
    EXPECT_NEAR(label.right(), 80, 1e-9);
    EXPECT_NEAR(label.center().y(), 25, 1e-9);
}

TEST_F(SignSlotTest, FloatsOnTheHostBeyondItsCell)
{
    values.scale = 2.4; // 110.4 x 96 in an 80 x 50 cell
    slot->setValues(values);
    EXPECT_EQ(slot->parentWidget(), &host);
    const QRect cellOnHost(cell->mapTo(&host, QPoint(0, 0)), cell->size());
    // boxRect() is in the slot's own coordinates, so adding the slot's position gives host
    // coordinates, comparable with the cell's.
    const QRect boxOnHost = slot->boxRect().translated(slot->pos()).toAlignedRect();
    EXPECT_TRUE(boxOnHost.contains(cellOnHost));
    // The part outside the cell still takes the pointer.
    const QPoint outside(cellOnHost.left() - 10, cellOnHost.top() - 10);
    // The centred box overhangs by (110.4 - 80) / 2 = 15.2 at the sides and (96 - 50) / 2 = 23
    // above and below, so a point 10 outside the corner is still on it.
    ASSERT_FALSE(cellOnHost.contains(outside));
    EXPECT_EQ(host.childAt(outside), slot);
}

TEST_F(SignSlotTest, FollowsItsCellWhenTheFormMoves)
{
    const QPoint before = slot->pos();
    // From (60, 60), so the slot must shift by (10, 20). Moving the container from (40, 40) to
    // (20, 40) then takes 20 off x, which leaves (-10, 20) in total.
    cell->move(70, 80);
    EXPECT_EQ(slot->pos(), before + QPoint(10, 20));
    container->move(20, 40); // an ancestor of the cell
    EXPECT_EQ(slot->pos(), before + QPoint(-10, 20));
    EXPECT_EQ(slot->boxInAnchor(), QRectF(17, 5, 46, 40));
    cell->hide();
    EXPECT_FALSE(slot->isVisible());
}

TEST_F(SignSlotTest, GoesWithItsCellAndRefusesAHostOutsideTheForm)
{
    // The slot is the host's child, so Qt does not delete it along with the cell. It has to go by
    // watching the cell, and the wait leaves room for a deferred delete.
    QPointer<SignSlot> watched(slot);
    delete cell;
    EXPECT_TRUE(test::waitUntil([&] { return watched.isNull(); }));

    QWidget elsewhere;
    QWidget otherCell;
    // The anchor must lie inside the host; here the two are unrelated top-level widgets.
    EXPECT_THROW(SignSlot(&otherCell, &elsewhere), std::invalid_argument);
}

TEST_F(SignSlotTest, TapSelectsAndShowsHandlesOnlyWhileSelected)
{
    // Four pixels outside the box corner, a place the slot does not claim while it is unselected.
    const QPointF margin = slot->boxRect().topLeft() - QPointF(4, 4);
    EXPECT_NE(host.childAt(inHost(margin).toPoint()), slot); // the margin leaves clicks to the form
    select();
    EXPECT_EQ(host.childAt(inHost(slot->removeHandleRect().center()).toPoint()), slot);
    EXPECT_EQ(host.childAt(inHost(slot->resizeHandleRect().center()).toPoint()), slot);
    EXPECT_EQ(taps, 0); // a filled slot never asks for a signature

    values.scale = 1.5;
    values.offset = QPointF(3, 3);
    slot->setValues(values);
    EXPECT_TRUE(slot->isSelected()); // owner's rebuilds keep the selection
    test::click(slot, slot->boxRect().center());
    EXPECT_FALSE(slot->isSelected());
}

TEST_F(SignSlotTest, EmptySlotTapAsksForASignature)
{
    values.image.reset();
    slot->setValues(values);
    test::click(slot, slot->boxRect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(slot->isSelected());
}

TEST_F(SignSlotTest, ResizeHandleReportsScaleFromHorizontalMovement)
{
    select();
    // The pointer's screen positions; the slot changes size and place under it.
    const QPointF handle = slot->mapToGlobal(slot->resizeHandleRect().center());
    auto at = [&](double dx, double dy) { return handle + QPointF(dx, dy); };
    test::sendMouseAtGlobal(slot, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    test::sendMouseAtGlobal(slot, QEvent::MouseMove, at(23, 0), Qt::LeftButton); // half a base width of 46
    // The report is the stored scale plus the horizontal distance over the base width: 1.0 + 23 /
    // 46 = 1.5, and the box becomes 46 x 1.5 = 69 wide.
    ASSERT_EQ(scales.size(), 1);
    EXPECT_DOUBLE_EQ(scales.last(), 1.5);
    EXPECT_NEAR(slot->boxRect().width(), 69, 1e-9); // the box follows the stored value

    test::sendMouseAtGlobal(slot, QEvent::MouseMove, at(23, 40), Qt::LeftButton); // vertical only: ignored
    EXPECT_EQ(scales.size(), 1);
    test::sendMouseAtGlobal(slot, QEvent::MouseMove, at(46, 40), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(scales.last(), 2.0); // each report starts from the stored scale
    // Far overshoots in both directions: the scale is clamped before it is reported, so the owner
    // never receives a value beyond the limits here.
    test::sendMouseAtGlobal(slot, QEvent::MouseMove, at(-500, 40), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(scales.last(), SignSlot::minScale);
    test::sendMouseAtGlobal(slot, QEvent::MouseMove, at(2000, 40), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(scales.last(), SignSlot::maxScale);
    test::sendMouseAtGlobal(slot, QEvent::MouseButtonRelease, at(2000, 40), Qt::NoButton);
    EXPECT_TRUE(slot->isSelected()); // a drag is not a tap
}

TEST_F(SignSlotTest, DragMovesOnlyASelectedMovableSlot)
{
    const QPointF centre = slot->boxRect().center();
    // On an unselected slot a drag neither moves it nor counts as the tap that would select it.
    test::drag(slot, {centre, centre + QPointF(15, 7)});
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_FALSE(slot->isSelected());

    select();
    const QPointF start = slot->boxRect().center();
    // Uses screen positions because the slot moves under the pointer after the first report;
    // points relative to the slot would shift with it.
    test::dragOnScreen(slot, {start, start + QPointF(15, 7), start + QPointF(20, 7)});
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves.first(), QPointF(15, 7));
    // onMove carries the whole new offset, not the step since the last event: 5 further right
    // gives (20, 7), not (5, 0).
    EXPECT_EQ(moves.last(), QPointF(20, 7));
    EXPECT_EQ(slot->boxInAnchor(), QRectF(17 + 20, 5 + 7, 46, 40));
}

TEST_F(SignSlotTest, WithoutOnMoveOnlyTheHandlesWork)
{
    slot->setCallbacks(callbacks(/*movable=*/false));
    select();
    const QPointF centre = slot->boxRect().center();
    // The slot is selected, so the missing onMove is the one thing that keeps it in place.
    test::drag(slot, {centre, centre + QPointF(30, 30)});
    EXPECT_TRUE(moves.isEmpty());

    const QPointF handle = slot->resizeHandleRect().center();
    // Half a base width to the left takes 0.5 off the scale of 1.0.
    test::drag(slot, {handle, handle + QPointF(-23, 0)});
    ASSERT_EQ(scales.size(), 1);
    EXPECT_DOUBLE_EQ(scales.last(), 0.5);

    test::click(slot, slot->removeHandleRect().center());
    EXPECT_EQ(clears, 1);
}

// From the keyboard: Tab reaches the slot, Enter or Space taps it (an empty one asks for a
// signature, a filled one is selected and let go), and Delete removes a selected image.
TEST_F(SignSlotTest, TheKeyboardReachesTapsAndClearsTheSlot)
{
    auto* before = new QLineEdit(&host);
    before->setGeometry(10, 10, 100, 24);
    // Key events go to the focus widget of the active window, so the host must be active before
    // Tab is pressed.
    test::showActive(&host);
    QWidget::setTabOrder(before, slot);
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::pressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), slot);

    // Each key is pressed twice, once to select and once to let go, so the slot ends unselected
    // for the Delete check that follows.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        ASSERT_TRUE(test::pressKey(key, key == Qt::Key_Space ? QStringLiteral(" ") : QString()));
        EXPECT_TRUE(slot->isSelected());
        ASSERT_TRUE(test::pressKey(key, key == Qt::Key_Space ? QStringLiteral(" ") : QString()));
        EXPECT_FALSE(slot->isSelected());
    }
    ASSERT_TRUE(test::pressKey(Qt::Key_Delete));
    EXPECT_EQ(clears, 0) << "only a selected image is removed";
    // The keypad's Enter is a separate key code from Return and must select too; with the image
    // selected, Delete now reports a clear.
    ASSERT_TRUE(test::pressKey(Qt::Key_Enter));
    ASSERT_TRUE(test::pressKey(Qt::Key_Delete));
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(taps, 0);

    values.image.reset();
    slot->setValues(values);
    // Without an image both keys report a tap, one each, where the filled slot above reported
    // none.
    ASSERT_TRUE(test::pressKey(Qt::Key_Return));
    ASSERT_TRUE(test::pressKey(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_EQ(taps, 2) << "an empty slot asks for a signature";
}

} // namespace
} // namespace veltaro
