#include "platform/system/print_service.h"

#include "platform/pdf/pdf_rasterizer.h"
#include "platform/system/print_job.h"
#include "support/dialogs.h"
#include "support/pdf_tools.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace veltaro {
namespace {

// Counts the pages drawn for a print and whether any was drawn on the window's thread.
struct DrawnForPrint {
    std::atomic_int started = 0;
    std::atomic_int taken = 0;     // handed to the job
    std::atomic_int mostAhead = 0; // drawn or being drawn, not taken yet
    std::atomic_bool onWindowThread = false;

    DrawnForPrint()
    {
        pdf::PdfPageRenderer::setDrawObserverForTesting([this](int) {
            onWindowThread = onWindowThread || QThread::currentThread() == qApp->thread();
            const int ahead = ++started - taken;
            mostAhead = std::max(mostAhead.load(), ahead);
        });
    }
    ~DrawnForPrint() { pdf::PdfPageRenderer::setDrawObserverForTesting({}); }
};

// A printer that keeps nothing: notes where and what it was given, and may refuse a page.
class RecordingJob final : public PrintJob {
public:
    explicit RecordingJob(DrawnForPrint& drawn) : drawn_(drawn) {}
    int resolution() const override { return 72; }
    void addPage(const QImage& page) override
    {
        if (pages.size() == refuseAt)
            throw std::runtime_error("프린터를 열 수 없습니다");
        offWindowThread = offWindowThread || QThread::currentThread() != qApp->thread();
        pages.append(page.size());
        ++drawn_.taken;
        if (onPage)
            onPage(int(pages.size()) - 1);
    }
    void finish() override {}

    QList<QSize> pages;
    bool offWindowThread = false;
    qsizetype refuseAt = -1;
    std::function<void(int)> onPage;

private:
    DrawnForPrint& drawn_;
};

TEST(DesktopPrintServiceTest, CancellingThePrintDialogPrintsNothing)
{
    test::onNextDialog<QDialog>([](QDialog* dialog) { dialog->reject(); });
    DesktopPrintService service;
    EXPECT_FALSE(service.printPdf(nullptr, test::samplePdf(1), QStringLiteral("작업")));
}

// "파일로 인쇄(PDF)" proposes a file named after the job (on X11): a title with "/" or ":"
// must not point into a folder that does not exist.
TEST(DesktopPrintServiceTest, TheJobNameIsCleanedAsSavedFileNamesAre)
{
    const struct {
        const char* title;
        const char* job;
    } cases[] = {{"한빛/현장: 1공구 · 공통형", "한빛_현장_ 1공구 · 공통형"},
                 {"  TBM 일지 2025-03-07 ", "TBM 일지 2025-03-07"},
                 {"a\\b*c?\"d<e>f|g", "a_b_c__d_e_f_g"},
                 {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(printJobName(QString::fromUtf8(c.title)), QString::fromUtf8(c.job)) << c.title;
    const QString longTitle(300, QChar(u'가'));
    EXPECT_LE(printJobName(longTitle).toUtf8().size(), 255);
}

// The print dialog's own "print to file" printer: every page arrives, in order.
TEST(DesktopPrintServiceTest, PrintsEveryPageToThePrinterChosen)
{
    test::TempDir dir;
    const QString output = dir.file(QStringLiteral("printed.pdf"));
    bool toFile = false;
    test::onNextDialog<QDialog>([&](QDialog* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        toFile = printers && fileName && printers->currentIndex() == printers->count() - 1;
        if (fileName)
            fileName->setText(output);
        toFile ? dialog->accept() : dialog->reject();
    });
    DrawnForPrint drawn;
    DesktopPrintService service;
    const bool printed = service.printPdf(nullptr, test::samplePdf(5), QStringLiteral("작업"));
    if (!toFile)
        GTEST_SKIP() << "this machine's print dialog offers no printing to a file";
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(test::pdfPageCount(output), 5);
    EXPECT_EQ(drawn.started, 5) << "each page drawn once";
    EXPECT_FALSE(drawn.onWindowThread);
}

// The pages are drawn on the pool, at most two ahead of the printer, and the window takes
// each finished one, handling its events (a key pressed in a field) between them.
TEST(PrintPdfPages, PagesAreDrawnOnThePoolAheadOfThePrinterAndTheWindowAnswersBetweenThem)
{
    DrawnForPrint drawn;
    RecordingJob job(drawn);
    QLineEdit field;
    QString typedBeforeTheLastPage;
    job.onPage = [&](int page) {
        if (page == 0)
            QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        if (page == 9)
            typedBeforeTheLastPage = field.text();
    };
    printPdfPages(test::samplePdf(10), 36, job);
    ASSERT_EQ(job.pages.size(), 10);
    EXPECT_EQ(job.pages.first(), QSize(298, 421)) << "A4 at 36 dpi";
    EXPECT_EQ(drawn.started, 10);
    EXPECT_LE(drawn.mostAhead, 2);
    EXPECT_FALSE(drawn.onWindowThread);
    EXPECT_FALSE(job.offWindowThread);
    EXPECT_EQ(typedBeforeTheLastPage, QStringLiteral("a"));
}

TEST(PrintPdfPages, AFailureStopsThePagesAndReachesTheCaller)
{
    {
        DrawnForPrint drawn;
        RecordingJob job(drawn);
        job.refuseAt = 3;
        EXPECT_THROW(printPdfPages(test::samplePdf(30), 36, job), std::runtime_error);
        EXPECT_EQ(job.pages.size(), 3);
        EXPECT_LE(drawn.started, 3 + 2) << "no page drawn past the refused one and the two ahead";
    }
    DrawnForPrint drawn;
    RecordingJob job(drawn);
    EXPECT_THROW(printPdfPages(QByteArray("%PDF-1.4 broken"), 36, job), pdf::PdfRenderError);
    EXPECT_TRUE(job.pages.isEmpty());
}

} // namespace
} // namespace veltaro
