#include "platform/system/print_service.h"

#include "support/dialogs.h"
#include "support/pdf_tools.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

namespace veltaro {
namespace {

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
    DesktopPrintService service;
    const bool printed = service.printPdf(nullptr, test::samplePdf(3), QStringLiteral("작업"));
    if (!toFile)
        GTEST_SKIP() << "this machine's print dialog offers no printing to a file";
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(test::pdfPageCount(output), 3);
}

} // namespace
} // namespace veltaro
