/*
 * Runs the admin tool's generate-auto-docs command against a throwaway data folder and checks what
 * it printed and what it stored. Each test signs in a new administrator, saves a site, and inserts
 * a site_auto_log row that switches on the safety work log from a chosen day. It then calls
 * runAdmin on the same folder and compares three views: the printed lines, the safety work logs
 * read back through the service, and the rows and PDFs of the document archive. The setup must
 * come before the run, because the command is given nothing but the folder.
 */
#include "platform/clock/iso_offset.h"
#include "services/daily/safety_work_log_service.h"
#include "services/kit/unreadable_rows.h"
#include "services/sites/site_auto_log_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "tools/veltaro-admin/admin_tool_run.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

TEST(GenerateAutoDocsCommand, WritesTheMissingLogsAsTheFoldersAdministrator)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    const test::SiteRef site = test::saveSite(QStringLiteral("한빛 신축공사"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The setting is dated yesterday at 08:00, so yesterday is a day the command must cover. With
    // a setting dated today the test could not count on any log being due.
    test::insertRows("site_auto_log",
                     QJsonArray{QJsonObject{{"site_id", site.id},
                                            {"doc_type", SiteAutoLogService::safetyWorkLogType},
                                            {"enabled", true},
                                            {"updated_at", isoWithOffset(QDateTime(yesterday, QTime(8, 0)))}}});

    const test::ToolRun run = test::runAdmin({"generate-auto-docs", "--data", backend.dataDir()});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<SafetyWorkLog> logs = SafetyWorkLogService::getAll(site.id);
    // This has to be an ASSERT, since logs.last() on an empty list is undefined behaviour.
    ASSERT_FALSE(logs.isEmpty()) << "yesterday is always due";
    EXPECT_EQ(logs.last().logDate, yesterday);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("작성: 한빛 신축공사 %1 안전업무일지").arg(yesterday.toString(Qt::ISODate))));
    // The summary is the last printed line. value() gives an empty string for an index out of
    // range, so a run that printed nothing fails the comparison instead of crashing the test.
    EXPECT_EQ(run.out.value(run.out.size() - 1), QStringLiteral("작성 %1건 · 실패 0건").arg(logs.size()));

    const QJsonArray rows = test::tableRows("document_archive");
    // One archive row per log. Equal sizes also keep the loop below from passing on an empty
    // table.
    ASSERT_EQ(rows.size(), logs.size());
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        EXPECT_EQ(row.value("source").toString(), "auto");
        const QString path = row.value("pdf_path").toString();
        EXPECT_EQ(path, QStringLiteral("%1/8/%2.pdf").arg(site.id, row.value("source_doc_id").toString()));
        EXPECT_TRUE(test::downloadObject("documents", path).startsWith("%PDF-"));
    }

    // The second run works on the folder the first one filled. Comparing the whole output with a
    // single line proves that no document was named, on top of the zero counts.
    const test::ToolRun again = test::runAdmin({"generate-auto-docs", "--data", backend.dataDir()});
    EXPECT_EQ(again.out, QStringList{QStringLiteral("작성 0건 · 실패 0건")}) << "nothing is written twice";
    // Exit code 2 stands for a wrong call, here a call without --data, and 1 for a well-formed
    // call that fails, here on a folder that nothing created.
    EXPECT_EQ(test::runAdmin({"generate-auto-docs"}).exitCode, 2);
    EXPECT_EQ(test::runAdmin({"generate-auto-docs", "--data", backend.dataDir() + "/없음"}).exitCode, 1);
    EXPECT_TRUE(test::runAdmin({"help"}).err.contains("generate-auto-docs --data DIR"));
}

// A site holding one safety work log whose content is not an object: that day is named and
// counted, the run fails, and the site's other days are still written and archived.
TEST(GenerateAutoDocsCommand, AnUnreadableLogIsNamedAndTheSitesOtherDaysAreWritten)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    const test::SiteRef site = test::saveSite(QStringLiteral("한빛 신축공사"));
    const QDate today = QDate::currentDate();
    // Dating the setting three days back gives three days to cover. If today is 10 June, they are
    // 7, 8 and 9 June, and the row inserted below occupies the 8th.
    test::insertRows("site_auto_log",
                     QJsonArray{QJsonObject{{"site_id", site.id},
                                            {"doc_type", SiteAutoLogService::safetyWorkLogType},
                                            {"enabled", true},
                                            {"updated_at", isoWithOffset(QDateTime(today.addDays(-3), QTime(8, 0)))}}});
    const QString oddDay = today.addDays(-2).toString(Qt::ISODate);
    // The row goes straight into the table with text as its content. Its id is kept because the
    // failure line must name it.
    const QString odd =
        test::insertRow("safety_work_logs", {{"site_id", site.id}, {"log_date", oddDay}, {"content", "내용 대신 글"}});

    const test::ToolRun run = test::runAdmin({"generate-auto-docs", "--data", backend.dataDir()});

    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("실패: 읽을 수 없는 안전업무일지 한빛 신축공사 %1 id=%2 (content)").arg(oddDay, odd)))
        << run.out.join('\n').toStdString();
    QList<SafetyWorkLog> logs;
    {
        // While this object lives, the unreadable row is collected in it and getAll returns the
        // others. The block limits that to this one read.
        const UnreadableRows aside;
        logs = SafetyWorkLogService::getAll(site.id);
        EXPECT_EQ(aside.rows().size(), 1);
    }
    QList<QDate> days;
    for (const SafetyWorkLog& log : logs)
        days << log.logDate;
    EXPECT_TRUE(days.contains(today.addDays(-3)) && days.contains(today.addDays(-1)))
        << "the days beside it are written";
    // The unreadable row still takes up its day, so a count of 2 would mean a second log had been
    // written beside it.
    EXPECT_EQ(test::rowsWhere("safety_work_logs", "log_date", oddDay).size(), 1) << "its day is not written again";
    // logs holds readable rows only, so its size is the number written: with 7 and 9 June stored,
    // the line ends in 2 written and 1 failed.
    EXPECT_EQ(run.out.value(run.out.size() - 1), QStringLiteral("작성 %1건 · 실패 1건").arg(logs.size()));
    for (const SafetyWorkLog& log : logs)
        EXPECT_FALSE(test::archivedRow(log.id).isEmpty()) << log.logDate.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace veltaro
