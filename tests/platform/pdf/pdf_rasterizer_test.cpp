#include "platform/pdf/pdf_rasterizer.h"
#include "support/sample_pdf.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veltaro;
using namespace veltaro::pdf;

TEST(PdfRasterizer, RendersEveryPageInOrderAtTheAskedResolution)
{
    const QByteArray bytes = test::samplePdf(3);
    QList<int> order;
    QList<QSize> sizes;
    PdfRasterizer::rasterize(bytes, 144, [&](int index, int count, const QImage& page) {
        EXPECT_EQ(count, 3);
        order.append(index);
        sizes.append(page.size());
        return true;
    });
    EXPECT_EQ(order, QList<int>({0, 1, 2}));
    // A4 at 144 dpi: twice its size in points.
    for (const QSize& size : sizes) {
        EXPECT_NEAR(size.width(), 1190, 2);
        EXPECT_NEAR(size.height(), 1684, 2);
    }
    const QList<QByteArray> pngs = PdfRasterizer::toPngPages(bytes, 36);
    ASSERT_EQ(pngs.size(), 3);
    EXPECT_TRUE(pngs[0].startsWith("\x89PNG"));
}

TEST(PdfRasterizer, StopsWhenCancelledOrWhenTheSinkDeclines)
{
    const QByteArray bytes = test::samplePdf(6);
    int seen = 0;
    PdfRasterizer::rasterize(bytes, 36, [&](int index, int, const QImage&) {
        ++seen;
        return index < 1;
    });
    EXPECT_EQ(seen, 2);

    std::atomic_bool cancelled = false;
    seen = 0;
    PdfRasterizer::rasterize(
        bytes, 36,
        [&](int, int, const QImage&) {
            cancelled = ++seen == 3;
            return true;
        },
        &cancelled);
    EXPECT_EQ(seen, 3);
}

TEST(PdfRasterizer, BytesThatAreNoPdfFailWithAMessage)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello"), QByteArray("%PDF-1.4 broken")}) {
        try {
            PdfRasterizer::rasterize(bytes, 72, [](int, int, const QImage&) { return true; });
            ADD_FAILURE() << "no error for " << bytes.constData();
        } catch (const PdfRenderError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
    }
}

TEST(PdfRenderJob, DeliversPagesInOrderOffTheUiThreadAndNothingAfterCancel)
{
    PdfRenderJob job(test::samplePdf(4), 36);
    QList<int> pages;
    bool finished = false;
    QObject::connect(&job, &PdfRenderJob::pageReady, [&](int index, int, const QByteArray&) { pages.append(index); });
    QObject::connect(&job, &PdfRenderJob::finished, [&] { finished = true; });
    job.start();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(pages, QList<int>({0, 1, 2, 3}));

    auto cancelled = std::make_unique<PdfRenderJob>(test::samplePdf(30), 72);
    int delivered = 0;
    bool done = false;
    QObject::connect(cancelled.get(), &PdfRenderJob::pageReady, [&] {
        if (++delivered == 1)
            cancelled->cancel();
    });
    QObject::connect(cancelled.get(), &PdfRenderJob::finished, [&] { done = true; });
    QObject::connect(cancelled.get(), &PdfRenderJob::failed, [&] { done = true; });
    cancelled->start();
    ASSERT_TRUE(test::waitUntil([&] { return delivered > 0; }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(done);
}
