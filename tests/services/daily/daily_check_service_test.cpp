/*
 * Runs the daily check service against the embedded backend: logs, their lines, site templates,
 * hazards taken over from TBM logs, and the archive. Most tests write through the service and
 * compare a compact listing of what comes back, after successful writes and after refused ones.
 * The last two follow a check into the archive, once through the registry's rebuild and source
 * delete entries and once through save, which joins check, lines and archive entry in one call.
 */
#include "services/daily/daily_check_service.h"

#include "services/archive/archive_registry.h"
#include "services/kit/ensure_id.h"
#include "services/kit/row_writes.h"
#include "support/archived_pdf.h"
#include "support/embedded_backend.h"
#include "support/stored_rows.h"
#include "work_log_fixture.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace veltaro {
namespace {

struct DailyCheckServiceTest : test::WorkLogFixture {
    // Falls back to the fixture's site when none is given, so a check without a site has to be
    // created another way. The returned record is the stored one, with its id.
    DailyCheckLog addCheck(const std::optional<QDate>& day, const QString& remarks = {},
                           const std::optional<QString>& siteId = {})
    {
        DailyCheckLog log;
        log.siteId = siteId.value_or(site.id);
        log.checkDate = day;
        log.remarks = remarks;
        return DailyCheckService::createLog(log);
    }

    static DailyCheckItem line(const QString& label, int sortOrder = 0)
    {
        return {.category = DailyCheck::typedCategory, .label = label, .sortOrder = sortOrder};
    }

    // Writes each entry as label@order, for instance "A@0", so one list comparison covers label,
    // sort order and sequence. A missing label shows as "-".
    static QStringList labels(const QList<DailyCheckItem>& items)
    {
        QStringList out;
        for (const DailyCheckItem& item : items)
            out << item.label.value_or("-") + "@" + QString::number(item.sortOrder);
        return out;
    }

    static QStringList labels(const QList<DailyCheckTemplate>& templates)
    {
        QStringList out;
        for (const DailyCheckTemplate& t : templates)
            out << t.label.value_or("-") + "@" + QString::number(t.sortOrder);
        return out;
    }

    // Returns the message of the exception, or a marker when nothing is thrown, so a write that
    // wrongly succeeds fails the comparison instead of passing unseen.
    static QString failureOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<passed>");
    }

    // Creates the log first, because the pairs need its id. Each measure is built from its cause,
    // "낙하" giving "낙하 조치", which the label check relies on later.
    QString addTbmWithPairs(const QDate& day, const QStringList& causes, bool draft = false)
    {
        TbmLog log;
        log.siteId = site.id;
        log.tbmDate = day;
        log.isDraft = draft;
        const QString id = TbmService::createLog(log).id;
        QList<TbmPair> pairs;
        for (const QString& cause : causes)
            pairs.append({.cause = cause, .measure = cause + " 조치"});
        TbmService::replacePairs(id, pairs);
        return id;
    }
};

TEST_F(DailyCheckServiceTest, ListsLiveChecksNewestFirstForOneSiteOrEvery)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    // The checks are created in the order 1, 5, 3 and 4 March, so the expected listing can only
    // come from the check date. The one of the 4th is deleted and must be missing from both lists.
    const DailyCheckLog early = addCheck(QDate(2025, 3, 1), "a");
    const DailyCheckLog late = addCheck(QDate(2025, 3, 5), "b");
    const DailyCheckLog elsewhere = addCheck(QDate(2025, 3, 3), "c", other.id);
    const DailyCheckLog gone = addCheck(QDate(2025, 3, 4), "d");
    DailyCheckService::softDeleteLog(gone.id);

    const auto ids = [](const QList<DailyCheckLog>& logs) {
        QStringList out;
        for (const DailyCheckLog& log : logs)
            out << log.id;
        return out;
    };
    EXPECT_EQ(ids(DailyCheckService::listLogs(site.id)), (QStringList{late.id, early.id}));
    // Without a site the list covers all of them, and the other site's check takes its place by
    // date between the two.
    EXPECT_EQ(ids(DailyCheckService::listLogs()), (QStringList{late.id, elsewhere.id, early.id}));
    EXPECT_EQ(DailyCheckService::listLogs(site.id).first().remarks, "b");
}

TEST_F(DailyCheckServiceTest, AnUnreadableDateReadsAsNoneAndIsLeftOutOfTheInsert)
{
    // A date that cannot be parsed becomes none instead of an error. On insert, absent date, site
    // and id are left out as keys, while remarks is sent as an explicit null.
    const DailyCheckLog read = DailyCheckLog::fromMap({{"id", "x"}, {"check_date", "abc"}});
    EXPECT_FALSE(read.checkDate);
    const QJsonObject insert = read.toInsert();
    EXPECT_FALSE(insert.contains("check_date"));
    EXPECT_FALSE(insert.contains("site_id")) << "a record without a site";
    EXPECT_FALSE(insert.contains("id"));
    // In Qt a missing key reads as undefined, not null, so this also proves that the key is
    // present.
    EXPECT_TRUE(insert.value("remarks").isNull());

    const DailyCheckLog stored = DailyCheckService::createLog(read);
    // The id "x" was left out of the insert, so the stored check has one of its own.
    EXPECT_NE(stored.id, "x");
    EXPECT_FALSE(stored.checkDate);
    EXPECT_FALSE(stored.siteId);
    EXPECT_ANY_THROW(DailyCheckLog::fromMap({{"check_date", "2025-03-07"}})) << "the id is required";
}

TEST_F(DailyCheckServiceTest, ItemsReadLenientlyAndNeedTheirIds)
{
    const DailyCheckItem item = DailyCheckItem::fromMap({{"id", "i"}, {"log_id", "l"}, {"sort_order", 2.7}});
    // The fraction is cut off, not rounded: 2.7 becomes 2. A missing sort order reads as 0, while
    // a missing log id throws.
    EXPECT_EQ(item.sortOrder, 2);
    EXPECT_FALSE(item.category);
    EXPECT_FALSE(item.isTbmLine());
    EXPECT_EQ(DailyCheckItem::fromMap({{"id", "i"}, {"log_id", "l"}}).sortOrder, 0);
    EXPECT_ANY_THROW(DailyCheckItem::fromMap({{"id", "i"}}));
    EXPECT_TRUE(DailyCheck::isTbmLine(QStringLiteral("TBM 반영")));
    // The match is exact: even a trailing space makes a line an ordinary one.
    for (const QString other : {"추가 점검", "일반", "", "TBM 반영 "})
        EXPECT_FALSE(DailyCheck::isTbmLine(other)) << other.toStdString();
    EXPECT_EQ(DailyCheck::builtInItems().size(), 9);
}

TEST_F(DailyCheckServiceTest, ReplacingLinesNumbersThemInListOrderAndKeepsTheOldOnesWhenTheInsertFails)
{
    const DailyCheckLog log = addCheck(today());
    // The sort orders passed in, 5, 5 and 9, are ignored. Position in the list decides, which also
    // removes the duplicate.
    DailyCheckService::replaceItems(log.id, {line("A", 5), line("B", 5), line("C", 9)});
    EXPECT_EQ(labels(DailyCheckService::listItems(log.id)), (QStringList{"A@0", "B@1", "C@2"}));

    // Only the insert is refused. The old lines survive because they are not removed until the new
    // ones are in.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "daily_check_items", "POST"); });
    EXPECT_ANY_THROW(DailyCheckService::replaceItems(log.id, {line("X")}));
    sample.backend.refuseWhen({});
    EXPECT_EQ(labels(DailyCheckService::listItems(log.id)), (QStringList{"A@0", "B@1", "C@2"}));

    DailyCheckService::replaceItems(log.id, {line("X"), line("Y")});
    EXPECT_EQ(labels(DailyCheckService::listItems(log.id)), (QStringList{"X@0", "Y@1"}));
    DailyCheckService::replaceItems(log.id, {});
    EXPECT_TRUE(DailyCheckService::listItems(log.id).isEmpty());
}

TEST_F(DailyCheckServiceTest, ATemplateIsReplacedWholeAndKeptWhenTheInsertFails)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    // Each entry carries sort order 7 and may name another site. Both are overwritten on saving,
    // by the position in the list and by the site passed to saveTemplate.
    const auto templ = [](const QString& label, std::optional<QString> siteId = {}) {
        return DailyCheckTemplate{
            .siteId = siteId, .category = DailyCheck::typedCategory, .label = label, .sortOrder = 7};
    };
    DailyCheckService::saveTemplate(site.id, {templ("가"), templ("나", other.id)});
    DailyCheckService::saveTemplate(other.id, {templ("다")});
    EXPECT_EQ(labels(DailyCheckService::listTemplate(site.id)), (QStringList{"가@0", "나@1"}));
    EXPECT_EQ(DailyCheckService::listTemplate(site.id)[1].siteId, site.id) << "the site given wins";

    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "daily_check_templates", "POST"); });
    EXPECT_ANY_THROW(DailyCheckService::saveTemplate(site.id, {templ("라")}));
    sample.backend.refuseWhen({});
    EXPECT_EQ(labels(DailyCheckService::listTemplate(site.id)), (QStringList{"가@0", "나@1"}));

    // Clearing one site's template must leave the other's alone, as the last line shows.
    DailyCheckService::saveTemplate(site.id, {});
    EXPECT_TRUE(DailyCheckService::listTemplate(site.id).isEmpty());
    EXPECT_EQ(labels(DailyCheckService::listTemplate(other.id)), QStringList{"다@0"});
}

TEST_F(DailyCheckServiceTest, TheDaysHazardsComeFromItsLatestLiveTbmLogDraftsIncluded)
{
    const QDate day(2025, 3, 7);
    EXPECT_FALSE(DailyCheckService::tbmHazardsOfDay(site.id, day).log);

    // Of the logs on this day the first is older, the second is a draft and the newest, and the
    // third is deleted. The draft is therefore expected; the log of the following day must not
    // count.
    addTbmWithPairs(day, {"추락"});
    const QString latest = addTbmWithPairs(day, {"협착", "낙하"}, true);
    const QString deleted = addTbmWithPairs(day, {"감전"});
    TbmService::softDeleteLog(deleted);
    addTbmWithPairs(day.addDays(1), {"화재"});

    const TbmHazards hazards = DailyCheckService::tbmHazardsOfDay(site.id, day);
    ASSERT_TRUE(hazards.log);
    EXPECT_EQ(hazards.log->id, latest);
    ASSERT_EQ(hazards.pairs.size(), 2);
    EXPECT_EQ(hazards.pairs[0].cause, "협착");
    EXPECT_EQ(DailyCheck::tbmLineLabel(hazards.pairs[1]), QStringLiteral("낙하 — 낙하 조치"));
    // A blank cause is dropped together with the dash, and the measure is trimmed. With both parts
    // present, as above, they are joined by the dash.
    EXPECT_EQ(DailyCheck::tbmLineLabel({.cause = "  ", .measure = " 난간 설치 "}), QStringLiteral("난간 설치"));
}

TEST_F(DailyCheckServiceTest, WritesThatReachNoRowFail)
{
    const QString unknown = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(failureOf([&] { DailyCheckService::updateLog(unknown, {{"remarks", "x"}}); }), noRowChangedMessage);
    EXPECT_EQ(failureOf([&] { DailyCheckService::softDeleteLog(unknown); }), noRowChangedMessage);

    const DailyCheckLog log = addCheck(today());
    // Only the columns in the map are sent, so an update does not need the whole record.
    DailyCheckService::updateLog(log.id, {{"weather", "맑음"}});
    EXPECT_EQ(DailyCheckService::listLogs(site.id).first().weather, "맑음");
}

TEST_F(DailyCheckServiceTest, TheArchiveRebuildsChecksAndDeletesThroughTheCheck)
{
    const DailyCheckLog log = addCheck(QDate(2025, 3, 2));
    // This check has no date. Its archive row must carry the fixture's current day, 7 March 2025,
    // next to the 2 March of the first.
    addCheck(std::nullopt);
    DailyCheckService::replaceItems(log.id, {line("A")});

    RebuildBlock block;
    // Looks the block up by its number. If none matches, block stays default-built and the label
    // assertion stops the test before collect is called.
    for (const RebuildBlock& b : ArchiveRegistry::rebuildBlocks())
        if (b.number == 9)
            block = b;
    ASSERT_EQ(block.label, QStringLiteral("일일안전·순회점검"));
    const std::unique_ptr<RebuildRun> rebuild = test::rebuildRunOfVisibleSites();
    RebuildRun& run = *rebuild;
    QList<RebuildJob> jobs;
    block.collect(run, jobs);
    ASSERT_EQ(jobs.size(), 2);
    // All jobs share one run, which adds up their outcomes: two checks, two successes.
    for (RebuildJob& job : jobs)
        job.run(run);
    EXPECT_EQ(run.result().ok, 2);
    QStringList dates;
    for (const QJsonValue& row : test::tableRows("document_archive")) {
        // As a save titles it: the day leads.
        EXPECT_EQ(row.toObject().value("title").toString(),
                  row.toObject().value("work_date").toString() + QStringLiteral(" 일일안전·순회점검"));
        dates << row.toObject().value("work_date").toString();
    }
    // Sorted because the order of rows in the table is not part of what is tested.
    dates.sort();
    EXPECT_EQ(dates, (QStringList{"2025-03-02", "2025-03-07"})) << "undated: today";

    // If no branch had this type, the loop would do nothing and both checks would still be listed;
    // the final count of one catches that.
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches())
        if (branch.docType == QStringLiteral("일일안전·순회점검")) {
            branch.softDelete(log.id);
            EXPECT_ANY_THROW(branch.softDelete(QStringLiteral("00000000-0000-4000-8000-000000000000")));
        }
    EXPECT_EQ(DailyCheckService::listLogs(site.id).size(), 1);
}

// The editor's save is one call: the check, its lines and its archive entry, which follows
// every save and carries the date a rebuild gives it.
TEST_F(DailyCheckServiceTest, ASaveArchivesTheCheckAsItNowPrints)
{
    std::optional<QString> kept;
    // Calls create only the first time and then returns the remembered id, so the second save
    // changes the same check instead of adding another. It holds kept by reference, so kept has to
    // outlive it.
    const EnsureId ensure = [&kept](const std::function<QString()>& create) {
        if (!kept)
            kept = create();
        return *kept;
    };
    DailyCheckLog log;
    log.siteId = site.id;
    log.siteName = site.name;
    log.checkDate = QDate(2025, 3, 7);
    const QString id = DailyCheckService::save(ensure, log, {}, {line("가설전기 점검")}, {});
    // Reads the archived PDF again on each call, so every check sees the latest save. Whitespace
    // is removed because line breaks in the layout could split a phrase.
    const auto printed = [&] {
        return test::archivedPdfText(DailyCheck::docType, id).remove(QRegularExpression("\\s"));
    };
    EXPECT_TRUE(printed().contains("가설전기점검"));

    log.remarks = QStringLiteral("개구부 덮개 보완");
    // The changed remarks are passed both in the log, from which the document is printed, and as
    // the map of changed columns. The line list replaces the earlier one, so its text must vanish
    // from the archive.
    EXPECT_EQ(DailyCheckService::save(ensure, log, {{"remarks", *log.remarks}}, {line("안전난간 점검")}, {}), id);
    EXPECT_TRUE(printed().contains("안전난간점검"));
    EXPECT_FALSE(printed().contains("가설전기점검"));
    EXPECT_TRUE(printed().contains("개구부덮개보완"));
    EXPECT_EQ(test::archiveRow(DailyCheck::docType, id).value("title").toString(), "2025-03-07 일일안전·순회점검");
    EXPECT_EQ(DailyCheckService::listLogs(site.id).size(), 1);
}

} // namespace
} // namespace veltaro
