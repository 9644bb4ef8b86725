/*
 * Renders QrView off screen with grab and probes single pixels to check the symbol's scale, its
 * quiet zone and its redrawing after setData. Text that does not fit a symbol leaves code() empty
 * and the view white.
 */
#include "desktop/widgets/kit/qr_view.h"

#include <gtest/gtest.h>

#include <QDir>

namespace veltaro {
namespace {

TEST(QrViewTest, PaintsTheSymbolWithAFourModuleQuietZone)
{
    QrView view(QStringLiteral("https://qr.ex/a?t=12")); // 20 bytes: version 2, 25 modules
    ASSERT_TRUE(view.code());
    EXPECT_EQ(view.code()->version(), 2);
    EXPECT_EQ(view.size(), QSize(260, 260));
    const QImage image = view.grab().toImage();
    // 25 modules plus 4 of quiet zone on both sides make 33 across, about 7.88 pixels each.
    const double module = 260.0 / 33;
    const double finderStart = 4 * module; // 31.5
    // Walks the diagonal of the top left finder: pixel 30 is still quiet zone, 32 is its dark
    // corner, and 40 lies in the second module, dark along the top row but light one row down.
    EXPECT_EQ(image.pixelColor(int(finderStart) - 1, int(finderStart) - 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(int(finderStart) + 1, int(finderStart) + 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(int(finderStart + module) + 1, int(finderStart) + 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(int(finderStart + module) + 1, int(finderStart + module) + 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(259, 259), QColor(Qt::white));
    const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QStringLiteral("qr_view.png")));
}

TEST(QrViewTest, NewTextOfTheSameLengthShowsItsOwnCode)
{
    QrView view(QStringLiteral("https://qr.ex/a?t=12"));
    const QImage first = view.grab().toImage();
    view.setData(QStringLiteral("https://qr.ex/b?t=34"));
    const QImage second = view.grab().toImage();
    EXPECT_EQ(view.code()->version(), 2);
    EXPECT_NE(first, second);
    // A fresh view of the same text must match pixel for pixel, so nothing of the first symbol may
    // remain.
    EXPECT_EQ(second, QrView(QStringLiteral("https://qr.ex/b?t=34")).grab().toImage());
}

TEST(QrViewTest, TextThatCannotBeEncodedShowsWhite)
{
    QrView view(QString(3000, u'a'));
    EXPECT_FALSE(view.code());
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(130, 130), QColor(Qt::white));
}

} // namespace
} // namespace veltaro
