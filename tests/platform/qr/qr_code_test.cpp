/*
 * Checks QrCode from the chosen version to the drawn picture. The early tests look at the encoded
 * modules alone: the size picked for a byte length, the finder pattern and the lengths that are
 * refused. The later ones go through toImage and toPng, and the last hands the PNG to the external
 * program zbarimg, so that a reader independent of the encoder judges the result. That test is
 * skipped where the program is not installed.
 */
#include "platform/qr/qr_code.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace veltaro {
namespace {

TEST(QrCodeTest, PicksSmallestVersionForLevelAndByteLength)
{
    struct Case {
        QString text;
        QrCode::Level level;
        int version;
    };
    const QString twenty = QStringLiteral("https://qr.ex/a?t=12"); // 20 ASCII bytes
    ASSERT_EQ(twenty.toUtf8().size(), 20);
    // The length that counts is in UTF-8 bytes, not characters: four Hangul syllables take 12
    // bytes and fit version 1 at M, the fifth makes 15 and passes its 14.
    const Case cases[] = {
        {twenty, QrCode::Level::M, 2},
        {QStringLiteral("0123456789abcdef"), QrCode::Level::L, 1}, // 16 bytes fit version 1 at L ...
        {QStringLiteral("0123456789abcdef"), QrCode::Level::M, 2}, // ... but not at M (14)
        {QStringLiteral("가나다라"), QrCode::Level::M, 1},         // 12 UTF-8 bytes
        {QStringLiteral("가나다라마"), QrCode::Level::M, 2},       // 15 UTF-8 bytes
    };
    for (const Case& c : cases) {
        const QrCode code = QrCode::encode(c.text, c.level);
        EXPECT_EQ(code.version(), c.version) << c.text.toStdString();
        // A symbol grows by four modules a side per version: version 1 gives 21, version 2 gives
        // 25.
        EXPECT_EQ(code.moduleCount(), 17 + 4 * c.version) << c.text.toStdString();
    }
}

TEST(QrCodeTest, FinderPatternSitsInTheCorners)
{
    const QrCode code = QrCode::encode(QStringLiteral("https://qr.ex/a?t=12"));
    const int n = code.moduleCount();
    // The checks come in transposed pairs, so they hold whichever argument of isDark is the row.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(code.isDark(0, i));
        EXPECT_TRUE(code.isDark(i, 0));
        EXPECT_TRUE(code.isDark(0, n - 1 - i));
        EXPECT_TRUE(code.isDark(n - 1 - i, 0));
    }
    // Inside the dark outer ring lies a light ring, (1, 1), around a dark centre, (3, 3).
    EXPECT_FALSE(code.isDark(1, 1));
    EXPECT_TRUE(code.isDark(3, 3));
    EXPECT_FALSE(code.isDark(7, 7)); // separator
}

TEST(QrCodeTest, RefusesEmptyAndOversizedText)
{
    EXPECT_THROW(QrCode::encode(QString()), QrError);
    EXPECT_THROW(QrCode::encode(QString(2332, u'a'), QrCode::Level::M), QrError); // version 40-M holds 2331
    EXPECT_NO_THROW(QrCode::encode(QString(2331, u'a'), QrCode::Level::M));
}

TEST(QrCodeTest, ImageHasQuietZoneAndRequestedSize)
{
    const QrCode code = QrCode::encode(QStringLiteral("https://qr.ex/a?t=12"));
    const QImage image = code.toImage(720);
    ASSERT_EQ(image.size(), QSize(720, 720));
    const double module = 720.0 / (code.moduleCount() + 8);
    // Version 2 has 25 modules, 33 with four light ones on both sides: a module is about 21.8
    // pixels and the code starts near pixel 87. Probing two pixels to either side keeps clear of
    // rounding at the edge.
    const int edge = int(4 * module);
    EXPECT_EQ(image.pixelColor(edge - 2, edge - 2), QColor(Qt::white)); // quiet zone
    EXPECT_EQ(image.pixelColor(edge + 2, edge + 2), QColor(Qt::black)); // finder corner
    EXPECT_EQ(image.pixelColor(719, 719), QColor(Qt::white));
}

// Decodes a PNG with zbarimg, the way a phone's scanner would read it.
QString scan(const QByteArray& png, const test::TempDir& dir)
{
    const QString path = dir.file(QStringLiteral("qr.png"));
    QFile file(path);
    // An empty result never equals the texts compared below, so a file that cannot be written
    // fails the test.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(png);
    // Closing flushes the data; zbarimg opens the file by its path and must find it complete.
    file.close();
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(20000);
    // zbarimg ends its output with a line break, which is not part of the text.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST(QrCodeTest, PngScansBackToTheText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    test::TempDir dir;
    const QString url = QStringLiteral("https://qr.veltaro.example/?type=board&site=3f1c9a&t=Zk81");
    EXPECT_EQ(scan(QrCode::encode(url, QrCode::Level::M).toPng(260), dir), url);
    EXPECT_EQ(scan(QrCode::encode(url, QrCode::Level::L).toPng(720), dir), url);
    const QString korean = QStringLiteral("https://qr.veltaro.example/?site=제1현장");
    EXPECT_EQ(scan(QrCode::encode(korean).toPng(260), dir), korean);
}

} // namespace
} // namespace veltaro
