/*
 * Checks the handling of hazard reports end to end: monthly listing, soft deletion, reflection
 * into the risk library, PDF download and archiving. A test puts rows straight into the tables,
 * calls ActionReportService or a neighbouring service, then reads the rows back, so stored state
 * is judged as well as return values. Failures are staged by having the backend refuse chosen
 * requests, and that refusal stays in force until an empty predicate replaces it. Dates are
 * written as Seoul wall time, because month borders, file names and work dates all depend on the
 * local day.
 */
#include <gtest/gtest.h>

#include "models/risk/ra_library_item.h"
#include "platform/clock/iso_offset.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/action_report_service.h"
#include "services/kit/row_writes.h"
#include "support/archived_pdf.h"
#include "support/debug_lines.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/seoul_time.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/thrown_message.h"

#include <QDir>
#include <QFile>

namespace veltaro {
namespace {

// Reads the day and time in the process's local zone, so the result is right while the fixture's
// SeoulTime is in force.
QString local(QDate day, QTime time) { return isoWithOffset(QDateTime(day, time)); }

// Members are built in declaration order, so the zone is set before the sample's start time, 09:00
// on 10 March, is worked out in local time. Keep zone first.
struct ActionReports : ::testing::Test {
    test::SeoulTime zone;
    test::SampleSites sample{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    test::DebugLines lines;
    test::SiteRef siteA = test::SampleSites::addSite(QStringLiteral("현장A"));
    test::SiteRef siteB = test::SampleSites::addSite(QStringLiteral("현장B"));

    // Inserts the row directly, without the service. An empty uploadedAt or url is stored as JSON
    // null, which is how a report without a date or PDF is set up. The fixed keys go in after the
    // caller's, so "more" can add columns but cannot override these five.
    QString addReport(const test::SiteRef& site, const QString& content, const QString& uploadedAt,
                      const QString& url = QStringLiteral("https://files.example/r.pdf"), QJsonObject more = {})
    {
        more.insert("site_id", site.id);
        more.insert("content", content);
        more.insert("report_uploaded_at", uploadedAt.isEmpty() ? QJsonValue() : QJsonValue(uploadedAt));
        more.insert("report_pdf_url", url.isEmpty() ? QJsonValue() : QJsonValue(url));
        more.insert("reporter_name", QStringLiteral("홍길동"));
        return test::insertRow(HazardReport::table, more);
    }
    QString addImprovement(const QString& hazardId, const QString& content)
    {
        return test::insertRow(ActionReportService::improvements, {{"hazard_id", hazardId}, {"content", content}});
    }
    QJsonObject rowOf(const QString& table, const QString& id) { return test::storedRow(table, id); }
    // Keeps the order of the list, so comparing with it checks the sorting as well as which
    // reports came back.
    static QStringList contents(const QList<HazardReport>& reports)
    {
        QStringList out;
        for (const HazardReport& r : reports)
            out << r.content;
        return out;
    }
};

// The month includes its first midnight and excludes the next one. Rows without a PDF or already
// soft-deleted are left out, and the newest upload comes first.
TEST_F(ActionReports, AMonthRunsFromLocalMidnightToLocalMidnight)
{
    // 08:30 on 1 March in Seoul is still February in UTC.
    addReport(siteA, QStringLiteral("3월 첫날"), local(QDate(2025, 3, 1), QTime(8, 30)));
    // One minute before March begins in Seoul, so it must fall in February's list.
    addReport(siteA, QStringLiteral("2월 끝"), local(QDate(2025, 2, 28), QTime(23, 59)));
    // Midnight on 1 April in Seoul is 15:00 on 31 March in UTC; a month cut in UTC would wrongly
    // count it in March.
    addReport(siteA, QStringLiteral("4월 0시"), local(QDate(2025, 4, 1), QTime(0, 0)));
    addReport(siteA, QStringLiteral("3월 중순"), local(QDate(2025, 3, 15), QTime(10, 0)));
    addReport(siteA, QStringLiteral("PDF 없음"), local(QDate(2025, 3, 16), QTime(10, 0)), QString());
    const QString gone = addReport(siteA, QStringLiteral("삭제됨"), local(QDate(2025, 3, 17), QTime(10, 0)));
    // Marks the row through the generic write, so this test does not lean on the service's own
    // delete.
    RowWrites::softDelete(HazardReport::table, gone);

    EXPECT_EQ(contents(ActionReportService::listMonth(QDate(2025, 3, 1), siteA.id)),
              (QStringList{"3월 중순", "3월 첫날"}));
    EXPECT_EQ(contents(ActionReportService::listMonth(QDate(2025, 2, 1), siteA.id)), QStringList{"2월 끝"});
    EXPECT_EQ(contents(ActionReportService::listMonth(QDate(2025, 4, 1), siteA.id)), QStringList{"4월 0시"});
}

// No site id means all sites. The row stores just site_id, so the site name has to come from the
// joined site.
TEST_F(ActionReports, EverySiteOrOneSiteAndTheEmbeddedSiteName)
{
    addReport(siteA, QStringLiteral("A"), local(QDate(2025, 3, 2), QTime(9, 0)));
    // Carries a risk level while the report of site A has none, which gives the two outcomes of
    // levelWord() below: "high" prints 상, no level prints a question mark.
    addReport(siteB, QStringLiteral("B"), local(QDate(2025, 3, 3), QTime(9, 0)), QStringLiteral("https://x/b.pdf"),
              {{"risk_level", "high"}});
    const QList<HazardReport> all = ActionReportService::listMonth(QDate(2025, 3, 1), std::nullopt);
    EXPECT_EQ(contents(all), (QStringList{"B", "A"}));
    EXPECT_EQ(all.first().siteName, std::optional<QString>(QStringLiteral("현장B")));
    EXPECT_EQ(all.first().levelWord(), QStringLiteral("상"));
    EXPECT_EQ(all.last().levelWord(), QStringLiteral("?"));
    EXPECT_EQ(contents(ActionReportService::listMonth(QDate(2025, 3, 1), siteB.id)), QStringList{"B"});
}

// One timestamp is shared by the hazard and its improvements, so the rows deleted together can be
// recognised by equal marks.
TEST_F(ActionReports, DeleteMarksTheHazardAndEveryImprovementAtOneMoment)
{
    const QString hazard = addReport(siteA, QStringLiteral("추락"), local(QDate(2025, 3, 2), QTime(9, 0)));
    const QString first = addImprovement(hazard, QStringLiteral("난간 설치"));
    const QString second = addImprovement(hazard, QStringLiteral("안전대 착용"));
    ActionReportService::softDelete(hazard);
    const QJsonValue mark = rowOf(HazardReport::table, hazard).value("deleted_at");
    // Must stop the test here: if nothing had been marked, the comparisons below would match null
    // with null and pass.
    ASSERT_FALSE(mark.isNull());
    EXPECT_EQ(rowOf(ActionReportService::improvements, first).value("deleted_at"), mark);
    EXPECT_EQ(rowOf(ActionReportService::improvements, second).value("deleted_at"), mark);

    // A hazard that is not there is a failure, not a success.
    EXPECT_EQ(test::messageOf([] { ActionReportService::softDelete("00000000-0000-4000-8000-000000000000"); }),
              noRowChangedMessage);
}

// The list's delete is one call that takes the archive entry along, and leaves it when the
// report could not be deleted.
TEST_F(ActionReports, TheListsDeleteTakesItsArchiveEntryOnlyWhenTheReportWent)
{
    // Gives the hazard an archive entry and hands its id back, so the call can wrap addReport().
    const auto archived = [&](const QString& hazard) {
        DocumentArchiveService::upsert({.docType = ActionReportService::docType,
                                        .siteId = siteA.id,
                                        .sourceDocId = hazard,
                                        .title = "추락",
                                        .workDate = QDate(2025, 3, 2)},
                                       test::samplePdf(1));
        return hazard;
    };
    const QString kept = archived(addReport(siteA, QStringLiteral("낙하"), local(QDate(2025, 3, 2), QTime(9, 0))));
    // A soft delete is an update of the hazard row, so refusing PATCH on that table makes the
    // report's delete fail while other requests still go through.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, HazardReport::table, "PATCH"); });
    EXPECT_ANY_THROW(ActionReportService::deleteReport(kept));
    // The entry is still there, so the report has to be deleted before the archive is touched.
    // With the order reversed, a refused delete would leave a live report without its entry.
    EXPECT_FALSE(test::archiveRow(ActionReportService::docType, kept).isEmpty());

    // An empty predicate lifts the refusal; the same report can then be deleted normally.
    sample.backend.refuseWhen({});
    ActionReportService::deleteReport(kept);
    EXPECT_TRUE(test::archiveRow(ActionReportService::docType, kept).isEmpty());
    EXPECT_FALSE(rowOf(HazardReport::table, kept).value("deleted_at").isNull());
}

// The text is offered when exactly one live improvement exists. With several there is no single
// answer, so the result is empty instead of the first one.
TEST_F(ActionReports, OnlyASoleLiveImprovementIsOffered)
{
    const QString one = addReport(siteA, QStringLiteral("하나"), local(QDate(2025, 3, 2), QTime(9, 0)));
    addImprovement(one, QStringLiteral("덮개 설치"));
    const QString gone = addImprovement(one, QStringLiteral("지난 대책"));
    // Leaves two stored rows but one live one, which shows that deleted improvements are not
    // counted.
    RowWrites::softDelete(ActionReportService::improvements, gone);
    const QString two = addReport(siteA, QStringLiteral("둘"), local(QDate(2025, 3, 2), QTime(9, 0)));
    addImprovement(two, QStringLiteral("가"));
    addImprovement(two, QStringLiteral("나"));

    EXPECT_EQ(ActionReportService::soleImprovement(one), QStringLiteral("덮개 설치"));
    EXPECT_EQ(ActionReportService::soleImprovement(two), QString());
    // Uses the hazard that gave an answer two lines earlier, so the empty result can come from
    // nothing but the refused read.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "improvements", "GET"); });
    EXPECT_EQ(ActionReportService::soleImprovement(one), QString()) << "a failed read stays silent";
}

// Reflecting takes two writes, first the library insert and then the mark on the hazard. They are
// not one transaction, as the second half shows.
TEST_F(ActionReports, ReflectAddsASharedLibraryEntryThenMarksTheHazard)
{
    const QString hazard = addReport(siteA, QStringLiteral("끼임"), local(QDate(2025, 3, 2), QTime(9, 0)));
    RaLibraryItem entry;
    entry.source = RaLibraryItem::sourceActionReport;
    entry.hazard = QStringLiteral("끼임");
    entry.frequency = 2;
    entry.severity = 3;
    ActionReportService::reflect(hazard, entry);
    EXPECT_FALSE(rowOf(HazardReport::table, hazard).value("ra_reflected_at").isNull());
    const QJsonArray library = test::tableRows("ra_library");
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library[0]["source"].toString(), QStringLiteral("조치확인서"));
    // No site on the entry is what makes it shared between sites. The measure was never set, and
    // it is stored as null, not as empty text.
    EXPECT_TRUE(library[0]["site_id"].isNull());
    EXPECT_TRUE(library[0]["measure"].isNull());

    // The mark refused after the insert: the entry stays, the hazard stays unreflected.
    const QString other = addReport(siteA, QStringLiteral("부딪힘"), local(QDate(2025, 3, 2), QTime(9, 0)));
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "hazards", "PATCH"); });
    EXPECT_FALSE(test::messageOf([&] { ActionReportService::reflect(other, entry); }).isEmpty());
    sample.backend.refuseWhen({});
    // One entry from each reflect() call. The same entry passed twice gives two rows, so
    // duplicates are not merged and a repeated call adds another.
    EXPECT_EQ(test::tableRows("ra_library").size(), 2);
    EXPECT_TRUE(rowOf(HazardReport::table, other).value("ra_reflected_at").isNull());
}

// Tries the backend's own access rules with plain row updates, so the outcome does not depend on
// checks in the service. The rows are created before the first sign-in below, while the fixture's
// initial user is active.
TEST_F(ActionReports, OnlyTheSitesManagerDeletesOrRegistersWhileItsWorkersWriteTheRest)
{
    const QString hazard = addReport(siteA, QStringLiteral("원본"), local(QDate(2025, 3, 2), QTime(9, 0)));
    const QString improvement = addImprovement(hazard, QStringLiteral("대책"));
    const QString hazardB = addReport(siteB, QStringLiteral("B"), local(QDate(2025, 3, 2), QTime(9, 0)));
    // Returns the error message, or an empty string when the update was accepted.
    auto patch = [](const QString& table, const QString& id, const QJsonObject& values) {
        return test::messageOf([&] { RowWrites::update(table, id, values); });
    };
    const QJsonObject mark{{"deleted_at", local(QDate(2025, 3, 9), QTime(9, 0))}};
    const QJsonObject reflected{{"ra_reflected_at", local(QDate(2025, 3, 9), QTime(9, 0))}};

    sample.backend.signInAsNewUser("worker@a", QStringLiteral("근로자"), "worker", siteA.id);
    EXPECT_EQ(patch(HazardReport::table, hazard, {{"content", QStringLiteral("고친 내용")}}), QString());
    EXPECT_EQ(patch(ActionReportService::improvements, improvement, {{"content", QStringLiteral("새 대책")}}),
              QString());
    // The same worker could edit the content of this row just above, so the refusal depends on the
    // column being written, not on the row.
    EXPECT_FALSE(patch(HazardReport::table, hazard, mark).isEmpty());
    EXPECT_FALSE(patch(HazardReport::table, hazard, reflected).isEmpty());
    EXPECT_FALSE(patch(ActionReportService::improvements, improvement, mark).isEmpty());
    // A row may not be inserted with the deletion mark already set either; the next line shows
    // that a plain insert by the same worker is accepted.
    EXPECT_ANY_THROW(test::insertRow(HazardReport::table, {{"site_id", siteA.id}, {"deleted_at", mark["deleted_at"]}}));
    EXPECT_NE(test::insertRow(HazardReport::table, {{"site_id", siteA.id}, {"content", "새 보고"}}), QString());

    sample.backend.signInAsNewUser("mgr@a", QStringLiteral("소장"), "site_manager", siteA.id);
    EXPECT_EQ(patch(HazardReport::table, hazard, reflected), QString());
    EXPECT_EQ(patch(ActionReportService::improvements, improvement, mark), QString());
    EXPECT_EQ(patch(HazardReport::table, hazard, mark), QString());
    EXPECT_FALSE(patch(HazardReport::table, hazardB, mark).isEmpty()) << "another site's report";
}

TEST_F(ActionReports, DownloadNames)
{
    // Stands in for the upload time when a report has none, as in the last case: 10 March 14:05
    // gives 20250310_1405.
    const QDateTime now(QDate(2025, 3, 10), QTime(14, 5));
    struct Case {
        std::optional<QString> site;
        QString uploaded;
        QString name;
    };
    // A slash in the site name becomes an underscore, and a UTC stamp is turned into local time,
    // so 00:30Z prints as 0930. An empty site name is replaced by 현장, while an absent one leaves
    // nothing between the two underscores.
    const QList<Case> cases{
        {QStringLiteral("현장A"), local(QDate(2025, 3, 1), QTime(8, 30)), "조치확인서_현장A_20250301_0830.pdf"},
        {QStringLiteral("A/B"), "2025-03-01T00:30:00Z", "조치확인서_A_B_20250301_0930.pdf"},
        {QString(), local(QDate(2025, 3, 2), QTime(7, 0)), "조치확인서_현장_20250302_0700.pdf"},
        {std::nullopt, QString(), "조치확인서__20250310_1405.pdf"},
    };
    for (const Case& c : cases) {
        HazardReport report;
        report.siteName = c.site;
        report.reportUploadedAt = c.uploaded;
        EXPECT_EQ(ActionReportService::downloadName(report, now), c.name) << c.uploaded.toStdString();
    }
    HazardReport unreadable;
    // Text that is no date throws instead of falling back to the current time, which would put a
    // wrong date in the name.
    unreadable.reportUploadedAt = QStringLiteral("어제");
    EXPECT_ANY_THROW(ActionReportService::downloadName(unreadable, now));
}

// Four reports go in and two files come out: one points at an object that does not exist and one
// has no URL, and both are skipped without stopping the rest.
TEST_F(ActionReports, DownloadNumbersClashesAndSkipsWhatIsNotThere)
{
    const QByteArray pdf = test::samplePdf(1);
    test::putObject("documents", siteA.id + "/reports/one.pdf", pdf);
    const QString url = test::publicUrl("documents", siteA.id + "/reports/one.pdf");
    const QString missing = test::publicUrl("documents", siteA.id + "/reports/none.pdf");
    test::TempDir folder;
    // Takes the plain name beforehand, so the two downloads must move on to (1) and (2) instead of
    // overwriting it.
    QFile existing(QDir(folder.path()).filePath("조치확인서_현장A_20250301_0830.pdf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    HazardReport report;
    report.siteName = QStringLiteral("현장A");
    report.reportUploadedAt = local(QDate(2025, 3, 1), QTime(8, 30));
    report.reportPdfUrl = url;
    HazardReport gone = report;
    gone.reportPdfUrl = missing;
    HazardReport empty = report;
    empty.reportPdfUrl.clear();
    EXPECT_EQ(ActionReportService::download({report, gone, report, empty}, folder.path()), 2);
    // An opening bracket sorts before a full stop, so the first name is the (1) file, a real
    // download, and not the empty file made above.
    QStringList names = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{"조치확인서_현장A_20250301_0830(1).pdf", "조치확인서_현장A_20250301_0830(2).pdf",
                                  "조치확인서_현장A_20250301_0830.pdf"}));
    QFile written(QDir(folder.path()).filePath(names.first()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
}

TEST_F(ActionReports, RebuildArchivesTheStoredPdfUnchangedAndTheBinDeletesTheSource)
{
    const QByteArray pdf = test::samplePdf(1);
    test::putObject("documents", siteA.id + "/reports/h.pdf", pdf);
    const QString url = test::publicUrl("documents", siteA.id + "/reports/h.pdf");
    // The padded content shows that the archive title is trimmed. At 08:30 in Seoul it is still 28
    // February in UTC, so the work date below also proves that the local day is used.
    const QString hazard = addReport(siteA, QStringLiteral("  감전  "), local(QDate(2025, 3, 1), QTime(8, 30)), url);
    const QString improvement = addImprovement(hazard, QStringLiteral("차단기"));
    // Its URL does not point into the document storage, so there is no PDF to copy. It counts as
    // the one failure and is logged by id, while the other report is still archived.
    const QString elsewhere = addReport(siteA, QString(), QString(), QStringLiteral("https://files.example/x.pdf"),
                                        {{"found_at", local(QDate(2025, 2, 3), QTime(9, 0))}});

    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 1, .ok = 1}));
    EXPECT_TRUE(lines.contains(QStringLiteral("보관허브 반영실패 [위험 및 조치확인서] id=") + elsewhere));
    // The stored bytes are copied as they are, not rendered again. The path is made of the site
    // id, a fixed folder number for this document type and the hazard id.
    EXPECT_EQ(test::storedObject("documents", siteA.id + "/12/" + hazard + ".pdf"), std::optional(pdf));
    const QJsonArray rows = test::rowsWhere("document_archive", "source_doc_id", hazard);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["source"].toString(), QStringLiteral("mobile"));
    EXPECT_EQ(rows[0]["title"].toString(), QStringLiteral("감전"));
    EXPECT_EQ(rows[0]["site_name"].toString(), QStringLiteral("현장A"));
    EXPECT_EQ(rows[0]["work_date"].toString(), QStringLiteral("2025-03-01"));

    // Deleting from the archive side goes by document type and must follow the same rule as the
    // service: one mark for hazard and improvements, and an exception for an unknown id.
    DocSourceDelete::softDelete(ActionReportService::docType, hazard);
    const QJsonValue mark = rowOf(HazardReport::table, hazard).value("deleted_at");
    EXPECT_FALSE(mark.isNull());
    EXPECT_EQ(rowOf(ActionReportService::improvements, improvement).value("deleted_at"), mark);
    EXPECT_ANY_THROW(DocSourceDelete::softDelete(ActionReportService::docType, "00000000-0000-4000-8000-000000000000"));
}

} // namespace
} // namespace veltaro
