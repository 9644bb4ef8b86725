/*
 * Draws on SignPadCanvas with simulated mouse events and inspects the PNG it exports, then runs
 * the whole SignPadDialog around it. The canvas collects strokes in area coordinates, which start
 * inside its border, and exports them on a transparent image, or nothing when there is no stroke.
 * showSignPad returns the open dialog at once and delivers the PNG, or an empty answer, through a
 * callback, so the tests can press its buttons in between.
 */
#include "desktop/widgets/kit/sign_pad.h"

#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

#include <optional>

namespace veltaro {
namespace {

using test::drag;

// Widget points of the canvas for area points (the area starts inside the 1.2 border).
QPointF at(double x, double y) { return {x + SignPadCanvas::borderWidth, y + SignPadCanvas::borderWidth}; }

// Gives a null image both for a missing answer and for bytes that are not a PNG.
QImage decode(const std::optional<QByteArray>& png) { return png ? QImage::fromData(*png, "PNG") : QImage(); }

TEST(SignPadCanvasTest, ExportsOneTransparentPixelPerLogicalPixel)
{
    SignPadCanvas canvas;
    drag(&canvas, {at(50, 100), at(200, 100), at(400, 100)});
    const QImage image = decode(canvas.exportPng());
    ASSERT_FALSE(image.isNull());
    // The area is the 460 x 220 canvas less 1.2 of border on each side, 457.6 x 217.6, with the
    // fractions dropped.
    EXPECT_EQ(image.size(), QSize(457, 217));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(200, 150).alpha(), 0);

    const QColor ink = image.pixelColor(200, 100);
    // A pen 2.8 wide centred on y = 100 covers 98.6 to 101.4, so pixel row 100 lies fully inside
    // the line and is opaque.
    EXPECT_EQ(ink.alpha(), 255);
    EXPECT_EQ(ink.rgb() & 0xFFFFFF, 0u); // black

    // The pen is 2.8 wide: the coverage across the line adds up to about 2.8 pixels.
    double coverage = 0;
    for (int y = 90; y < 110; ++y)
        coverage += image.pixelColor(200, y).alphaF();
    EXPECT_NEAR(coverage, 2.8, 0.3);
    // Round caps reach past the last point; a flat cap would leave nothing there.
    EXPECT_GT(image.pixelColor(400, 100).alpha() + image.pixelColor(401, 100).alpha(), 0);
    // The cap's radius is 1.4, so ink ends near x = 401.4 and pixel 403 must be clear.
    EXPECT_EQ(image.pixelColor(403, 100).alpha(), 0);
}

TEST(SignPadCanvasTest, AnswersNothingWithoutAStroke)
{
    SignPadCanvas canvas;
    EXPECT_FALSE(canvas.exportPng());

    test::click(&canvas, at(100, 100)); // a tap is not a stroke
    EXPECT_TRUE(canvas.strokes().isEmpty());
    EXPECT_FALSE(canvas.exportPng());

    drag(&canvas, {at(10, 10), at(100, 100)});
    // Proves there was something to export, so the empty result after clear() comes from clearing.
    ASSERT_TRUE(canvas.exportPng());
    canvas.clear();
    EXPECT_FALSE(canvas.exportPng());
}

TEST(SignPadCanvasTest, StrokeFollowsThePointerOutsideAndIsCutFromTheImage)
{
    SignPadCanvas canvas;
    drag(&canvas, {at(400, 50), at(450, 50), at(600, 50), at(600, 300)});
    ASSERT_EQ(canvas.strokes().size(), 1);
    const SignPadCanvas::Stroke& stroke = canvas.strokes().first();
    ASSERT_EQ(stroke.size(), 4); // the press point and every movement
    EXPECT_EQ(stroke.first(), QPointF(400, 50));
    EXPECT_EQ(stroke.last(), QPointF(600, 300));

    const QImage image = decode(canvas.exportPng());
    // Points beyond the area stay in the stroke but do not enlarge the image.
    EXPECT_EQ(image.size(), QSize(457, 217));
    EXPECT_EQ(image.pixelColor(440, 50).alpha(), 255);
}

// Holds the parent window and records what the pad answers. The callback writes into the fixture,
// and the number of calls is kept apart from the value so that a missing or repeated answer shows
// up.
class SignPadDialogTest : public ::testing::Test {
protected:
    SignPadDialog* open()
    {
        parent.resize(800, 600);
        parent.show();
        // Reset on each opening, because a test may open the pad several times on one fixture.
        answered = 0;
        answer.reset();
        return showSignPad(&parent, QStringLiteral("홍길동 서명"), [this](std::optional<QByteArray> png) {
            ++answered;
            answer = std::move(png);
        });
    }
    static QPushButton* button(SignPadDialog* dialog, const QString& text)
    {
        // Matches the caption exactly and returns null without a match, so the texts used in the
        // tests must stay equal to those on the dialog.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QWidget parent;
    int answered = 0;
    std::optional<QByteArray> answer;
};

TEST_F(SignPadDialogTest, ConfirmAnswersTheDrawing)
{
    SignPadDialog* dialog = open();
    dialog->setStyleSheet(AppTheme::desktopTheme().styleSheet); // as the program shows it
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->canvas()->size(), QSize(460, 220));
    drag(dialog->canvas(), {at(60, 150), at(120, 60), at(180, 150), at(240, 70), at(300, 140), at(380, 90)});
    test::saveShot(dialog, "sign_pad.png");
    button(dialog, QStringLiteral("입력"))->click();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(decode(answer).size(), QSize(457, 217));
}

TEST_F(SignPadDialogTest, EveryOtherEndAnswersNothing)
{
    // A drawn signature is asked about before 취소 or Esc drops it; 버리기 ends the pad.
    test::ScopedUnsavedAnswers answers(UnsavedChoice::discard);
    // Each case opens a new pad, draws if told to, ends it by finish, and says whether the
    // question about unsaved work is expected.
    struct Case {
        const char* name;
        bool draw;
        std::function<void(SignPadDialog*)> finish;
        bool asks;
    };
    const Case cases[] = {
        {"untouched pad confirmed", false, [](SignPadDialog* d) { button(d, QStringLiteral("입력"))->click(); }, false},
        {"cleared pad confirmed", true,
         [](SignPadDialog* d) {
             // Clearing takes the strokes away, so the confirmation that follows has nothing to
             // deliver and no question comes up.
             button(d, QStringLiteral("지우기"))->click();
             EXPECT_TRUE(d->isVisible()); // clearing keeps the dialog open
             button(d, QStringLiteral("입력"))->click();
         },
         false},
        {"cancelled", true, [](SignPadDialog* d) { button(d, QStringLiteral("취소"))->click(); }, true},
        {"escape", true,
         [](SignPadDialog* d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &escape);
         },
         true},
        {"untouched pad cancelled", false, [](SignPadDialog* d) { button(d, QStringLiteral("취소"))->click(); }, false},
    };
    for (const Case& c : cases) {
        // The counter runs on through the loop, so each case compares against its value at the
        // start.
        const int asked = answers.asks();
        SignPadDialog* dialog = open();
        if (c.draw)
            drag(dialog->canvas(), {at(10, 10), at(200, 200)});
        c.finish(dialog);
        // An empty answer alone proves little, as it is also the state after open(); the count
        // shows that the callback really ran, and once.
        EXPECT_EQ(answered, 1) << c.name;
        EXPECT_FALSE(answer) << c.name;
        EXPECT_EQ(answers.asks() - asked, c.asks ? 1 : 0) << c.name;
    }
}

} // namespace
} // namespace veltaro
