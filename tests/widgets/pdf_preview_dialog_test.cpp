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

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

using namespace veltaro;

namespace {

using test::toastText;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void doubleClick(QWidget* target, QPoint at) { sendMouse(target, QEvent::MouseButtonDblClick, at); }

} // namespace

TEST(TemporaryPdfName, CleansTheNameAndEndsItInPdf)
{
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

    QWidget closed;
    openExternally(&closed, "%PDF", QStringLiteral("문서.pdf"));
    EXPECT_EQ(Toast::current(&closed), nullptr);
}

TEST(PageZoom, DoubleTapZoomsAroundTheTapAndBackAndEachPageKeepsItsOwnZoom)
{
    PageZoom zoom;
    EXPECT_EQ(zoom.trackedPages(), 0);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());
    EXPECT_EQ(zoom.trackedPages(), 1);

    const QPointF tap(200, 120);
    zoom.toggleZoom(0, tap);
    const QTransform zoomed = zoom.transformFor(0);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoomed), 2.5);
    EXPECT_EQ(zoomed.map(tap), tap);
    EXPECT_EQ(zoomed, QTransform(2.5, 0, 0, 2.5, -300, -180));

    // Another page is untouched, and the first keeps its zoom while the user is away.
    EXPECT_TRUE(zoom.transformFor(1).isIdentity());
    EXPECT_EQ(zoom.transformFor(0), zoomed);

    zoom.toggleZoom(0, tap);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());

    // Up to 1.05 counts as not zoomed.
    const QList<std::pair<double, bool>> pinched = {{1.03, true}, {1.05, true}, {1.2, false}, {4.0, false}};
    for (const auto& [scale, zoomsIn] : pinched) {
        zoom.setTransform(2, QTransform::fromScale(scale, scale));
        zoom.toggleZoom(2, QPointF(10, 10));
        EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoom.transformFor(2)), zoomsIn ? 2.5 : 1.0) << scale;
    }
}

TEST(PageZoom, WheelZoomStaysWithinOneToFiveTimesAndInsideTheView)
{
    PageZoom zoom;
    const QSizeF view(800, 600);
    zoom.zoomBy(0, 100, QPointF(400, 300), view);
    EXPECT_DOUBLE_EQ(PageZoom::largestScale(zoom.transformFor(0)), 5.0);
    zoom.zoomBy(0, 0.001, QPointF(400, 300), view);
    EXPECT_TRUE(zoom.transformFor(0).isIdentity());

    zoom.zoomBy(0, 2, QPointF(0, 0), view);
    zoom.panBy(0, QPointF(5000, -5000), view);
    const QTransform t = zoom.transformFor(0);
    EXPECT_DOUBLE_EQ(t.dx(), 0);
    EXPECT_DOUBLE_EQ(t.dy(), -600);
}

TEST(FullscreenPdfViewer, HeaderCountsPagesAsTheyArriveAndFollowsPaging)
{
    FullscreenPdfViewer viewer(test::samplePdf(5), QStringLiteral("체감온도측정일지 미리보기"),
                               QStringLiteral("a.pdf"));
    EXPECT_EQ(viewer.headerText(), QStringLiteral("체감온도측정일지 미리보기"));
    EXPECT_TRUE(viewer.isLoading());

    QStringList headers;
    QObject::connect(&viewer, &FullscreenPdfViewer::pagesChanged, [&] { headers << viewer.headerText(); });
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    QStringList expected;
    for (int n = 1; n <= 5; ++n)
        expected << QStringLiteral("체감온도측정일지 미리보기  (1/%1)").arg(n);
    EXPECT_EQ(headers, expected);

    viewer.showPage(2);
    EXPECT_EQ(viewer.headerText(), QStringLiteral("체감온도측정일지 미리보기  (3/5)"));
    viewer.showPage(9);
    EXPECT_EQ(viewer.currentIndex(), 2);
    EXPECT_TRUE(viewer.errorText().isEmpty());
}

TEST(FullscreenPdfViewer, ADoubleClickOnAPageTogglesItsZoomAndPagingBackKeepsIt)
{
    FullscreenPdfViewer viewer(test::samplePdf(2), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));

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
    ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
    ASSERT_FALSE(viewer.errorText().isEmpty());
    EXPECT_EQ(viewer.bodyMessage(), QStringLiteral("미리보기를 불러오지 못했습니다\n") + viewer.errorText());
    EXPECT_EQ(toastText(&viewer), QStringLiteral("PDF 렌더 실패: ") + viewer.errorText());
    EXPECT_EQ(viewer.headerText(), QStringLiteral("문서"));
}

TEST(FullscreenPdfViewer, ClosingStopsTheRenderingWithoutAToast)
{
    FullscreenPdfViewer viewer(test::samplePdf(40), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(1000, 800);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return viewer.renderedPageCount() >= 3; }));
    viewer.close();
    const int atClose = viewer.renderedPageCount();
    EXPECT_FALSE(viewer.isRendering());
    EXPECT_EQ(viewer.zoom().trackedPages(), 0);
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(viewer.renderedPageCount(), atClose);
    EXPECT_LT(atClose, 40);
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
    EXPECT_NEAR(panel.width(), 1440 * 0.92, 2);
    EXPECT_NEAR(panel.height(), 900 * 0.9, 2);

    dialog.pagesView()->printButton()->click();
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0].pdf, bytes);
    EXPECT_EQ(printer->jobs[0].jobName, QStringLiteral("체감온도측정일지.pdf"));

    ASSERT_TRUE(test::settle());
    test::saveShot(&dialog, QStringLiteral("pdf_preview_dialog.png"));

    dialog.fullScreenButton()->click();
    ASSERT_NE(dialog.viewer(), nullptr);
    EXPECT_TRUE(dialog.viewer()->isVisible());
    dialog.viewer()->close();
    EXPECT_FALSE(dialog.viewer() && dialog.viewer()->isVisible());

    // A click outside the panel dismisses the dialog.
    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The application's style sheet paints dialogs white; the viewer's header (white title and
// buttons) must still stand on black.
TEST(FullscreenPdfViewer, HeaderIsWhiteOnBlackUnderTheApplicationTheme)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::desktopTheme().styleSheet);
    {
        FullscreenPdfViewer viewer(test::samplePdf(2), QStringLiteral("문서"), QStringLiteral("a.pdf"));
        viewer.resize(1000, 800);
        viewer.show();
        ASSERT_TRUE(test::waitUntil([&] { return !viewer.isLoading(); }));
        const QImage shot = viewer.grab().toImage();
        test::saveShot(&viewer, QStringLiteral("fullscreen_viewer_themed.png"));
        EXPECT_EQ(shot.pixelColor(4, 4), QColor(Qt::black)) << "the header's background";
        int white = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < 40; ++y)
                white += shot.pixelColor(x, y).lightness() > 200;
        EXPECT_GT(white, 50) << "the title and the buttons show";
        EXPECT_LT(white, shot.width() * 40 / 4) << "on a dark bar, not a white one";
    }
    qApp->setStyleSheet(before);
}
