/*
 * Tests the PDF preview from its helpers up to its windows: the temporary file name, opening in
 * another program, the zoom arithmetic, the full-screen viewer, the dialog and the scrolling pages
 * view. The windows load and draw in the background, so a test shows one, waits for a state with
 * waitUntil, and calls settle() before it counts what was drawn or kept. DrawnPages records each
 * drawn page and its thread through one program-wide observer. Printing and opening go to scoped
 * fakes, whose records are then compared.
 */
#include "platform/pdf/pdf_document.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_pdf.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMutex>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

using namespace veltaro;

namespace {

using test::toastText;

// Gives empty bytes when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Delivers the event before returning, so its effect can be checked on the next line. `at` is in
// the target's own coordinates, and the global position is worked out from it.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void doubleClick(QWidget* target, QPoint at) { sendMouse(target, QEvent::MouseButtonDblClick, at); }

} // namespace

namespace {

// The pages drawn for the pages views, and whether any was drawn on the window's thread.
class DrawnPages {
public:
    // The observer holds `this` and is shared by all renderers, so one DrawnPages may exist at a
    // time. Tests declare it before the viewer or view, which makes it outlive them: a page
    // finished during their destruction still finds a live object.
    DrawnPages()
    {
        pdf::PdfPageRenderer::setDrawObserverForTesting([this](int index) {
            const QMutexLocker locker(&lock_);
            pages_.append(index);
            // Once true it stays true, so a single page drawn on the window's thread is enough to
            // fail a test at its end.
            onWindowThread_ = onWindowThread_ || QThread::currentThread() == qApp->thread();
        });
    }
    ~DrawnPages() { pdf::PdfPageRenderer::setDrawObserverForTesting({}); }
    QList<int> pages() const
    {
        const QMutexLocker locker(&lock_);
        return pages_;
    }
    bool onWindowThread() const
    {
        const QMutexLocker locker(&lock_);
        return onWindowThread_;
    }

private:
    // Drawing threads append while the test reads, so every access takes the lock; it is mutable
    // because the readers are const.
    mutable QMutex lock_;
    QList<int> pages_;
    bool onWindowThread_ = false;
};

// Works on its own copy. std::unique drops only neighbouring duplicates, so the sort has to come
// first: {1, 0, 1} becomes {0, 1, 1} and then {0, 1}.
QList<int> sorted(QList<int> pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

// Whether the pages in view are held, each with something drawn on it, and the page
// below them is not drawn on.
bool pagesInViewShow(PdfPagesView& view)
{
    QScrollArea* scroll = view.scrollArea();
    // The part of the column now in view. The scroll value is its top edge, which puts it in the
    // same coordinates as pageRect().
    const QRect shown(0, scroll->verticalScrollBar()->value(), scroll->viewport()->width(),
                      scroll->viewport()->height());
    const QList<int> held = view.heldPages();
    for (int i = 0; i < view.pageCount(); ++i)
        if (view.pageRect(i).intersects(shown) && !held.contains(i))
            return false;
    // Before the document is loaded there are no pages and the loop finds nothing wrong, so an
    // empty view must not count as showing its pages.
    return view.pageCount() > 0;
}

// Looks at every second pixel in both directions, so the result is about a quarter of the dark
// pixels; limits compared with it count samples. Bottom and right belong to a QRect, hence the <=.
int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            dark += image.pixelColor(x, y).lightness() < 128;
    return dark;
}

} // namespace

TEST(TemporaryPdfName, CleansTheNameAndEndsItInPdf)
{
    // Each forbidden character becomes one underscore, so the seven in the second name give seven.
    // The ending is recognised in either case but needs its dot: "REPORT.PDF" stays, while "pdf"
    // becomes "pdf.pdf". An empty name gives just ".pdf".
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("a/b:c.pdf"), QStringLiteral("a_b_c.pdf")},
        {QStringLiteral("\\*?\"<>|.pdf"), QStringLiteral("_______.pdf")},
        {QStringLiteral("체감온도측정일지"), QStringLiteral("체감온도측정일지.pdf")},
        {QStringLiteral("REPORT.PDF"), QStringLiteral("REPORT.PDF")},
        {QStringLiteral("pdf"), QStringLiteral("pdf.pdf")},
        {QStringLiteral("a.pd"), QStringLiteral("a.pd.pdf")},
        {QString(), QStringLiteral(".pdf")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(temporaryPdfName(name), expected) << name.toStdString();
}

TEST(OpenExternally, WritesOneTemporaryCopyPerNameAndOpensIt)
{
    test::ScopedFakeSystemServices system;
    test::TempDir temp;
    system->temp = temp.path();
    QWidget dialog;
    dialog.show();

    // The same name twice with different bytes: both calls must use one path, and the second must
    // replace the content, not add a numbered file.
    openExternally(&dialog, "%PDF-first", QStringLiteral("a/b:c.pdf"));
    openExternally(&dialog, "%PDF-second", QStringLiteral("a/b:c.pdf"));

    const QString path = QDir(temp.path()).filePath(QStringLiteral("a_b_c.pdf"));
    ASSERT_EQ(system->opened.size(), 2);
    EXPECT_EQ(system->opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(system->opened[1], system->opened[0]);
    EXPECT_EQ(readAll(path), QByteArray("%PDF-second"));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(toastText(&dialog).isEmpty());
}

TEST(OpenExternally, FailuresBecomeAToastOnlyWhileTheDialogIsOpen)
{
    test::ScopedFakeSystemServices refusing;
    // The file can be written, but the fake refuses to open it, so this toast comes from the
    // opening step. The next case fails earlier, at the writing.
    refusing->opensExternally = false;
    test::TempDir temp;
    refusing->temp = temp.path();

    QWidget dialog;
    dialog.resize(800, 600);
    dialog.show();
    openExternally(&dialog, "%PDF", QStringLiteral("문서.pdf"));
    EXPECT_TRUE(toastText(&dialog).startsWith(QStringLiteral("열기 실패: "))) << toastText(&dialog).toStdString();

    // A temporary folder that cannot be written: the cause in Korean follows the prefix.
    refusing->temp = temp.file(QStringLiteral("missing"));
    openExternally(&dialog, "%PDF", QStringLiteral("문서.pdf"));
    EXPECT_EQ(toastText(&dialog), QStringLiteral("열기 실패: 저장할 폴더를 찾을 수 없습니다"));

    // A widget that was never shown stands for a dialog closed in the meantime. The folder is
    // still missing, so the call fails again, this time silently.
    QWidget closed;
    openExternally(&closed, "%PDF", QStringLiteral("문서.pdf"));
    EXPECT_EQ(Toast::current(&closed), nullptr);
}

TEST(PageZoom, DoubleTapZoomsAroundTheTapAndBackAndEachPageKeepsItsOwnZoom)
{
    PageZoom zoom;
    EXPECT_EQ(zoom.trackedPages(), 0);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());
    // Asking for a page's transform is enough to start tracking that page, so the count rises from
    // 0 to 1 without any zooming.
    EXPECT_EQ(zoom.trackedPages(), 1);

    const QPointF tap(200, 120);
    zoom.toggleZoom(0, tap);
    const QTransform zoomed = zoom.transformFor(0);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoomed), 2.5);
    EXPECT_EQ(zoomed.map(tap), tap);
    // Keeping the tap in place fixes the offsets: 200 - 2.5 * 200 = -300 and 120 - 2.5 * 120 =
    // -180.
    EXPECT_EQ(zoomed, QTransform(2.5, 0, 0, 2.5, -300, -180));

    // Another page is untouched, and the first keeps its zoom while the user is away.
    EXPECT_TRUE(zoom.transformFor(1).isIdentity());
    EXPECT_EQ(zoom.transformFor(0), zoomed);

    zoom.toggleZoom(0, tap);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());

    // Up to 1.05 counts as not zoomed.
    const QList<std::pair<double, bool>> pinched = {{1.03, true}, {1.05, true}, {1.2, false}, {4.0, false}};
    for (const auto& [scale, zoomsIn] : pinched) {
        // Sets the scale directly, as a pinch would leave it. At 1.03 and 1.05 the toggle still
        // zooms in to 2.5; at 1.2 and 4.0 it goes back to 1.
        zoom.setTransform(2, QTransform::fromScale(scale, scale));
        zoom.toggleZoom(2, QPointF(10, 10));
        EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoom.transformFor(2)), zoomsIn ? 2.5 : 1.0) << scale;
    }
}

TEST(PageZoom, WheelZoomStaysWithinOneToFiveTimesAndInsideTheView)
{
    PageZoom zoom;
    const QSizeF view(800, 600);
    // A factor of 100 is held at 5. The next one, 5 * 0.001 = 0.005, is held at 1, and the offset
    // must vanish with it or the transform would not be the identity.
    zoom.zoomBy(0, 100, QPointF(400, 300), view);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoom.transformFor(0)), 5.0);
    zoom.zoomBy(0, 0.001, QPointF(400, 300), view);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());

    // At twice the size the page covers 1600 x 1200 in a view of 800 x 600, so dx may run from
    // -800 to 0 and dy from -600 to 0. The huge pan is stopped at dx 0 and dy -600, leaving no
    // empty strip at an edge.
    zoom.zoomBy(0, 2, QPointF(0, 0), view);
    zoom.panBy(0, QPointF(5000, -5000), view);
    const QTransform t = zoom.transformFor(0);
    EXPECT_DOUBLE_EQ(t.dx(), 0);
    EXPECT_DOUBLE_EQ(t.dy(), -600);
}

TEST(FullscreenPdfViewer, HeaderShowsTheTitleUntilAPageIsDrawnThenThePageOfAllAndFollowsPaging)
{
    FullscreenPdfViewer viewer(test::samplePdf(5), QStringLiteral("체감온도측정일지 미리보기"),
                               QStringLiteral("a.pdf"));
    // No events have run yet, so the viewer is still loading and the header has no page count.
    EXPECT_EQ(viewer.headerText(), QStringLiteral("체감온도측정일지 미리보기"));
    EXPECT_TRUE(viewer.isLoading());

    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    EXPECT_EQ(viewer.headerText(), QStringLiteral("체감온도측정일지 미리보기  (1/5)"));
    // Indexes start at 0 and the header counts from 1, so index 2 reads (3/5). Index 9 lies
    // outside the five pages and is ignored, without an error.
    viewer.showPage(2);
    EXPECT_EQ(viewer.headerText(), QStringLiteral("체감온도측정일지 미리보기  (3/5)"));
    viewer.showPage(9);
    EXPECT_EQ(viewer.currentIndex(), 2);
    EXPECT_TRUE(viewer.errorText().isEmpty());
}

// Paged from the first page to the last of a long document: each page is drawn off the
// window's thread when paged to (its neighbours ahead of time), and only the page shown and
// its neighbours are kept.
TEST(FullscreenPdfViewer, PagesAreDrawnWhenPagedToAndOnlyTheNeighboursAreKept)
{
    constexpr int kPages = 40;
    DrawnPages drawn;
    FullscreenPdfViewer viewer(test::samplePdf(kPages), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    // Loading ends with the first page; settling lets its neighbour be drawn too. Page 0 has no
    // page before it, so two pages are held, not three.
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(viewer.heldPages(), QList<int>({0, 1}));
    EXPECT_EQ(sorted(drawn.pages()), QList<int>({0, 1}));

    int mostHeld = 0;
    // Samples the number of held pages at every change, so a short peak between two steps is
    // caught as well as the final state.
    QObject::connect(&viewer, &FullscreenPdfViewer::pagesChanged,
                     [&] { mostHeld = std::max(mostHeld, int(viewer.heldPages().size())); });
    for (int page = 1; page < kPages; ++page) {
        viewer.showPage(page);
        // Waits only for the page itself. Its next neighbour may still be being drawn when the
        // loop moves on to it, and the count of exactly 40 below shows that such a page is not
        // started again.
        ASSERT_TRUE(test::waitUntil([&] { return viewer.heldPages().contains(page); })) << page;
    }
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(viewer.heldPages(), QList<int>({kPages - 2, kPages - 1}));
    EXPECT_LE(mostHeld, 3);
    EXPECT_EQ(sorted(drawn.pages()).size(), kPages);
    EXPECT_EQ(drawn.pages().size(), kPages) << "each drawn once, though paged to while it was under way";
    EXPECT_FALSE(drawn.onWindowThread());

    // A jump far ahead lets every page kept go.
    viewer.showPage(5);
    // Pages 38 and 39 are no neighbours of page 5, so they go within showPage itself, before any
    // of 4, 5 and 6 is drawn.
    EXPECT_TRUE(viewer.heldPages().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return viewer.heldPages() == QList<int>({4, 5, 6}); }));
}

TEST(FullscreenPdfViewer, ADoubleClickOnAPageTogglesItsZoomAndPagingBackKeepsIt)
{
    FullscreenPdfViewer viewer(test::samplePdf(2), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));

    // One view serves all pages, so this pointer stays usable after paging away and back; what
    // differs is the transform kept for each index.
    ZoomablePageView* page = viewer.pageView();
    test::saveShot(&viewer, QStringLiteral("fullscreen_viewer.png"));
    const QPoint at(300, 200);
    doubleClick(page, at);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(viewer.zoom().transformFor(0)), 2.5);
    EXPECT_EQ(viewer.zoom().transformFor(0).map(QPointF(at)), QPointF(at));

    viewer.showPage(1);
    EXPECT_TRUE(viewer.zoom().transformFor(1).isIdentity());
    viewer.showPage(0);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(viewer.zoom().transformFor(0)), 2.5);

    doubleClick(page, at);
    EXPECT_TRUE(viewer.zoom().transformFor(0).isIdentity());
}

TEST(FullscreenPdfViewer, BytesThatAreNoPdfShowTheMessageAndTheRenderToast)
{
    FullscreenPdfViewer viewer("this is not a pdf", QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    // Loading also ends when it fails; the error text tells the two outcomes apart.
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    ASSERT_FALSE(viewer.errorText().isEmpty());
    EXPECT_EQ(viewer.bodyMessage(), QStringLiteral("미리보기를 불러오지 못했습니다\n") + viewer.errorText());
    EXPECT_EQ(toastText(&viewer), QStringLiteral("PDF 렌더 실패: ") + viewer.errorText());
    EXPECT_EQ(viewer.headerText(), QStringLiteral("문서"));
}

TEST(FullscreenPdfViewer, ClosingStopsTheRenderingWithoutAToast)
{
    DrawnPages drawn;
    FullscreenPdfViewer viewer(test::samplePdf(40), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    // Page 20 is far from the pages held, so this starts new drawing that close() then interrupts.
    viewer.showPage(20);
    viewer.close();
    // A page already being drawn cannot be taken back, so one more may be counted after this
    // point. Its image must still not be kept, which is why heldPages() is checked only after
    // settling.
    const qsizetype atClose = drawn.pages().size();
    EXPECT_FALSE(viewer.isRendering());
    // Closing also drops the zoom of each page.
    EXPECT_EQ(viewer.zoom().trackedPages(), 0);
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(viewer.heldPages().isEmpty());
    EXPECT_LE(drawn.pages().size(), atClose + 1) << "at most the page under way";
    EXPECT_EQ(Toast::current(&viewer), nullptr);
}

TEST(PdfPreviewDialog, TitleBarActionsPrintTheBytesUnderTheFileName)
{
    test::ScopedFakePrintService printer;
    QWidget window;
    window.resize(1440, 900);
    window.show();
    const QByteArray bytes = test::samplePdf(2);
    PdfPreviewDialog dialog(&window, bytes, QStringLiteral("체감온도측정일지.pdf"),
                            QStringLiteral("체감온도측정일지 미리보기"));
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.pagesView()->renderedPageCount() == 2; }));

    EXPECT_EQ(dialog.fullScreenButton()->toolTip(), QStringLiteral("전체화면"));
    EXPECT_EQ(dialog.openExternallyButton()->toolTip(), QStringLiteral("다른 앱으로 열기"));
    EXPECT_TRUE(dialog.closeButton()->toolTip().isEmpty());
    const QRect panel = dialog.panel()->geometry();
    // 92 % of 1440 is 1324.8 and 90 % of 900 is 810; the tolerance of 2 absorbs rounding to whole
    // pixels.
    EXPECT_NEAR(panel.width(), 1440 * 0.92, 2);
    EXPECT_NEAR(panel.height(), 900 * 0.9, 2);

    dialog.pagesView()->printButton()->click();
    ASSERT_EQ(printer->jobs.size(), 1);
    // The printer gets the very bytes the dialog was given, not pages drawn again from the
    // preview.
    EXPECT_EQ(printer->jobs[0].pdf, bytes);
    EXPECT_EQ(printer->jobs[0].jobName, QStringLiteral("체감온도측정일지.pdf"));

    ASSERT_TRUE(test::settle());
    test::saveShot(&dialog, QStringLiteral("pdf_preview_dialog.png"));

    dialog.fullScreenButton()->click();
    ASSERT_NE(dialog.viewer(), nullptr);
    EXPECT_TRUE(dialog.viewer()->isVisible());
    dialog.viewer()->close();
    // After closing, the viewer may be gone or merely hidden; either is accepted, so the pointer
    // is tested first.
    EXPECT_FALSE(dialog.viewer() && dialog.viewer()->isVisible());

    // A click outside the panel dismisses the dialog.
    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A document of hundreds of pages (a checklist of long remarks) has every page's place at
// once and draws only the pages in and near the view, on a worker; scrolled away, it lets
// the far pages go, so the images it holds stay few wherever the view goes.
TEST(PdfPagesView, ALongDocumentDrawsOnlyThePagesNearTheViewOffTheWindowsThread)
{
    constexpr int kPages = 300;
    constexpr int kMostHeld = 5; // a view is shorter than an A4 page; two views around it
    DrawnPages drawn;
    PdfPagesView view(test::samplePdf(kPages), QStringLiteral("a.pdf"));
    view.resize(1000, 760);
    view.show();
    int mostHeld = 0;
    QObject::connect(&view, &PdfPagesView::pagesChanged,
                     [&] { mostHeld = std::max(mostHeld, view.renderedPageCount()); });
    // The default of -1 keeps an empty list from passing for page 0.
    ASSERT_TRUE(test::waitUntil([&] { return view.heldPages().value(0, -1) == 0; }));
    ASSERT_TRUE(test::settle());

    ASSERT_EQ(view.pageCount(), kPages);
    // Every page's place comes from its size: A4 at 96 dpi within a one-pixel edge.
    for (int index : {0, 150, kPages - 1})
        EXPECT_EQ(view.pageRect(index).size(), QSize(793 + 2, 1123 + 2)) << index;
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge below it. Then
    // come 12 pixels between two pages, and 16 below the last one.
    EXPECT_EQ(view.pageRect(1).top(), view.pageRect(0).bottom() + 1 + 12);
    EXPECT_EQ(view.scrollArea()->widget()->height(), view.pageRect(kPages - 1).bottom() + 1 + 16);
    // With no scrolling yet, nothing may have been drawn and dropped again: the pages drawn are
    // exactly those held.
    EXPECT_EQ(sorted(drawn.pages()), view.heldPages());
    EXPECT_LE(drawn.pages().size(), 3) << "the first page and the next";

    // The first page is painted; the third, not yet drawn, is a blank page.
    QWidget* column = view.scrollArea()->widget();
    // grab() paints the column itself, including what lies outside the viewport, so the third page
    // can be examined without scrolling to it, which would get it drawn.
    const QImage shot = column->grab(view.pageRect(0).united(view.pageRect(2))).toImage();
    const QPoint origin = view.pageRect(0).topLeft();
    // The image starts at the first page's corner, so the page rectangles are moved by that
    // origin. Two pixels are taken off each side to leave out the one-pixel edge, which is no page
    // content.
    EXPECT_GT(darkPixels(shot, view.pageRect(0).translated(-origin).adjusted(2, 2, -2, -2)), 50);
    EXPECT_EQ(darkPixels(shot, view.pageRect(2).translated(-origin).adjusted(2, 2, -2, -2)), 0);

    // A view at a time for twenty steps: the pages in view show at each, far ones go.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    for (int step = 0; step < 20; ++step) {
        bar->setValue(bar->value() + bar->pageStep());
        ASSERT_TRUE(test::waitUntil([&] { return pagesInViewShow(view); })) << step;
    }
    ASSERT_TRUE(test::settle());
    EXPECT_FALSE(view.heldPages().contains(0));
    EXPECT_LE(mostHeld, kMostHeld);

    // The scroll bar dragged to the end: the last pages are drawn, and none on the way.
    const int before = int(drawn.pages().size());
    bar->setValue(bar->maximum());
    ASSERT_TRUE(test::waitUntil([&] { return view.heldPages().contains(kPages - 1); }));
    ASSERT_TRUE(test::settle());
    const QList<int> atTheEnd = drawn.pages().mid(before);
    EXPECT_LE(atTheEnd.size(), 3) << "drawn after the move: " << atTheEnd.size();
    for (int index : atTheEnd)
        EXPECT_GE(index, kPages - 3);
    EXPECT_LE(view.renderedPageCount(), kMostHeld);
    // With at most 5 of 300 pages held, the first one must be 295 or later. An empty list would
    // yield 0 here and fail.
    EXPECT_GE(view.heldPages().value(0), kPages - kMostHeld);
    EXPECT_LE(mostHeld, kMostHeld);
    EXPECT_FALSE(drawn.onWindowThread());
}

// The place of each page follows its own size; a poster-sized page is shown at the size of
// four A4 pages, not drawn at its own.
TEST(PdfPagesView, EachPageTakesThePlaceOfItsOwnSize)
{
    struct Case {
        QSizeF points;
        QSize shown; // within the edge
    };
    // Points become pixels by 96 / 72: 200 x 100 points give 266.7 x 133.3, shown as 267 x 133. A0
    // would be about 3179 x 4493 and is reduced to the area limit with its proportions kept.
    const QList<Case> cases = {
        {{pdf::kA4Width, pdf::kA4Height}, {793, 1123}}, // stored as 595 x 842 points
        {{pdf::kA4Height, pdf::kA4Width}, {1123, 793}},
        {{200, 100}, {267, 133}},
        {{2384, 3370}, {1588, 2245}}, // A0: half its size at 96 dpi
    };
    pdf::PdfDocument doc;
    for (const Case& c : cases)
        doc.addPage(pdf::text(QStringLiteral("쪽")), pdf::PageFormat{c.points, pdf::Edges::all(10)});
    DrawnPages drawn;
    PdfPagesView view(doc.toPdf(), QStringLiteral("a.pdf"));
    view.resize(1000, 760);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.pageCount() == cases.size(); }));
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(view.pageRect(i).size(), cases[i].shown + QSize(2, 2)) << i;
    // The rectangle includes the edge, so it is slightly over the bare page: 1590 x 2247 is 0.2 %
    // more than 1588 x 2245. The 1 % allows for that and for rounding.
    EXPECT_LE(view.pageRect(3).width() * view.pageRect(3).height(), PdfPagesView::largestPageArea * 1.01);
    // Both widths are odd, 795 and 269 with their edges, so centring them rounds the same way and
    // the centres can be compared exactly.
    EXPECT_EQ(view.pageRect(0).center().x(), view.pageRect(2).center().x()) << "centred one below the other";
    // Only pages near the view are drawn, so the large page has to be scrolled to before it can be
    // waited for.
    view.scrollArea()->verticalScrollBar()->setValue(view.pageRect(3).top());
    ASSERT_TRUE(test::waitUntil([&] { return view.heldPages().contains(3); }));
    ASSERT_TRUE(test::settle());
    EXPECT_FALSE(drawn.onWindowThread());
}

TEST(PdfPagesView, BytesThatAreNoPdfShowTheMessageInPlaceOfThePages)
{
    PdfPagesView view("this is not a pdf", QStringLiteral("a.pdf"));
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !view.errorText().isEmpty(); }));
    EXPECT_EQ(view.pageCount(), 0);
    // Compares the complete list of visible labels, so any other label left showing beside the
    // message would fail too.
    const QStringList shown = test::visibleLabelTexts(&view);
    EXPECT_EQ(shown, QStringList{QStringLiteral("미리보기를 불러오지 못했습니다\n") + view.errorText()});
}

// ctest runs this also on Full HD at 150 % (desktop.window_on_screen.full_hd_150): a page is
// drawn with a pixel for each screen pixel there, not drawn at 96 dpi and scaled up.
TEST(PdfPreviewOnScreen, PagesAreDrawnAtTheScreensPixelRatio)
{
    PdfPagesView view(test::samplePdf(2), QStringLiteral("a.pdf"));
    view.resize(1000, 700);
    view.show();
    // The image is null until the page has been drawn, while its place is known earlier.
    ASSERT_TRUE(test::waitUntil([&] { return !view.pageImage(0).isNull(); }));
    const qreal ratio = view.devicePixelRatioF();
    const QImage page = view.pageImage(0);
    const QSize shown = view.pageRect(0).size() - QSize(2, 2);
    EXPECT_EQ(page.devicePixelRatio(), ratio);
    // The edge is taken off first because the image covers only the page. At a ratio of 1.5, a
    // place of 793 x 1123 needs 1190 x 1685 pixels; at 1 the two sizes are equal.
    EXPECT_EQ(page.size(), QSize(qRound(shown.width() * ratio), qRound(shown.height() * ratio)));
}

// The application's style sheet paints dialogs white; the viewer's header (white title and
// buttons) must still stand on black.
TEST(FullscreenPdfViewer, HeaderIsWhiteOnBlackUnderTheApplicationTheme)
{
    // The style sheet belongs to the whole application, so it is put back at the end for the tests
    // that follow. The inner block destroys the viewer before that happens.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::desktopTheme().styleSheet);
    {
        FullscreenPdfViewer viewer(test::samplePdf(2), QStringLiteral("문서"), QStringLiteral("a.pdf"));
        viewer.resize(1000, 800);
        viewer.show();
        ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
        const QImage shot = viewer.grab().toImage();
        test::saveShot(&viewer, QStringLiteral("fullscreen_viewer_themed.png"));
        // A point close to the corner, clear of the title and the buttons, shows the bare
        // background.
        EXPECT_EQ(shot.pixelColor(4, 4), QColor(Qt::black)) << "the header's background";
        int white = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < 40; ++y)
                white += shot.pixelColor(x, y).lightness() > 200;
        EXPECT_GT(white, 50) << "the title and the buttons show";
        // Bounds the light pixels from both sides: over 50 proves that something is written, and
        // under a quarter of the 40 rows, 10000 of 40000 at a width of 1000, proves that the bar
        // itself is not light.
        EXPECT_LT(white, shot.width() * 40 / 4) << "on a dark bar, not a white one";
    }
    qApp->setStyleSheet(before);
}
