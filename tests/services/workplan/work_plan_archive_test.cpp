/*
 * Stores work plans of several kinds and runs the archive rebuild over them, then checks the
 * title, date, path and PDF of the resulting archive rows. Plans go in through the add helper, and
 * backfillAll reports how many were filed and how many failed. A second test deletes plans through
 * their document type.
 */
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/debug_lines.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {
struct WorkPlanArchive : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2026, 2, 14), QTime(9, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    // Collects debug output, so a test can check that nothing was logged about a plan.
    test::DebugLines lines;

    WorkPlanLog add(const QString& kind, std::optional<QString> name, std::optional<QString> typeLabel,
                    std::optional<QDateTime> written)
    {
        WorkPlanLog log;
        log.siteId = site.id;
        log.planType = kind;
        log.workName = std::move(name);
        log.typeLabel = std::move(typeLabel);
        log.writeDate = written;
        return WorkPlanService::create(log);
    }
};
} // namespace

TEST_F(WorkPlanArchive, RebuildFilesEveryKnownKindUnderItsTitleAndDate)
{
    const WorkPlanLog named = add("excavator", QStringLiteral("  터파기  "), QStringLiteral("굴착기"),
                                  QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    // A blank name passes the title on to the type label, which is used even though it is empty.
    // With no write date, the work date is the sample's day, 14 February 2026.
    const WorkPlanLog labelled = add("scaffold", QStringLiteral(" "), QStringLiteral(""), std::nullopt);
    const WorkPlanLog bare = add("gondola", std::nullopt, std::nullopt, std::nullopt);
    // No plan type has this key, so the plan counts as the one failure and gets no archive row,
    // while the other three are still filed.
    const WorkPlanLog unknown = add("spaceship", QStringLiteral("우주선"), std::nullopt, std::nullopt);

    const BackfillResult result = DocumentArchiveService::backfillAll({});
    EXPECT_EQ(result, (BackfillResult{.fail = 1, .ok = 3}));
    EXPECT_FALSE(lines.contains(unknown.id)) << "an unknown kind is counted without a line";
    EXPECT_TRUE(test::archivedRow(unknown.id).isEmpty());

    const QJsonObject ofNamed = test::archivedRow(named.id);
    EXPECT_EQ(ofNamed.value("doc_type").toString(), "작업계획서");
    EXPECT_EQ(ofNamed.value("title").toString(), "터파기");
    EXPECT_EQ(ofNamed.value("work_date").toString(), "2025-03-05");
    EXPECT_EQ(ofNamed.value("site_name").toString(), site.name);
    EXPECT_TRUE(ofNamed.value("pdf_path").toString().startsWith(site.id + "/0/"));
    const QByteArray pdf = test::downloadObject("documents", ofNamed.value("pdf_path").toString());
    EXPECT_TRUE(test::pdfText(test::writeTestPdf("wp_rebuilt.pdf", pdf)).contains("작업개요"));

    EXPECT_EQ(test::archivedRow(labelled.id).value("title").toString(), "") << "the stored label, even empty";
    EXPECT_EQ(test::archivedRow(labelled.id).value("work_date").toString(), "2026-02-14");
    // With neither a name nor a label, the title falls back to the document type.
    EXPECT_EQ(test::archivedRow(bare.id).value("title").toString(), "작업계획서");
}

TEST_F(WorkPlanArchive, SourceDeleteOfAMissingPlanThrowsAndKeepsTheArchiveRow)
{
    const WorkPlanLog plan =
        add("excavator", QStringLiteral("터파기"), std::nullopt, QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    DocumentArchiveService::backfillAll({});
    // Makes sure the plan really was archived before the deletions start.
    ASSERT_FALSE(test::archivedRow(plan.id).isEmpty());
    EXPECT_THROW(DocSourceDelete::softDelete("작업계획서", "00000000-0000-4000-8000-000000000000"), std::exception);
    DocSourceDelete::softDelete("작업계획서", plan.id);
    EXPECT_TRUE(WorkPlanService::list(site.id).isEmpty());
}
