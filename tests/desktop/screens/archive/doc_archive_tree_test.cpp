/*
 * Checks how archive rows become a tree of sites, document types and months, how the helpers read
 * ids, dates and names back out of it, and how chosen rows are exported to disk. The tree tests
 * work on rows in memory. The export tests write real files below a temporary folder and replace
 * the outside world with three callbacks: one serves PDF bodies from a map, one plays back
 * prepared answers about duplicates, one records progress. Tests then compare the counts returned
 * with the files found on disk.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/doc_archive_tree.h"
#include "models/sites/site.h"
#include "services/archive/document_archive_service.h"
#include "support/pinned_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veltaro {
namespace {

// The id also forms the PDF url, so rows with different ids have different urls and can be served
// separately. The defaults place a row on the same site as kSite.
DocumentArchiveRow row(const QString& id, const QString& type, const QDate& date, const QString& title = {},
                       const QString& siteId = "s1", const QString& siteName = QStringLiteral("현장A"))
{
    DocumentArchiveRow r;
    r.id = id;
    r.siteId = siteId;
    r.siteName = siteName;
    r.docType = type;
    r.title = title;
    r.workDate = QDateTime(date, QTime(0, 0));
    r.source = "desktop";
    r.pdfUrl = "http://host/storage/v1/object/public/documents/" + id + ".pdf";
    r.sourceDocId = id;
    return r;
}

QStringList labels(const QList<DocNode>& nodes)
{
    QStringList out;
    for (const DocNode& node : nodes)
        out << node.label;
    return out;
}

const Site kSite{.id = "s1", .name = QStringLiteral("현장A")};

TEST(DocArchiveTree, ASiteWithoutRowsShowsEveryTypeAndTheEtcFolder)
{
    const QList<DocNode> roots = DocArchiveTree::build({kSite}, {});
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots.first().id, "site:s1");
    // Taken from the service rather than written out, so a new document type does not break this
    // test. The etc folder comes last, and its id has no "type:" part.
    QStringList expected = DocumentArchiveService::docTypes();
    expected << QStringLiteral("기타");
    EXPECT_EQ(labels(roots.first().children), expected);
    EXPECT_EQ(roots.first().children.last().id, "site:s1/__etc__");
    for (const DocNode& type : roots.first().children)
        EXPECT_TRUE(type.children.isEmpty() && type.rows.isEmpty());
}

TEST(DocArchiveTree, MonthsAreNewestFirstAndStrayTypesStayOnTheSite)
{
    const QString tbm = QStringLiteral("TBM 일지");
    const QList<DocumentArchiveRow> rows{
        row("a", tbm, QDate(2025, 9, 14)),
        row("b", tbm, QDate(2024, 12, 1)),
        row("c", tbm, QDate(2025, 10, 2)),
        row("d", tbm, QDate(2000, 1, 1)),
        row("e", QStringLiteral("옛 양식"), QDate(2025, 10, 3)),
        row("f", tbm, QDate(2025, 10, 30), {}, "other"),
    };
    const QList<DocNode> roots = DocArchiveTree::build({kSite}, rows);
    const DocNode* type = DocArchiveTree::find(roots, "site:s1/type:" + tbm);
    ASSERT_TRUE(type);
    EXPECT_EQ(labels(type->children), (QStringList{QStringLiteral("25년 10월"), QStringLiteral("25년 09월"),
                                                   QStringLiteral("24년 12월"), QStringLiteral("00년 01월")}));
    EXPECT_EQ(type->children.first().id, "site:s1/type:" + tbm + "/ym:2025-10");
    EXPECT_EQ(type->rows.size(), 4);
    // Rows a to d are TBM logs and e has an unknown type, which makes 5; f belongs to another site
    // and is left out.
    EXPECT_EQ(roots.first().rows.size(), 5) << "the stray type and every type count under the site, not other sites";
    // The etc folder is among these children, so the stray row must not land there either. Only
    // the site node holds it.
    for (const DocNode& child : roots.first().children)
        for (const DocumentArchiveRow& r : child.rows)
            EXPECT_NE(r.id, "e");

    // A month that holds only manual files is labelled from its key.
    ManualMonths manual;
    // Keyed by site id, then type, then month. "2023-04" sorts between 2024-12 and 2000-01, which
    // puts it at index 3 below.
    manual["s1"][tbm] = {"2023-04"};
    const QList<DocNode> manualRoots = DocArchiveTree::build({kSite}, rows, manual);
    const DocNode* withManual = DocArchiveTree::find(manualRoots, "site:s1/type:" + tbm);
    EXPECT_EQ(labels(withManual->children).at(3), QStringLiteral("23년 04월"));
    EXPECT_TRUE(withManual->children.at(3).rows.isEmpty());
}

TEST(DocArchiveTree, KeysPathsAndIds)
{
    const QString tbm = QStringLiteral("TBM 일지");
    const QList<DocNode> roots = DocArchiveTree::build({kSite}, {row("a", tbm, QDate(2025, 3, 5))});
    const QStringList all = DocArchiveTree::allKeys(roots);
    // One site, its 16 children (the document types and the etc folder) and one month. This number
    // has to change when a document type is added or removed.
    EXPECT_EQ(all.size(), 1 + 16 + 1);
    const DocNode* type = DocArchiveTree::find(roots, DocArchiveTree::typeNodeId("s1", tbm));
    // The node's own key comes first, so ticking by this list includes the node itself.
    EXPECT_EQ(DocArchiveTree::descKeys(*type), (QStringList{type->id, type->id + "/ym:2025-03"}));
    EXPECT_EQ(DocArchiveTree::labelPath(roots, type->id + "/ym:2025-03"),
              (QStringList{QStringLiteral("현장A"), tbm, QStringLiteral("25년 03월")}));
    EXPECT_TRUE(DocArchiveTree::labelPath(roots, "site:none").isEmpty());
    EXPECT_EQ(DocArchiveTree::siteOfNode("site:s1/__etc__"), "s1");
    EXPECT_EQ(DocArchiveTree::siteOfNode(type->id + "/ym:2025-03"), "s1");
    EXPECT_EQ(DocArchiveTree::typeAndMonthOf(type->id + "/ym:2025-03"), (QPair<QString, QString>{tbm, "2025-03"}));
    EXPECT_EQ(DocArchiveTree::typeAndMonthOf(type->id), (QPair<QString, QString>{tbm, QString()}));
    // A type node gives an empty month, while a site node gives no pair at all; callers can tell
    // the two apart.
    EXPECT_FALSE(DocArchiveTree::typeAndMonthOf("site:s1"));
}

TEST(DocArchiveTree, MonthKeysAndTheirDates)
{
    // A key whose year cannot be read takes the year of the clock, so "x-03" gives March 2026 only
    // while the clock is pinned. A key without a month falls back to January.
    test::pinClock(QDateTime(QDate(2026, 5, 17), QTime(9, 0)));
    EXPECT_EQ(DocArchiveTree::ym(QDate(2025, 3, 7)), "2025-03");
    EXPECT_EQ(DocArchiveTree::ymToDate("2025-03"), QDate(2025, 3, 1));
    EXPECT_EQ(DocArchiveTree::ymToDate("x-03"), QDate(2026, 3, 1));
    EXPECT_EQ(DocArchiveTree::ymToDate("2025"), QDate(2025, 1, 1));
    EXPECT_EQ(DocArchiveTree::monthLabel(QDate(2000, 1, 1)), QStringLiteral("00년 01월"));
    // Only the start is compared, as the value after "v=" is not fixed here. The separator depends
    // on whether the url already has a query.
    EXPECT_TRUE(DocArchiveTree::bust("http://h/a.pdf").startsWith("http://h/a.pdf?v="));
    EXPECT_TRUE(DocArchiveTree::bust("http://h/a.pdf?x=1").startsWith("http://h/a.pdf?x=1&v="));
    test::unpinClock();
}

TEST(DocArchiveTree, FileNamesSearchAndDayGroups)
{
    const QString tbm = QStringLiteral("TBM 일지");
    // The slash, colon and question mark each become an underscore and the space stays. A blank
    // title falls back to the document type.
    EXPECT_EQ(DocArchiveTree::fileName(row("a", tbm, {}, "A/B: 1?")), "A_B_ 1_.pdf");
    EXPECT_EQ(DocArchiveTree::fileName(row("a", tbm, {}, "   ")), tbm + ".pdf");

    const QList<DocumentArchiveRow> rows{
        row("1", tbm, QDate(2025, 3, 5), "b"),
        row("2", QStringLiteral("사진대지"), QDate(2025, 3, 6), QStringLiteral("tbm 사진")),
        row("3", tbm, QDate(2024, 3, 5), "a"),
        row("4", tbm, QDate(2025, 3, 5), "A"),
        row("5", QStringLiteral("교육일지"), QDate(2025, 3, 7), "x", "s2", QStringLiteral("다른 현장")),
    };
    QStringList found;
    for (const DocumentArchiveRow& r : DocArchiveTree::search(rows, "  TBM "))
        found << r.id;
    // The query is trimmed and case is ignored. Rows 1 and 4 share a day and keep their input
    // order; row 2 matches by title only.
    EXPECT_EQ(found, (QStringList{"2", "1", "4", "3"})) << "every TBM row and the title match, newest first";
    EXPECT_EQ(DocArchiveTree::search(rows, QStringLiteral("다른")).size(), 1) << "site names are searched";

    const auto groups = DocArchiveTree::groupByDay(rows);
    QStringList days;
    for (const auto& group : groups)
        days << DocArchiveTree::dayLabel(group.first);
    EXPECT_EQ(days, (QStringList{QStringLiteral("03월 07일"), QStringLiteral("03월 06일"), QStringLiteral("03월 05일"),
                                 QStringLiteral("03월 05일")}))
        << "two years' 5 March stay apart, 2025 first";
    // Group 2 is 5 March 2025 with rows 1 ("b") and 4 ("A"), so sorting by title reverses their
    // input order.
    EXPECT_EQ(groups.at(2).second.first().title, "A");
    EXPECT_EQ(groups.at(2).second.last().title, "b") << "names compare in lower case";
}

// ---- export ----

struct Export : ::testing::Test {
    test::TempDir dest;
    QHash<QString, QByteArray> served; // url -> body; a missing url is a 404
    // Used up from the front, one per question. The string only labels the entry for the reader;
    // it is not matched against the name asked about.
    QList<QPair<QString, std::optional<ArchiveExport::Answer>>> answers;
    QStringList asked;
    QList<int> steps;

    ArchiveExport::Run run()
    {
        return {.fetch = [this](const QString& url) -> std::optional<QByteArray> {
                    // Without this check value() would return an empty body for an unknown url,
                    // and a missing PDF would look like an empty one.
                    if (!served.contains(url))
                        return std::nullopt;
                    return served.value(url);
                },
                .askDuplicate = [this](const QString& name, bool&) -> std::optional<ArchiveExport::Answer> {
                    asked << name;
                    // With no answers left the question counts as dismissed, so an unexpected
                    // duplicate is skipped and not overwritten.
                    return answers.isEmpty() ? std::nullopt : answers.takeFirst().second;
                },
                .onStep = [this](int done) { steps << done; }};
    }
    DocumentArchiveRow served_(const QString& id, const QString& title, const QString& site = QStringLiteral("현장A"))
    {
        DocumentArchiveRow r = row(id, QStringLiteral("TBM 일지"), QDate(2025, 3, 4), title, "s1", site);
        // The body carries the row's id, so a file on disk shows which row it came from.
        served.insert(*r.pdfUrl, "%PDF-" + id.toUtf8());
        return r;
    }
    QString read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty string, so comparing it with expected
        // text fails.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString monthFolder() { return QDir(dest.path()).filePath(QStringLiteral("현장A/TBM 일지/25년 03월")); }
};

TEST_F(Export, NewFilesAreCopiedIntoSiteTypeAndMonthAndAMissingPdfFails)
{
    DocumentArchiveRow missing = row("m", QStringLiteral("TBM 일지"), QDate(2025, 3, 4), "m");
    // The missing row stands in the middle to show that a failed fetch does not stop the run. It
    // still counts as a step, hence 1, 2, 3.
    const auto counts = ArchiveExport::exportRows({served_("a", "a"), missing, served_("b", "b")}, dest.path(), run());
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (ArchiveExport::Counts{.copied = 2, .failed = 1}));
    EXPECT_EQ(read(monthFolder() + "/a.pdf"), "%PDF-a");
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    EXPECT_EQ(ArchiveExport::summary(*counts, "/x"),
              QStringLiteral("내보내기 완료 · 복사 2건 · 건너뜀 0건 · 덮어씀 0건 · 실패 1건\n저장 위치: /x"));
    // The failed part appears only when something failed; the other three counts are shown even at
    // zero.
    EXPECT_EQ(ArchiveExport::summary({.copied = 1}, "/x"),
              QStringLiteral("내보내기 완료 · 복사 1건 · 건너뜀 0건 · 덮어씀 0건\n저장 위치: /x"));
}

TEST_F(Export, DuplicatesAreSkippedOverwrittenOrRenamedAndApplyToAllIsHonoured)
{
    ASSERT_TRUE(QDir().mkpath(monthFolder()));
    for (const char* name : {"x.pdf", "y.pdf", "z.pdf", "w.pdf"}) {
        QFile file(monthFolder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    using C = ArchiveExport::Choice;
    answers = {{"x", std::nullopt},                               // dismissed: skip
               {"y", ArchiveExport::Answer{C::rename, false}},    // x (1)
               {"z", ArchiveExport::Answer{C::overwrite, true}}}; // and every later one
    // Row 1 is skipped and x.pdf stays old. Row 2 is written beside y.pdf under a new name and
    // counts as copied. Row 3 overwrites z.pdf and its answer is remembered, so row 4 overwrites
    // w.pdf unasked: 1 copied, 1 skipped, 2 overwritten.
    const auto counts = ArchiveExport::exportRows(
        {served_("1", "x"), served_("2", "y"), served_("3", "z"), served_("4", "w")}, dest.path(), run());
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (ArchiveExport::Counts{.copied = 1, .skipped = 1, .overwritten = 2}));
    EXPECT_EQ(asked, (QStringList{"x.pdf", "y.pdf", "z.pdf"})) << "the remembered choice asks no more";
    EXPECT_EQ(read(monthFolder() + "/x.pdf"), "old");
    EXPECT_EQ(read(monthFolder() + "/y.pdf"), "old");
    EXPECT_EQ(read(monthFolder() + "/y (1).pdf"), "%PDF-2");
    EXPECT_EQ(read(monthFolder() + "/w.pdf"), "%PDF-4");
    // The export left y.pdf and "y (1).pdf" behind, so the next free number is 2.
    EXPECT_EQ(QFileInfo(ArchiveExport::uniquePath(monthFolder(), "y.pdf")).fileName(), "y (2).pdf");
    // No file called noext exists, yet the result is numbered: uniquePath starts at 1 and does not
    // offer the plain name, so a caller checks for a duplicate first.
    EXPECT_EQ(QFileInfo(ArchiveExport::uniquePath(monthFolder(), "noext")).fileName(), "noext (1)");
}

TEST_F(Export, StoredNamesNeverLeaveTheDestination)
{
    // The export goes one level below the temporary folder, so a file that climbed out of it would
    // show up in the listing at the end.
    const QString inner = QDir(dest.path()).filePath("inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    for (const QString& site : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/../../b"), QString()}) {
        DocumentArchiveRow r = served_("s" + QString::number(qHash(site)), "../../up", site);
        // With an empty site name the id becomes "..", so a folder named after the id would be
        // held to the same rule.
        r.siteId = site.isEmpty() ? ".." : r.siteId;
        const QString folder = ArchiveExport::folderFor(inner, r);
        // cleanPath resolves the ".." parts first; the raw text "inner/../x" would also start with
        // "inner/" and pass.
        EXPECT_TRUE(QDir::cleanPath(folder).startsWith(inner + "/")) << folder.toStdString();
        ASSERT_TRUE(ArchiveExport::exportRows({r}, inner, run()));
    }
    QStringList outside = QDir(dest.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(outside, (QStringList{"inner"})) << "nothing was written beside the destination";
    EXPECT_EQ(ArchiveExport::folderFor("/d", row("1", "a:b", QDate(2025, 3, 4), {}, "s", "x/y")),
              QDir("/d").filePath(QStringLiteral("x_y/a_b/25년 03월")));
}

TEST(ArchiveExportTargets, OnlyTickedMonthsWithAStoredPdf)
{
    DocumentArchiveRow withPdf = row("1", QStringLiteral("TBM 일지"), QDate(2025, 3, 4));
    DocumentArchiveRow noPdf = row("2", QStringLiteral("TBM 일지"), QDate(2025, 3, 5));
    // The url is set to an empty string, and the row must still count as having no PDF.
    noPdf.pdfUrl = QString();
    DocumentArchiveRow stray = row("3", QStringLiteral("옛 양식"), QDate(2025, 3, 5));
    DocumentArchiveRow otherMonth = row("4", QStringLiteral("TBM 일지"), QDate(2025, 4, 5));
    const QSet<QString> ticked{"site:s1", "site:s1/type:TBM 일지", "site:s1/type:TBM 일지/ym:2025-03",
                               "site:s1/__etc__"};
    // Row 4 stays out although its site and type are ticked, because its own month, April, is not.
    // Row 3 stays out although the etc folder is ticked.
    const auto targets = ArchiveExport::targets({withPdf, noPdf, stray, otherMonth}, ticked);
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets.first().id, "1");
    EXPECT_TRUE(ArchiveExport::targets({withPdf}, {"site:s1/__etc__"}).isEmpty());
}

} // namespace
} // namespace veltaro
