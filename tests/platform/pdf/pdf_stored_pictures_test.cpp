/*
 * Checks how photos are prepared for printing. decodeForPrint gets a smallest and a largest size
 * and should pick a cheap reduction between them, without enlarging or cropping. storedImage takes
 * a loader in place of bytes; while a StoredPictureScope is alive, repeated prints of one key
 * share a single read, and outside one each print reads again.
 */
#include "platform/image/scaled_image.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_stored_pictures.h"
#include "support/camera_images.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include <atomic>

namespace veltaro {
namespace {

using namespace pdf;

QByteArray halfRedJpeg(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the image is complete when it
    // is saved. The two coloured halves make cropping visible later.
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST(PrintedPhotos, DecodeAtASizeTheDecoderReachesWhenItPrintsAtLeast150AndAtMost200Dpi)
{
    const QByteArray camera = halfRedJpeg({4000, 3000});
    const QByteArray small = halfRedJpeg({800, 600});
    struct Case {
        const char* name;
        const QByteArray* bytes;
        // Both limits describe one printed size: 917 pixels at 150 dpi and 1223 at 200 dpi are
        // each about 6.11 inches.
        QSize least, most, expected;
    };
    // For the 4000 wide picture a quarter is 1000 and an eighth 500. 1000 fits 917 to 1223;
    // neither fits 543 to 724, so 724 is used; 500 is above 300, so 300 is used. The small picture
    // is below its minimum of 900 and stays at 800.
    const QList<Case> cases = {
        {"a quarter lies between", &camera, {917, 688}, {1223, 917}, {1000, 750}},
        {"no halving between: the largest allowed", &camera, {543, 407}, {724, 543}, {724, 543}},
        {"an eighth still too large", &camera, {200, 150}, {300, 225}, {300, 225}},
        {"never enlarged", &small, {900, 675}, {1200, 900}, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = decodeForPrint(*c.bytes, c.least, c.most);
        EXPECT_EQ(image.size(), c.expected);
        // Scaled, not cut: the left half is still red and the right one white.
        EXPECT_GT(qRed(image.pixel(image.width() / 4, image.height() / 2)), 200);
        EXPECT_LT(qGreen(image.pixel(image.width() / 4, image.height() / 2)), 60);
        EXPECT_GT(qGreen(image.pixel(image.width() * 3 / 4, image.height() / 2)), 200);
    }
    // A camera held upright stores its picture sideways: the size that prints is the shown one.
    const QImage upright = decodeForPrint(test::sidewaysJpeg({3000, 4000}), {688, 917}, {917, 1223});
    // The limits apply to the upright 3000 by 4000 picture, whose quarter is 750 by 1000.
    EXPECT_EQ(upright.size(), QSize(750, 1000));
    EXPECT_TRUE(test::showsMarkUpright(upright));
    EXPECT_TRUE(decodeForPrint(QByteArray("not a picture"), {10, 10}, {20, 20}).isNull());
}

TEST(PrintedPhotos, AStoredPhotoIsReadAndDecodedOncePerScopeAndEveryTimeOutsideOne)
{
    const QString key = QStringLiteral("photo-sheets/tbm/1/1700000000000_0.jpg");
    const QByteArray bytes = halfRedJpeg({1600, 1200});
    std::atomic<int> reads = 0;
    // Each call builds a new document that shows the same key twice, so nothing can be shared
    // between calls through the document itself.
    const auto print = [&] {
        PdfDocument doc;
        doc.addPage(column({storedImage(key,
                                        [&] {
                                            ++reads;
                                            return bytes;
                                        },
                                        QSize(1600, 1200), {.height = 200}),
                            storedImage(key,
                                        [&] {
                                            ++reads;
                                            return bytes;
                                        },
                                        QSize(1600, 1200), {.height = 200})}));
        return doc.toPdf();
    };
    {
        // Needs a name to live until the end of the block; an unnamed scope would end with its own
        // statement.
        const StoredPictureScope run;
        EXPECT_FALSE(print().isEmpty());
        EXPECT_FALSE(print().isEmpty());
        EXPECT_EQ(reads, 1); // four prints of one object, in two documents
        EXPECT_EQ(storedPictureSize(key), QSize(1600, 1200));
    }
    // The scope took what it kept with it.
    EXPECT_EQ(storedPictureSize(key), std::nullopt);
    reads = 0;
    print();
    // One document, two pictures, no scope: each picture calls its loader.
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace veltaro
