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
