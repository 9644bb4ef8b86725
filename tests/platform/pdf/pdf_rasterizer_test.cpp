/*
 * Tests two ways of turning PDF pages into images. PdfRasterizer works within the call: it hands
 * each page to a sink until the sink declines, a flag is set or the pages run out, and throws on
 * unreadable bytes. PdfPageRenderer answers through signals instead, so its tests collect these in
 * RendererReports, wait for what should arrive and then let things settle to catch what should
 * not.
 */
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "support/sample_pdf.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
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
        // A4 is about 595 by 842 points and a point is 1/72 inch, so 144 dpi doubles it to 1190 by
        // 1684. The tolerance of 2 covers rounding to whole pixels.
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
        // Accepts page 0 and declines page 1. The declined page has already been delivered and
        // counted, so two pages are seen, not one.
        return index < 1;
    });
    EXPECT_EQ(seen, 2);

    std::atomic_bool cancelled = false;
    seen = 0;
    PdfRasterizer::rasterize(
        bytes, 36,
        [&](int, int, const QImage&) {
            // Assigns the result of the comparison: the flag stays false for the first two pages
            // and turns true during the third. The sink itself keeps accepting, so only the flag
            // can stop the run at 3 of 6.
            cancelled = ++seen == 3;
            return true;
        },
        &cancelled);
    EXPECT_EQ(seen, 3);
}

TEST(PdfRasterizer, BytesThatAreNoPdfFailWithAMessage)
{
    // Covers no bytes, plain text and a PDF header with nothing usable behind it. Returning
    // without an exception counts as a failure.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello"), QByteArray("%PDF-1.4 broken")}) {
        try {
            PdfRasterizer::rasterize(bytes, 72, [](int, int, const QImage&) { return true; });
            ADD_FAILURE() << "no error for " << bytes.constData();
        } catch (const PdfRenderError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
    }
}

namespace {

// What a PdfPageRenderer reported, in order.
struct RendererReports {
    // The connections are made here, so an instance has to exist before open() is called, or the
    // first signals could be missed.
    explicit RendererReports(PdfPageRenderer& renderer)
    {
        QObject::connect(&renderer, &PdfPageRenderer::opened, [this](const QList<QSizeF>& points) { pages = points; });
        QObject::connect(&renderer, &PdfPageRenderer::pageReady, [this](int index, const QImage& page) {
            drawn.append(index);
            sizes.append(page.size());
        });
        QObject::connect(&renderer, &PdfPageRenderer::failed, [this](const QString& text) { error = text; });
    }
    QList<QSizeF> pages;
    // Filled together with sizes, so the same position in both lists belongs to one report.
    QList<int> drawn;
    QList<QSize> sizes;
    QString error;
};

} // namespace

TEST(PdfPageRenderer, OpensWithThePageSizesAndDrawsWhatIsAskedInTheOrderAskedAtTheSizeAsked)
{
    pdf::PdfDocument doc;
    doc.addPage(pdf::text(QStringLiteral("세로")), pdf::PageFormat::a4Portrait(28));
    doc.addPage(pdf::text(QStringLiteral("가로")), pdf::PageFormat::a4Landscape(28));
    doc.addPage(pdf::text(QStringLiteral("세로")), pdf::PageFormat::a4Portrait(28));
    PdfPageRenderer renderer(doc.toPdf());
    RendererReports reports(renderer);
    renderer.open();
    ASSERT_TRUE(test::waitUntil([&] { return !reports.pages.isEmpty(); }));
    ASSERT_EQ(reports.pages.size(), 3);
    // The middle page is landscape, so its width must be the A4 height. This shows that sizes are
    // reported per page and with orientation.
    EXPECT_NEAR(reports.pages[0].width(), pdf::kA4Width, 0.5);
    EXPECT_NEAR(reports.pages[1].width(), pdf::kA4Height, 0.5);
    EXPECT_TRUE(test::settle());
    EXPECT_TRUE(reports.drawn.isEmpty()) << "nothing is drawn before it is asked for";

    // Asks past the last page or without a size are left out.
    renderer.ask({{2, QSize(60, 85)}, {7, QSize(60, 85)}, {1, QSize(120, 85)}, {0, QSize()}});
    // Of the four asks only pages 2 and 1 are valid. The settling afterwards gives a wrongly
    // accepted third ask time to show up.
    ASSERT_TRUE(test::waitUntil([&] { return reports.drawn.size() == 2; }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(reports.drawn, QList<int>({2, 1}));
    EXPECT_EQ(reports.sizes, QList<QSize>({QSize(60, 85), QSize(120, 85)}));
    EXPECT_TRUE(reports.error.isEmpty());
}

TEST(PdfPageRenderer, ALaterAskReplacesThePagesStillWaitingAndNothingIsReportedOnceItIsGone)
{
    // Held by pointer so that the test can destroy the renderer while pages are still waiting.
    auto renderer = std::make_unique<PdfPageRenderer>(test::samplePdf(30));
    RendererReports reports(*renderer);
    renderer->open();
    ASSERT_TRUE(test::waitUntil([&] { return !reports.pages.isEmpty(); }));
    QList<PdfPageAsk> everyPage;
    for (int i = 0; i < 30; ++i)
        everyPage.append({i, QSize(100, 140)});
    std::atomic_int draws = 0;
    PdfPageRenderer* asked = renderer.get();
    // The view scrolls on while the first page is drawn.
    PdfPageRenderer::setDrawObserverForTesting([&](int index) {
        // When page 0 is being drawn, asking for page 25 replaces the 29 pages still waiting. Page
        // 0 is under way and is still reported, so the result is 0, then 25.
        ++draws;
        if (index == 0)
            asked->ask({{25, QSize(100, 140)}});
    });
    renderer->ask(everyPage);
    ASSERT_TRUE(test::waitUntil([&] { return reports.drawn.contains(25); }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(reports.drawn, QList<int>({0, 25}));

    // Gone: the page under way is the last drawn, and it is not reported.
    PdfPageRenderer::setDrawObserverForTesting([&](int) { ++draws; });
    renderer->ask(everyPage);
    renderer.reset();
    ASSERT_TRUE(test::settle());
    // The observer refers to the local counter, so it is removed before the test ends.
    PdfPageRenderer::setDrawObserverForTesting({});
    // Pages 0 and 25 account for two draws. At most one more may have begun before the renderer
    // was destroyed.
    EXPECT_LE(draws, 3);
    EXPECT_EQ(reports.drawn, QList<int>({0, 25}));
}

// Here the failure arrives as a signal with a text, not as an exception from open(), and no page
// sizes are reported.
TEST(PdfPageRenderer, BytesThatAreNoPdfFailOnOpening)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("%PDF-1.4 broken")}) {
        PdfPageRenderer renderer(bytes);
        RendererReports reports(renderer);
        renderer.open();
        ASSERT_TRUE(test::waitUntil([&] { return !reports.error.isEmpty(); })) << bytes.constData();
        EXPECT_TRUE(reports.pages.isEmpty());
    }
}
