/*
 * Exercises the admin tool's rebuild-archive command, which archives documents already stored in a
 * data folder. Each test fills a folder through the services or by raw row inserts, runs the
 * command on it, and checks the exit code, the printed lines and the resulting document_archive
 * rows with their PDFs. Between them the tests cover a full success, a run in which one row cannot
 * be read, and the runs that fail or are refused.
 */
#include <gtest/gtest.h>

#include "services/photosheet/photo_sheet_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "tools/veltaro-admin/admin_tool_run.h"

#include <QJsonArray>
#include <QJsonObject>

namespace veltaro {
namespace {

using test::runAdmin;
using test::ToolRun;

TEST(RebuildArchiveCommand, RebuildsEveryDocumentAsTheFoldersAdministrator)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    const test::SiteRef site = test::saveSite(QStringLiteral("한빛 신축공사"));
    // Two sheets are enough to show the progress count moving, from 1/2 to 2/2.
    for (const char* title : {"첫 사진대지", "둘째 사진대지"})
        PhotoSheetService::createSheet(
            {.siteId = site.id, .title = QString::fromUtf8(title), .sheetDate = QDate(2025, 6, 3)});

    const ToolRun run = runAdmin({"rebuild-archive", "--data", backend.dataDir()});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The list is compared whole, so an extra or reordered line fails. The parentheses around
    // QStringList are needed because the preprocessor would otherwise split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(run.out, (QStringList{QStringLiteral("반영 중… 1/2"), QStringLiteral("반영 중… 2/2"),
                                    QStringLiteral("반영 2건 · 실패 0건")}));
    const QJsonArray rows = test::tableRows("document_archive");
    // Asserted before the loop, which would pass without checking anything if the table were
    // empty.
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        EXPECT_EQ(row.toObject().value("site_name").toString(), site.name);
        EXPECT_TRUE(test::downloadObject("documents", row.toObject().value("pdf_path").toString()).startsWith("%PDF-"));
    }
}

// One safety work log whose content is not an object: it is named and counted, the run fails,
// and the logs beside it are archived all the same.
TEST(RebuildArchiveCommand, AnUnreadableRowIsNamedAndCountedAndTheOthersAreArchived)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    const test::SiteRef site = test::saveSite(QStringLiteral("한빛 신축공사"));
    QStringList good;
    // The readable logs lie on 2 and 4 June, either side of the odd one on the 3rd, so in date
    // order one comes before the failure and one after it. An empty object is still readable
    // content.
    for (const char* day : {"2025-06-02", "2025-06-04"})
        good << test::insertRow("safety_work_logs",
                                {{"site_id", site.id}, {"log_date", day}, {"content", QJsonObject{}}});
    const QString odd = test::insertRow(
        "safety_work_logs", {{"site_id", site.id}, {"log_date", "2025-06-03"}, {"content", "내용 대신 글"}});

    const ToolRun run = runAdmin({"rebuild-archive", "--data", backend.dataDir()});

    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // out is a list of lines, so contains() matches a whole line and not a part of one: the id,
    // the reason and the field in brackets must all be exact.
    EXPECT_TRUE(run.out.contains(QStringLiteral("보관허브 반영실패 [안전업무일지] id=%1 : "
                                                "저장된 값의 형식이 올바르지 않아 읽을 수 없습니다 (content)")
                                     .arg(odd)))
        << run.out.join('\n').toStdString();
    EXPECT_EQ(run.out.value(run.out.size() - 1), QStringLiteral("반영 2건 · 실패 1건"));
    for (const QString& id : good) {
        // A log that was not archived gives an empty row here, and its doc_type then reads as an
        // empty string and fails the check.
        const QJsonObject row = test::archivedRow(id);
        EXPECT_EQ(row.value("doc_type").toString(), QStringLiteral("안전업무일지"));
        EXPECT_TRUE(test::downloadObject("documents", row.value("pdf_path").toString()).startsWith("%PDF-"));
    }
    // The failed log must leave no archive row behind, not even a partial one.
    EXPECT_TRUE(test::archivedRow(odd).isEmpty());
}

TEST(RebuildArchiveCommand, FailuresAFolderWithoutAdministratorAndUsageHaveTheirExitCodes)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    // The sheet is stored without a site, which is accepted at creation and only fails when the
    // archive is rebuilt.
    PhotoSheetService::createSheet({.title = QStringLiteral("현장 없는 사진대지")});
    const ToolRun failed = runAdmin({"rebuild-archive", "--data", backend.dataDir()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.value(failed.out.size() - 1), QStringLiteral("반영 0건 · 실패 1건"));
    // The line before the summary names the failure. Only its ending is compared, because the part
    // before it varies with the document.
    EXPECT_TRUE(failed.out.value(failed.out.size() - 2).endsWith(QStringLiteral(" : 현장이 지정되지 않은 서류입니다")))
        << "the failure is named";

    // This folder has an account, but it is a site manager, so there is no administrator for the
    // command to act as. The refusal goes to err and not to out.
    test::EmbeddedBackend empty;
    empty.createUser("kim@veltaro.test", QStringLiteral("김현장"), "site_manager");
    const ToolRun refused = runAdmin({"rebuild-archive", "--data", empty.dataDir()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("활성 관리자 계정이 없습니다"))) << refused.err.toStdString();

    EXPECT_EQ(runAdmin({"rebuild-archive"}).exitCode, 2);
    // The folder is valid here, so the exit code 2 comes from the extra --site argument alone.
    EXPECT_EQ(runAdmin({"rebuild-archive", "--data", backend.dataDir(), "--site", "x"}).exitCode, 2);
    const ToolRun usage = runAdmin({"help"});
    // Asking for help also ends with 2, and the usage text is printed to err.
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains("rebuild-archive --data DIR"));
}

} // namespace
} // namespace veltaro
