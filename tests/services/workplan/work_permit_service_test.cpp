/*
 * Checks WorkPermitService against a sample backend with two sites: the order of its list, its
 * writes and revision counter, and the replacement of a permit's checks, managers and risks.
 * Permits are created through the service, changed, and read back through its list methods. The
 * last test follows a permit further, through the archive rebuild to the stored PDF and then
 * through deletion by document type.
 */
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/workplan/work_permit_service.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {
// The permit date is unset unless given, and no write date is set, so a test that needs one adds
// it.
WorkPermitLog permit(const test::SiteRef& site, const QString& name, std::optional<QDate> permitted = std::nullopt)
{
    WorkPermitLog log;
    log.siteId = site.id;
    log.siteName = site.name;
    log.workName = name;
    log.permitDate = permitted;
    return log;
}

QStringList namesOf(const QList<WorkPermitLog>& logs)
{
    QStringList names;
    for (const WorkPermitLog& l : logs)
        names.append(l.workName.value_or(QString()));
    return names;
}

// Permit id and position are left out because replaceRisks supplies them.
QList<WorkPermitRisk> risks(const QStringList& hazards)
{
    QList<WorkPermitRisk> rows;
    for (const QString& hazard : hazards)
        rows.append({.hazard = hazard});
    return rows;
}

QStringList hazardsOf(const QList<WorkPermitRisk>& rows)
{
    QStringList hazards;
    for (const WorkPermitRisk& r : rows)
        hazards.append(r.hazard.value_or(QString()));
    return hazards;
}

class WorkPermitServiceTest : public ::testing::Test {
protected:
    // Declared ahead of the sites because their initialisers call it, and members are initialised
    // in order of declaration. Its date also turns up as the archive date of a permit that has no
    // date of its own.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::SiteRef siteA = sample.addSite(QStringLiteral("현장 A"));
    test::SiteRef siteB = sample.addSite(QStringLiteral("현장 B"));
};
} // namespace

TEST_F(WorkPermitServiceTest, ListsNewestPermitDateFirstUndatedLastAndNoDeletedPermit)
{
    WorkPermitService::createLog(permit(siteA, "undated"));
    WorkPermitService::createLog(permit(siteA, "older", QDate(2026, 3, 1)));
    WorkPermitService::createLog(permit(siteA, "newer", QDate(2026, 3, 4)));
    // This permit has the latest date, so if deleted permits were listed it would stand at the
    // front.
    const WorkPermitLog gone = WorkPermitService::createLog(permit(siteA, "deleted", QDate(2026, 3, 5)));
    WorkPermitService::createLog(permit(siteB, "other site", QDate(2026, 3, 2)));
    WorkPermitService::softDeleteLog(gone.id);

    EXPECT_EQ(namesOf(WorkPermitService::listLogs(siteA.id)), (QStringList{"newer", "older", "undated"}));
    // Both sites are merged into one order by date, 4, 2 and 1 March, with the undated permit
    // last.
    EXPECT_EQ(namesOf(WorkPermitService::listLogs()), (QStringList{"newer", "other site", "older", "undated"}));
}

TEST_F(WorkPermitServiceTest, WritesThatReachNoRowFailAndEveryWriteMovesTheRevision)
{
    const WorkPermitLog log = WorkPermitService::createLog(permit(siteA, "용접", QDate(2026, 3, 5)));
    EXPECT_FALSE(log.id.isEmpty());
    // Read after the create, so just the two writes below count. Each moves the revision by one,
    // and a replacement is one write however many rows it carries.
    const int before = WorkPermitService::revision().value();
    WorkPermitService::updateLog(log.id, {{"work_name", "용접 2"}});
    WorkPermitService::replaceRisks(log.id, risks({"화재"}));
    EXPECT_EQ(WorkPermitService::revision().value(), before + 2);
    EXPECT_EQ(namesOf(WorkPermitService::listLogs(siteA.id)), QStringList{"용접 2"});

    // Well-formed but matching no permit, so the failure comes from reaching no row and not from a
    // malformed id.
    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_THROW(WorkPermitService::updateLog(missing, {{"work_name", "x"}}), std::exception);
    EXPECT_THROW(WorkPermitService::softDeleteLog(missing), std::exception);
}

TEST_F(WorkPermitServiceTest, ReplacingWritesTheGivenPermitAndPositionsAndAnEmptyListClears)
{
    const QString id = WorkPermitService::createLog(permit(siteA, "용접")).id;
    const QString other = WorkPermitService::createLog(permit(siteA, "다른 허가서")).id;
    // The rows name another permit and carry positions 7 and 2. If those were kept, the rows would
    // land under the other permit with 하나 first; instead they must get the id passed in and
    // positions 0 and 1 in list order.
    QList<WorkPermitCheck> checks{{.permitId = other, .label = "둘", .done = true, .sortOrder = 7},
                                  {.permitId = other, .label = "하나", .note = "비고", .sortOrder = 2}};
    WorkPermitService::replaceChecks(id, checks);
    const QList<WorkPermitCheck> stored = WorkPermitService::listChecks(id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].label, "둘");
    EXPECT_EQ(stored[0].done, std::optional(true));
    // An unanswered check must come back unset, because the printed permit shows that differently
    // from a no.
    EXPECT_EQ(stored[1].done, std::nullopt);
    EXPECT_EQ(stored[1].note, "비고");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stored[i].permitId, id);
        EXPECT_EQ(stored[i].sortOrder, i);
    }
    EXPECT_TRUE(WorkPermitService::listChecks(other).isEmpty());

    // A manager is stored first so that the empty list has something to clear.
    WorkPermitService::replaceManagers(id, {{.role = "관리감독자", .deptTitle = "안전팀 / 과장", .name = "김안전"}});
    WorkPermitService::replaceManagers(id, {});
    WorkPermitService::replaceChecks(id, {});
    EXPECT_TRUE(WorkPermitService::listManagers(id).isEmpty());
    EXPECT_TRUE(WorkPermitService::listChecks(id).isEmpty());
}

TEST_F(WorkPermitServiceTest, ARefusedInsertKeepsTheOldRows)
{
    const QString id = WorkPermitService::createLog(permit(siteA, "용접")).id;
    WorkPermitService::replaceRisks(id, risks({"화재", "추락"}));
    // The hook goes on after the first two risks are stored, as it would refuse their insert too.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "work_permit_risks", "POST"); });
    EXPECT_THROW(WorkPermitService::replaceRisks(id, risks({"감전"})), std::exception);
    sample.backend.refuseWhen({});
    EXPECT_EQ(hazardsOf(WorkPermitService::listRisks(id)), (QStringList{"화재", "추락"}));
}

TEST_F(WorkPermitServiceTest, RebuildArchivesAPermitWithItsChildrenAndSourceDeleteNeedsARow)
{
    // The outer blanks are there to show that the archive title is trimmed.
    WorkPermitLog log = permit(siteA, "  고소 작업  ", QDate(2025, 12, 9));
    log.workTypes = {"high_place"};
    const WorkPermitLog stored = WorkPermitService::createLog(log);
    WorkPermitService::replaceRisks(stored.id, risks({"추락 위험 구간"}));
    WorkPermitService::replaceManagers(stored.id, {{.role = "작업지휘자", .name = "박지휘"}});
    // A blank name and a write date alone test both fallbacks: the title becomes the document type
    // and the work date becomes the write date.
    WorkPermitLog unnamed = permit(siteB, " ");
    unnamed.writeDate = QDate(2025, 11, 2);
    const WorkPermitLog blank = WorkPermitService::createLog(unnamed);
    const WorkPermitLog bare = WorkPermitService::createLog(permit(siteB, ""));

    // The three permits are the only documents stored, so the counts cover nothing else.
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 3}));
    const QJsonObject entry = test::archivedRow(stored.id);
    EXPECT_EQ(entry.value("doc_type").toString(), "작업허가서");
    EXPECT_EQ(entry.value("title").toString(), "고소 작업");
    EXPECT_EQ(entry.value("work_date").toString(), "2025-12-09");
    EXPECT_TRUE(entry.value("pdf_path").toString().startsWith(siteA.id + "/1/" + stored.id))
        << entry.value("pdf_path").toString().toStdString();
    // The text is read from the stored file itself. The hazard and the manager's name are in child
    // rows, so finding them shows that the rebuild loaded those along with the permit.
    const QByteArray pdf = test::downloadObject("documents", entry.value("pdf_path").toString());
    const QString text = test::pdfText(test::writeTestPdf("permit_rebuilt.pdf", pdf));
    EXPECT_TRUE(text.contains("추락 위험 구간"));
    EXPECT_TRUE(text.contains("박지휘"));
    EXPECT_EQ(test::archivedRow(blank.id).value("title").toString(), "작업허가서");
    EXPECT_EQ(test::archivedRow(blank.id).value("work_date").toString(), "2025-11-02")
        << "the write date when there is no permit date";
    // With neither date set, the work date is the day the sample data was set up with.
    EXPECT_EQ(test::archivedRow(bare.id).value("work_date").toString(), "2026-03-05");

    // The document type decides which kind of source is deleted. An id without a row must throw,
    // and the list must still hold three permits before the real deletion takes one away.
    EXPECT_THROW(DocSourceDelete::softDelete("작업허가서", "00000000-0000-4000-8000-000000000000"), std::exception);
    EXPECT_EQ(WorkPermitService::listLogs().size(), 3) << "a failed source delete removes nothing";
    DocSourceDelete::softDelete("작업허가서", stored.id);
    EXPECT_EQ(WorkPermitService::listLogs().size(), 2);
}
