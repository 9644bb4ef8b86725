/*
 * Saves the same day's log twice with different content and reads the PDF back to check that the
 * second save replaces the first under the same name built from the day.
 */
#include "desktop/screens/daily/safety_work_log_output.h"

#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>

namespace veltaro {
namespace {

TEST(SafetyWorkLogOutput, SavingADayTwiceLeavesOneFileInDownloads)
{
    test::TempDir downloads;
    test::ScopedFakeSystemServices system;
    system->downloads = downloads.path();
    SafetyWorkLog log{.id = "l1", .logDate = QDate(2025, 3, 7), .content = {{"opinions", "첫 번째"}}};

    const QString first = SafetyWorkLogOutput::saveToFile(log);
    log.content = {{"opinions", "두 번째"}};
    const QString second = SafetyWorkLogOutput::saveToFile(log);

    EXPECT_EQ(first, downloads.file("3월 7일 안전업무일지.pdf"));
    EXPECT_EQ(second, first);
    // Comparing the whole listing also catches a leftover beside the PDF, such as a numbered
    // second copy.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files), QStringList{"3월 7일 안전업무일지.pdf"});
    EXPECT_TRUE(test::pdfText(second).contains("두 번째"));
}

} // namespace
} // namespace veltaro
