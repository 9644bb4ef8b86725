/*
 * Checks how encoded pictures are accepted, scaled, cropped, copied for print and painted as PDF
 * elements. The sources are made in memory with red areas or marks in known places, so a wrong cut
 * or rotation shows in the pixels even where the size is right. The table from cameraCases()
 * drives the broadest test: refused entries end at their message, accepted ones go on through the
 * screen decoders and then the PDF nodes. Only the last test works with a file on disk.
 */
#include "platform/image/scaled_image.h"
#include "platform/pdf/pdf_element.h"
#include "support/camera_images.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>

namespace veltaro {
namespace {

// Encodes a white picture whose left half is red, in the format Qt knows by the given name.
QByteArray encoded(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is saved.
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
    // The tighter side decides: 3200 x 2400 in a 100 x 400 box shrinks by 32 to 100 x 75, and 1000
    // x 2000 in a 480 square is limited by its height to 240 x 480. The empty braces give a
    // default QSize, which is invalid.
    const QList<Case> cases = {
        {&camera, {480, 480}, {480, 360}},     {&camera, {100, 400}, {100, 75}},
        {&camera, {}, {3200, 2400}},           // no box: the whole picture
        {&camera, {4000, 4000}, {3200, 2400}}, // never enlarged
        {&png, {480, 480}, {240, 480}},
    };
    for (const Case& c : cases) {
        const QImage image = decodeToFit(*c.bytes, c.box);
        EXPECT_EQ(image.size(), c.expected) << c.box.width() << "x" << c.box.height();
        // The left half is still red: scaled, not cut.
        EXPECT_GT(qRed(image.pixel(image.width() / 4, image.height() / 2)), 200);
        // White has full red as well, so it is the low green value that tells the red half from
        // the white one. The bounds are loose because JPEG is lossy.
        EXPECT_LT(qGreen(image.pixel(image.width() / 4, image.height() / 2)), 60);
    }
    EXPECT_EQ(encodedImageSize(camera), QSize(3200, 2400));
}

TEST(ScaledImage, ThumbnailsAreSquaresCutFromTheMiddle)
{
    // One source has width to spare and the other height, so the cut is needed in both directions.
    const QImage wide = decodeSquareThumbnail(encoded({3200, 1200}, "JPEG"), 56);
    EXPECT_EQ(wide.size(), QSize(56, 56));
    const QImage tall = decodeSquareThumbnail(encoded({300, 900}, "PNG"), 112);
    EXPECT_EQ(tall.size(), QSize(112, 112));
}

TEST(ScaledImage, BytesThatAreNoImageGiveNothing)
{
    // The last entry is a PNG that ends inside its header: 8 bytes of signature, 8 of chunk length
    // and type, then the width but no height.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("plain text named .png"), encoded({40, 30}, "PNG").left(20)}) {
        EXPECT_TRUE(decodeToFit(bytes, {100, 100}).isNull());
        EXPECT_TRUE(decodeSquareThumbnail(bytes, 56).isNull());
    }
    EXPECT_FALSE(encodedImageSize(QByteArray("plain text")).isValid());
}

// What one file comes to at the pick, on screen and on paper.
struct CameraCase {
    const char* name;
    QByteArray bytes;
    QSize shown;         // as the picture is meant to be seen; empty: refused
    // Null for accepted files; it is read only when shown is empty.
    const char* refusal; // what the refusal says
};

// The refusal texts contain the file name IMG_0001.jpg, which the test passes to
// requireDecodableImage, so the two must change together.
QList<CameraCase> cameraCases()
{
    const QByteArray photo = test::markedJpeg({1600, 1200});
    return {
        {"50 MP phone photo", test::markedJpeg({8160, 6120}), {8160, 6120}, nullptr},
        {"9000 x 9000 truecolour scan", test::markedPng(9000), {9000, 9000}, nullptr},
        {"photo taken upright, stored sideways", test::sidewaysJpeg({1200, 1600}), {1200, 1600}, nullptr},
        {"text named .jpg",
         QByteArray("IMG_0001.jpg\n이것은 사진이 아닙니다\n"),
         {},
         "이미지 파일이 아닙니다: IMG_0001.jpg"},
        {"JPEG cut off half-way",
         photo.left(photo.size() / 2),
         {},
         "이미지 파일이 손상되어 읽을 수 없습니다: IMG_0001.jpg"},
        // Its 8-bit twin above is taken: 16-bit samples cannot be scaled while read, and a whole
        // decoding is beyond what the readers allocate. Said too large, never damaged.
        {"9000 x 9000 scan of 16 bits a sample",
         test::markedPng(9000, 16),
         {},
         "이미지가 너무 큽니다(9000×9000, 16비트 색). 8비트 색으로 저장하거나 더 작게 줄여 올려주세요: IMG_0001.jpg"},
        {"1000 x 1000 scan of 16 bits a sample", test::markedPng(1000, 16), {1000, 1000}, nullptr},
    };
}

// Paints an element as a PDF page does, onto a white canvas.
QImage printed(const pdf::Node& node, QSize canvasSize)
{
    // The PDF writer is only there for the layout context and its output is dropped; the element
    // is painted onto the canvas.
    QBuffer sink;
    QPdfWriter writer(&sink);
    // At 72 dpi one device unit is one PDF point.
    writer.setResolution(72);
    pdf::LayoutContext context(&writer);
    QImage canvas(canvasSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    node->paint(context, painter, QRectF(QPointF(0, 0), canvasSize));
    return canvas;
}

// The part of the canvas the picture covers when fitted whole (contain) into it.
QImage fittedPart(const QImage& canvas, QSize picture)
{
    // An 8160 x 6120 picture on a 420 x 595 canvas comes to 420 x 315, so the copy starts 140
    // pixels down. Leaving the white margins in would move the mark away from where the check
    // looks.
    const QSize fitted = picture.scaled(canvas.size(), Qt::KeepAspectRatio);
    return canvas.copy((canvas.width() - fitted.width()) / 2, (canvas.height() - fitted.height()) / 2, fitted.width(),
                       fitted.height());
}

TEST(CameraImages, WhatThePickTakesShowsAndPrintsUprightAtItsShownSizeAndTheRestIsRefusedInKorean)
{
    for (const CameraCase& c : cameraCases()) {
        SCOPED_TRACE(c.name);
        if (c.shown.isEmpty()) {
            try {
                requireDecodableImage(c.bytes, QStringLiteral("IMG_0001.jpg"));
                // Reached only if nothing was thrown. It records the failure without ending the
                // loop, so the other files are still checked.
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refusal));
            }
            continue;
        }
        EXPECT_NO_THROW(requireDecodableImage(c.bytes, QStringLiteral("IMG_0001.jpg")));
        // For the photo stored sideways this must be the upright size, 1200 x 1600, not the stored
        // one.
        EXPECT_EQ(encodedImageSize(c.bytes), c.shown);

        // On screen: decoded at the drawn size, never at the camera's.
        const QImage tile = decodeToFit(c.bytes, {480, 480});
        EXPECT_EQ(tile.size(), c.shown.scaled(480, 480, Qt::KeepAspectRatio));
        EXPECT_TRUE(test::showsMarkUpright(tile));
        const QImage square = decodeSquareThumbnail(c.bytes, 112);
        EXPECT_EQ(square.size(), QSize(112, 112));
        EXPECT_TRUE(test::markedRedAt(square, 0.1, 0.1));
        const QImage cover = decodeToCover(c.bytes, {300, 100});
        // Covering may overshoot the box on one side, so only lower bounds are checked: a 4:3
        // picture needs at least 300 x 225 to fill 300 x 100.
        EXPECT_TRUE(cover.width() >= 300 && cover.height() >= 100) << cover.width() << "x" << cover.height();

        // On paper: an A5-sized box, the same picture whether from the bytes or a base64 seal.
        const QString base64 = QString::fromLatin1(c.bytes.toBase64());
        for (const pdf::Node& node : {pdf::image(c.bytes), pdf::imageBase64(base64)}) {
            const QImage page = fittedPart(printed(node, {420, 595}), c.shown);
            EXPECT_TRUE(test::showsMarkUpright(page));
        }
        EXPECT_TRUE(test::showsMarkUpright(pdf::decodeBase64Image(base64)));
    }
}

TEST(CameraImages, APrintCopyIsTheUprightPictureAtPrintSizeAndNoneWhereTheOriginalMustPrint)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize copy; // empty: no copy
    };
    const QByteArray small = test::markedJpeg({1600, 1200});
    QImage clear(3000, 2000, QImage::Format_ARGB32);
    // JPEG, the format of the copies, has no alpha channel. At 3000 pixels wide this picture is
    // larger than the copies below, so it cannot pass as one that already fits.
    clear.fill(Qt::transparent);
    QByteArray transparent;
    QBuffer buffer(&transparent);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "PNG");
    // The longer side of a copy comes to 2000: 8160 x 6120 gives 2000 x 1500, and the upright 1800
    // x 2400 gives 1500 x 2000.
    const QList<Case> cases{
        {"50 MP phone photo", test::markedJpeg({8160, 6120}), {2000, 1500}},
        {"photo taken upright, stored sideways", test::sidewaysJpeg({1800, 2400}), {1500, 2000}},
        {"9000 x 9000 truecolour scan", test::markedPng(9000), {2000, 2000}},
        {"text named .jpg", QByteArray("IMG_0001.jpg\n이것은 사진이 아닙니다\n"), {}},
        {"JPEG cut off before its pixels", test::markedJpeg({8160, 6120}).left(600), {}},
        {"transparent drawing", transparent, {}},
    };
    EXPECT_EQ(printCopy(small), small) << "a photo that fits is its own copy";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray copy = printCopy(c.bytes);
        if (c.copy.isEmpty()) {
            EXPECT_TRUE(copy.isEmpty());
            continue;
        }
        // An assertion that ends the test, since the checks below need a readable JPEG.
        ASSERT_TRUE(copy.startsWith(QByteArrayView("\xFF\xD8\xFF", 3))) << "a JPEG";
        EXPECT_LT(copy.size(), c.bytes.size());
        EXPECT_NO_THROW(requireDecodableImage(copy, QStringLiteral("copy.jpg")));
        // Upright in its pixels, with no orientation left to apply twice.
        EXPECT_EQ(encodedImageSize(copy), c.copy);
        QBuffer device;
        device.setData(copy);
        device.open(QIODevice::ReadOnly);
        // QImageReader reports the stored size without applying orientation. Agreeing with the
        // upright size above, it shows that the pixels themselves were turned.
        EXPECT_EQ(QImageReader(&device).size(), c.copy);
        EXPECT_TRUE(test::showsMarkUpright(decodeToFit(copy, {480, 480})));
    }
}

TEST(CameraImages, APickedFileOverTheLimitIsRefusedBeforeItIsRead)
{
    test::TempDir dir;
    const QString path = dir.file("scan.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The padding alone is 1,228,800 bytes, which puts the file over the 1,048,576 limit used
    // below while the picture in it stays small and readable.
    file.write(test::markedPng(400) + QByteArray(1200 * 1024, '\0')); // what follows the end is ignored
    file.close();
    // Without an explicit limit the same file is accepted, so the refusal below comes from the
    // limit and not from the content.
    EXPECT_TRUE(test::showsMarkUpright(decodeToFit(readImageFile(path), {})));
    try {
        readImageFile(path, 1024 * 1024);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // The message gives the limit in megabytes and the file name without its directory.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("이미지 파일은 1MB 이하만 등록할 수 있습니다: scan.png"));
    }
    EXPECT_THROW(readImageFile(dir.file("missing.jpg")), std::runtime_error);
}

} // namespace
} // namespace veltaro
