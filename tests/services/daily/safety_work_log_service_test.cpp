/*
 * Checks how safety work logs are created, read, changed and deleted through SafetyWorkLogService
 * on the fixture's embedded project. Tests write through the service or insert raw rows, then read
 * back through the service and in places from the table itself. Deletion is soft, and a deleted
 * log drops out of the service's reads. The last test goes on to the document archive, which
 * rebuilds its entries from stored logs and can delete the source log.
 */
#include "services/daily/safety_work_log_service.h"

#include "models/sites/site_approval_settings.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "support/stored_rows.h"
#include "work_log_fixture.h"

namespace veltaro {
namespace {

using test::WorkLogFixture;
// Has the form of a UUID, so a write fails for matching no row and not for a malformed id.
const QString kMissingId = QStringLiteral("00000000-0000-4000-8000-000000000000");

// Returns the thrown message, or an empty string if nothing is thrown, so comparing it with
// noRowChangedMessage fails on a silent success as well as on another error.
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST_F(WorkLogFixture, ReadsBackWhatItStores)
{
    const QJsonObject content{{"weather", "맑음"}, {"staff_count", "3"}};
    const SafetyWorkLog created = addLog(QDate(2025, 3, 6), content);
    EXPECT_EQ(created.siteId, site.id);
    EXPECT_EQ(created.logDate, QDate(2025, 3, 6));
    EXPECT_EQ(created.content, content);
    EXPECT_FALSE(created.attendanceAutoAt);

    const QJsonObject row = test::storedRow("safety_work_logs", created.id);
    EXPECT_TRUE(row.value("pdf_url").isNull());
    EXPECT_FALSE(row.value("created_by").toString().isEmpty()) << "the signed-in administrator";
    EXPECT_FALSE(row.value("updated_at").toString().isEmpty());

    // A row written without the program (another client) reads too.
    const QString inserted = test::insertRow("safety_work_logs", {{"site_id", site.id}, {"log_date", "2025-03-01"}});
    // The row names just a site and a day; its content must still read as an empty object.
    const std::optional<SafetyWorkLog> read = SafetyWorkLogService::getById(inserted);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->content.isEmpty());
}

// The editor opens a log with its site's approval settings in one request; a site without
// settings has none, and a deleted log is not found.
TEST_F(WorkLogFixture, ALogIsReadWithItsSitesApprovalSettings)
{
    const SafetyWorkLog log = addLog(today(), {{"weather", "맑음"}});
    // The log is found although its site has no settings: the second value is empty, not the whole
    // result.
    auto [bare, none] = SafetyWorkLogService::getWithApproval(log.id).value();
    EXPECT_EQ(bare.id, log.id);
    EXPECT_FALSE(none);

    test::insertRow("site_approval_settings",
                    {{"site_id", site.id}, {"safety_name", "김안전"}, {"manager_name", "이소장"}});
    // A second site's settings prove that the lookup goes by the log's own site.
    test::insertRow("site_approval_settings",
                    {{"site_id", test::SampleSites::addSite("다른 현장").id}, {"safety_name", "박타인"}});
    auto [read, approval] = SafetyWorkLogService::getWithApproval(log.id).value();
    EXPECT_EQ(read.content.value("weather"), "맑음");
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->safetyName, QStringLiteral("김안전"));
    EXPECT_EQ(approval->managerName, QStringLiteral("이소장"));

    SafetyWorkLogService::softDelete(log.id);
    EXPECT_FALSE(SafetyWorkLogService::getWithApproval(log.id));
}

TEST_F(WorkLogFixture, TwoLogsOfADayAreKeptAndTheLaterOneIsTheDaysLog)
{
    // The clock moves on at each reading, so the second log of the day is plainly the later one.
    const SafetyWorkLog first = addLog(today(), {{"weather", "맑음"}});
    const SafetyWorkLog second = addLog(today(), {{"weather", "비"}});
    addLog(today().addDays(-1));
    // Dated after the others, so it would head the list if deleted rows were read.
    const SafetyWorkLog gone = addLog(today().addDays(3));
    SafetyWorkLogService::softDelete(gone.id);
    addLog(today(), {}, test::SampleSites::addSite("다른 현장").id);

    EXPECT_EQ(SafetyWorkLogService::getByDate(site.id, today())->id, second.id);
    QStringList days;
    for (const SafetyWorkLog& log : SafetyWorkLogService::getAll(site.id))
        days << log.logDate.toString("MM-dd");
    EXPECT_EQ(days, (QStringList{"03-07", "03-07", "03-06"}));
    // Without a site the other site's log joins the three above.
    EXPECT_EQ(SafetyWorkLogService::getAll().size(), 4);
    EXPECT_FALSE(SafetyWorkLogService::getById(gone.id));
    EXPECT_FALSE(SafetyWorkLogService::getByDate(site.id, today().addDays(3)));
    EXPECT_EQ(SafetyWorkLogService::getById(first.id)->content.value("weather"), "맑음");
}

TEST_F(WorkLogFixture, AnUpdateOfTheContentKeepsSiteDayAndStamp)
{
    // Without a log id this creates the day's log and stamps it, which a plain create does not.
    SafetyWorkLogService::saveAttendanceAuto({{"workers", QJsonArray{}}}, std::nullopt, today(), site.id);
    const SafetyWorkLog stamped = *SafetyWorkLogService::getByDate(site.id, today());
    ASSERT_TRUE(stamped.attendanceAutoAt);

    // Site and day are left out and so kept, while the content is replaced whole: workers is gone,
    // not merged with opinions.
    const SafetyWorkLog updated = SafetyWorkLogService::update(stamped.id, {{"opinions", "없음"}});
    EXPECT_EQ(updated.siteId, site.id);
    EXPECT_EQ(updated.logDate, today());
    EXPECT_EQ(updated.attendanceAutoAt, stamped.attendanceAutoAt);
    EXPECT_EQ(updated.content, (QJsonObject{{"opinions", "없음"}}));

    const test::SiteRef other = test::SampleSites::addSite("다른 현장");
    const SafetyWorkLog moved = SafetyWorkLogService::update(stamped.id, {}, other.id, QDate(2025, 2, 1));
    EXPECT_EQ(moved.siteId, other.id);
    EXPECT_EQ(moved.logDate, QDate(2025, 2, 1));
    EXPECT_EQ(moved.attendanceAutoAt, stamped.attendanceAutoAt);
}

TEST_F(WorkLogFixture, WritesThatReachNoRowFail)
{
    const SafetyWorkLog log = addLog(today());
    // Read after the create, so the rise below comes from the delete.
    const int before = SafetyWorkLogService::revision().value();
    SafetyWorkLogService::softDelete(log.id);
    EXPECT_GT(SafetyWorkLogService::revision().value(), before);

    EXPECT_EQ(failureOf([&] { SafetyWorkLogService::softDelete(kMissingId); }), noRowChangedMessage);
    EXPECT_EQ(failureOf([&] { SafetyWorkLogService::update(kMissingId, {}); }), noRowChangedMessage);
    // An unknown id is an error; the call does not fall back to creating a log, as it does without
    // an id.
    EXPECT_EQ(failureOf([&] { SafetyWorkLogService::saveAttendanceAuto({}, kMissingId, today(), site.id); }),
              noRowChangedMessage);
}

TEST_F(WorkLogFixture, TheArchiveRebuildsALogAndItsBinDeletesIt)
{
    const SafetyWorkLog log = addLog(QDate(2025, 3, 5), {{"site_name", "한빛 신축공사"}});
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 1}));

    const QJsonArray rows = test::rowsWhere("document_archive", "source_doc_id", log.id);
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject entry = rows.first().toObject();
    EXPECT_EQ(entry.value("title").toString(), "2025-03-05 안전업무일지") << "as a save titles it";
    EXPECT_EQ(entry.value("doc_type").toString(), "안전업무일지");
    EXPECT_EQ(entry.value("work_date").toString(), "2025-03-05");
    // Site id and log id make up the path, so two logs of the same day do not collide.
    EXPECT_EQ(entry.value("pdf_path").toString(), site.id + "/8/" + log.id + ".pdf");
    EXPECT_TRUE(test::storedObject("documents", entry.value("pdf_path").toString()));

    // The archive names the source by document type and id, and the log itself must then be gone.
    DocSourceDelete::softDelete("안전업무일지", log.id);
    EXPECT_FALSE(SafetyWorkLogService::getById(log.id));
    EXPECT_EQ(failureOf([&] { DocSourceDelete::softDelete("안전업무일지", kMissingId); }), noRowChangedMessage);
}

} // namespace
} // namespace veltaro
