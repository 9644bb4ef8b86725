#include "platform/image/scaled_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

namespace veltaro {
namespace {

QByteArray encoded(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(ScaledImage, DecodesAtTheShownSizeKeepingTheAspectAndNeverEnlarges)
{
    const QByteArray camera = encoded({3200, 2400}, "JPEG");
    const QByteArray png = encoded({1000, 2000}, "PNG");
    struct Case {
        const QByteArray* bytes;
        QSize box;
        QSize expected;
    };
    const QList<Case> cases = {
        {&camera, {480, 480}, {480, 360}},
        {&camera, {100, 400}, {100, 75}},
        {&camera, {}, {3200, 2400}},           // no box: the whole picture
        {&camera, {4000, 4000}, {3200, 2400}},  // never enlarged
        {&png, {480, 480}, {240, 480}},
    };
    for (const Case& c : cases) {
        const QImage image = decodeToFit(*c.bytes, c.box);
        EXPECT_EQ(image.size(), c.expected) << c.box.width() << "x" << c.box.height();
        // The left half is still red: scaled, not cut.
        EXPECT_GT(qRed(image.pixel(image.width() / 4, image.height() / 2)), 200);
        EXPECT_LT(qGreen(image.pixel(image.width() / 4, image.height() / 2)), 60);
    }
    EXPECT_EQ(encodedImageSize(camera), QSize(3200, 2400));
}

TEST(ScaledImage, ThumbnailsAreSquaresCutFromTheMiddle)
{
    const QImage wide = decodeSquareThumbnail(encoded({3200, 1200}, "JPEG"), 56);
    EXPECT_EQ(wide.size(), QSize(56, 56));
    const QImage tall = decodeSquareThumbnail(encoded({300, 900}, "PNG"), 112);
    EXPECT_EQ(tall.size(), QSize(112, 112));
}

TEST(ScaledImage, BytesThatAreNoImageGiveNothing)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("plain text named .png"), encoded({40, 30}, "PNG").left(20)}) {
        EXPECT_TRUE(decodeToFit(bytes, {100, 100}).isNull());
        EXPECT_TRUE(decodeSquareThumbnail(bytes, 56).isNull());
    }
    EXPECT_FALSE(encodedImageSize(QByteArray("plain text")).isValid());
}

} // namespace
} // namespace veltaro
