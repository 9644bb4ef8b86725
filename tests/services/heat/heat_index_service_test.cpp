/*
 * Exercises the heat-log and self-check services against the fixture's embedded backend, from
 * storing a log to copying, archiving and deleting it. Tests write through the services or insert
 * rows directly, then read back through the services or from the tables. Rounds belong to a log by
 * its id and are replaced as a whole list, while self-checks are looked up by site and date. Some
 * tests refuse or replace backend answers to reach failures and formats that normal use would not
 * give.
 */
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_service.h"

#include "heat_fixture.h"
#include "models/photosheet/photo_owner_type.h"
#include "platform/backend/backend_client.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_registry.h"
#include "services/kit/child_embed.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/archived_pdf.h"
#include "support/stored_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace veltaro;

namespace {

struct HeatIndexServiceTest : test::HeatFixture {
    // Joins place and stored order, as in A@0, so one list comparison checks contents, sequence
    // and numbering together.
    static QStringList places(const QList<HeatIndexMeasurement>& rounds)
    {
        QStringList out;
        for (const HeatIndexMeasurement& m : rounds)
            out << m.location.value_or("-") + "@" + QString::number(m.sortOrder);
        return out;
    }
};

} // namespace

TEST_F(HeatIndexServiceTest, ListsTheSitesLogsNewestFirstAndFindsADayByDate)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    addLog(QDate(2025, 7, 1), "김");
    addLog(QDate(2025, 7, 3), "이");
    // Its date falls between the other two, so a list that ignored the site would show three
    // names, and the lookup of 2 July at the end would find it.
    addLog(QDate(2025, 7, 2), "박", other.id);

    QStringList measurers;
    for (const HeatIndexLog& log : HeatIndexService::listLogs(site.id))
        measurers << log.measurer.value_or("-");
    EXPECT_EQ(measurers, (QStringList{"이", "김"}));

    const auto found = HeatIndexService::getLogByDate(site.id, QDateTime(QDate(2025, 7, 3), QTime(17, 45)).date());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->measurer, "이");
    EXPECT_FALSE(HeatIndexService::getLogByDate(site.id, QDate(2025, 7, 2)));
}

// The day read whole answers what the log's read with its rounds and the photo list answer,
// key for key and in their order, and only what the caller may read.
TEST_F(HeatIndexServiceTest, TheDayReadWholeAnswersTheLogRoundsAndPhotosAsTheirOwnReads)
{
    const HeatIndexLog log = addLog(QDate(2025, 7, 1), "김");
    const HeatIndexLog nextDay = addLog(QDate(2025, 7, 2));
    // Inserted directly because upsertMeasurements would renumber them. Orders 2, 0, 1 for B, A, C
    // make a read in insertion order differ from one by sort_order.
    for (const auto& [place, order] : {std::pair{"B", 2}, {"A", 0}, {"C", 1}})
        test::insertRow(
            "heat_index_measurements",
            {{"log_id", log.id}, {"location", place}, {"temperature", 31.5}, {"humidity", 60}, {"sort_order", order}});
    const auto photo = [](const QString& ownerType, const QString& ownerId, int order) {
        test::insertRow("photo_sheet_items", {{"owner_type", ownerType},
                                              {"owner_id", ownerId},
                                              {"file_url", QStringLiteral("https://x/%1.jpg").arg(order)},
                                              {"caption", QStringLiteral("2025-07-01|사진 %1").arg(order)},
                                              {"sort_order", order}});
    };
    // Order 1 goes in before 0, so the answer has to sort the photos.
    photo(PhotoOwnerType::heatIndex, log.id, 1);
    photo(PhotoOwnerType::heatIndex, log.id, 0);
    photo(PhotoOwnerType::tbm, log.id, 0);                 // another owner of that id
    photo(PhotoOwnerType::heatIndex, nextDay.id, 0);       // another day's
    photo(PhotoOwnerType::heatIndex, log.id.toUpper(), 3); // not its id as text

    // The raw answer is compared before the service turns it into models, so a key that the models
    // ignore still counts.
    const QJsonValue whole =
        Backend::client().rpc("heat_index_day", {{"p_site_id", site.id}, {"p_log_date", "2025-07-01"}});
    PostgrestQuery byDate = Backend::client().from(HeatIndexLog::table);
    selectWithChildren(byDate, HeatIndexMeasurement::table);
    const std::optional<QJsonObject> row = byDate.eq("site_id", site.id).eq("log_date", "2025-07-01").maybeSingle();
    ASSERT_TRUE(row && whole.isObject()) << QJsonDocument(whole.toObject()).toJson().constData();
    QJsonObject answered = whole.toObject();
    // take removes the photos, leaving what the log's own read with its children should give.
    const QJsonValue photos = answered.take("photos");
    EXPECT_EQ(answered, *row);
    EXPECT_EQ(photos.toArray(), Backend::client()
                                    .from("photo_sheet_items")
                                    .select()
                                    .eq("owner_type", PhotoOwnerType::heatIndex)
                                    .eq("owner_id", log.id)
                                    .order("sort_order", true)
                                    .execute());

    const std::optional<HeatIndexDayRead> day = HeatIndexService::getDayWithPhotos(site.id, QDate(2025, 7, 1));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->log.id, log.id);
    EXPECT_EQ(day->log.measurer, "김");
    EXPECT_EQ(places(day->rounds), (QStringList{"A@0", "C@1", "B@2"}));
    EXPECT_EQ(day->photos, PhotoSheetService::list(PhotoOwnerType::heatIndex, log.id));
    ASSERT_EQ(day->photos.size(), 2);
    EXPECT_EQ(day->photos[0].fileUrl, "https://x/0.jpg");
    EXPECT_FALSE(HeatIndexService::getDayWithPhotos(site.id, QDate(2025, 7, 3))) << "no log that day";
    // A log without rounds is still a day, and brings its own single photo rather than the two of
    // 1 July.
    EXPECT_TRUE(HeatIndexService::getDayWithPhotos(site.id, QDate(2025, 7, 2))->photos.size() == 1);

    // Another site's manager and worker are answered no day; the site's own are.
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    const struct {
        const char* email;
        const char* role;
        QString siteId;
        bool reads;
    } callers[] = {{"mgr@other", "site_manager", other.id, false},
                   {"worker@other", "worker", other.id, false},
                   {"mgr@own", "site_manager", site.id, true},
                   {"worker@own", "worker", site.id, true}};
    // Signing in changes the caller for the requests that follow. A caller of another site gets an
    // empty result, the same as for a day without a log, and no error.
    for (const auto& c : callers) {
        sample.backend.signInAsNewUser(c.email, "홍길동", c.role, c.siteId);
        const std::optional<HeatIndexDayRead> seen = HeatIndexService::getDayWithPhotos(site.id, QDate(2025, 7, 1));
        EXPECT_EQ(bool(seen), c.reads) << c.email;
        if (seen) {
            EXPECT_EQ(seen->rounds.size(), 3) << c.email;
            EXPECT_EQ(seen->photos.size(), 2) << c.email;
        }
    }
}

TEST_F(HeatIndexServiceTest, ASecondLogOfOneSiteAndDayIsRefused)
{
    addLog(QDate(2025, 7, 1));
    EXPECT_ANY_THROW(addLog(QDate(2025, 7, 1)));
    EXPECT_EQ(HeatIndexService::listLogs(site.id).size(), 1);
    EXPECT_NO_THROW(HeatIndexService::getLogByDate(site.id, QDate(2025, 7, 1)));
}

TEST_F(HeatIndexServiceTest, ReplacingRoundsNumbersThemInListOrderAndAnEmptyListClearsThem)
{
    const HeatIndexLog log = addLog(QDate(2025, 7, 1));
    QList<HeatIndexMeasurement> rounds{round("A", 30, 50), round("B", 31, 70), round("C")};
    // Numbers 3, 7 and 9 are set to show that they are not kept: position in the list decides,
    // giving 0, 1 and 2.
    rounds[0].sortOrder = 3;
    rounds[1].sortOrder = 7;
    rounds[2].sortOrder = 9;
    HeatIndexService::upsertMeasurements(log.id, rounds);
    const QList<HeatIndexMeasurement> stored = HeatIndexService::getMeasurements(log.id);
    EXPECT_EQ(places(stored), (QStringList{"A@0", "B@1", "C@2"}));
    EXPECT_EQ(stored[1].level, "주의");
    // A reading that was not taken comes back as no value, not as 0.
    EXPECT_EQ(stored[2].temperature, std::nullopt);

    // An empty list is a valid replacement, not a request to do nothing.
    HeatIndexService::upsertMeasurements(log.id, {});
    EXPECT_TRUE(HeatIndexService::getMeasurements(log.id).isEmpty());
}

TEST_F(HeatIndexServiceTest, ARefusedInsertKeepsTheStoredRounds)
{
    const HeatIndexLog log = addLog(QDate(2025, 7, 1));
    HeatIndexService::upsertMeasurements(log.id, {round("A"), round("B")});
    // Just the insert into the rounds' table is refused; other requests still pass. Were the old
    // rounds removed in a separate step before the insert, they would be lost here.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "heat_index_measurements", "POST"); });
    EXPECT_ANY_THROW(HeatIndexService::upsertMeasurements(log.id, {round("X")}));
    sample.backend.refuseWhen({});
    EXPECT_EQ(places(HeatIndexService::getMeasurements(log.id)), (QStringList{"A@0", "B@1"}));
}

TEST_F(HeatIndexServiceTest, DeletingALogTakesItsRoundsAndAnUnknownIdFails)
{
    const HeatIndexLog log = addLog(QDate(2025, 7, 1));
    HeatIndexService::upsertMeasurements(log.id, {round("A")});
    HeatIndexService::deleteLog(log.id);
    EXPECT_TRUE(HeatIndexService::listLogs(site.id).isEmpty());
    // The table itself is read, since rounds left without a log would not show up in the list of
    // logs.
    EXPECT_TRUE(test::tableRows("heat_index_measurements").isEmpty());

    // PostgREST does not treat a delete that matches no row as an error, so the service has to
    // notice it and throw. FAIL returns from the test rather than throwing, so the catch below
    // cannot swallow it.
    try {
        HeatIndexService::deleteLog(log.id);
        FAIL() << "deleting a missing log passed";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
    }
    EXPECT_ANY_THROW(HeatIndexService::updateLog(log.id, {{"measurer", "x"}}));
    // A log's id is no measurement's id, so this update reaches no row either.
    EXPECT_ANY_THROW(HeatIndexService::updateMeasurement(log.id, {{"capture_url", QJsonValue()}}));
}

TEST_F(HeatIndexServiceTest, UploadedPdfsGetANewPublicKeyEachTime)
{
    const QString first = HeatIndexService::uploadPdf("%PDF-1.4 a");
    const QString second = HeatIndexService::uploadPdf("%PDF-1.4 b");
    EXPECT_NE(first, second);
    const QStringList keys = sample.backend.objectKeys("heat-index");
    ASSERT_EQ(keys.size(), 2);
    // The pattern is a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
    // or b. A random name gives a new upload its own address instead of overwriting an earlier
    // one.
    for (const QString& key : keys) {
        EXPECT_TRUE(
            QRegularExpression("^pdfs/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.pdf$")
                .match(key)
                .hasMatch())
            << key.toStdString();
        EXPECT_TRUE(first.endsWith(key) || second.endsWith(key));
    }
}

TEST_F(HeatIndexServiceTest, ArchiveRebuildsLogsOfLiveSitesAndDeletesThroughTheLog)
{
    const HeatIndexLog log = addLog(QDate(2025, 7, 1), "김");
    const test::SiteRef gone = test::SampleSites::addSite(QStringLiteral("철거 현장"));
    addLog(QDate(2025, 7, 1), "박", gone.id);
    test::deleteSite(gone.id);

    RebuildBlock block;
    for (const RebuildBlock& b : ArchiveRegistry::rebuildBlocks())
        if (b.number == 10)
            block = b;
    ASSERT_EQ(block.label, "체감온도 측정일지");
    const std::unique_ptr<RebuildRun> rebuild = test::rebuildRunOfVisibleSites();
    RebuildRun& run = *rebuild;
    QList<RebuildJob> jobs;
    block.collect(run, jobs);
    // Two logs were stored, but one belongs to the deleted site, so one job is left.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].recordId, log.id);
    jobs[0].run(run);
    EXPECT_EQ(run.result().ok, 1);
    const QJsonArray archived = test::tableRows("document_archive");
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0]["title"].toString(), "체감온도 측정일지");
    EXPECT_EQ(archived[0]["work_date"].toString(), "2025-07-01");

    // The loop passes silently when no branch has this type; the empty list checked after it
    // covers that. The second call must throw because the log is already gone.
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches())
        if (branch.docType == "체감온도 측정일지") {
            branch.softDelete(log.id);
            EXPECT_ANY_THROW(branch.softDelete(log.id));
        }
    EXPECT_TRUE(HeatIndexService::listLogs(site.id).isEmpty());
}

// The list's copy is a document of its own: its rounds come along and it is archived at once;
// a day that has a log is refused with the message the list shows.
TEST_F(HeatIndexServiceTest, ACopyCarriesTheRoundsAndIsArchivedAndATakenDayIsRefused)
{
    HeatIndexLog log = addLog(QDate(2025, 7, 1), "김");
    log.etcActions = QStringLiteral("그늘막 설치");
    // Rounds are stored before the copy because copyTo is handed the log without them.
    HeatIndexService::upsertMeasurements(log.id, {round("옥상 A구역", 33, 60)});

    const QString copyId = HeatIndexService::copyTo(log, QDate(2025, 7, 8), site.name);
    ASSERT_EQ(HeatIndexService::getMeasurements(copyId).size(), 1);
    EXPECT_EQ(test::archiveRow(HeatIndexService::docType, copyId)["work_date"].toString(), "2025-07-08");
    EXPECT_TRUE(test::archivedPdfText(HeatIndexService::docType, copyId).contains("옥상 A구역"));

    // The specific type is caught so that some other failure does not pass for a taken day.
    try {
        HeatIndexService::copyTo(log, QDate(2025, 7, 8), site.name);
        FAIL() << "a second log of 2025-07-08 was stored";
    } catch (const HeatDayTakenError& taken) {
        EXPECT_TRUE(QString::fromStdString(taken.what()).contains("2025-07-08"));
    }
    EXPECT_EQ(HeatIndexService::listLogs(site.id).size(), 2);
}

TEST_F(HeatIndexServiceTest, SelfChecksOfADayAndTheirMonthCounts)
{
    addSelfCheck("2025-07-01", {{"author_name", "김"}, {"capture_url", ""}});
    const QString deleted = addSelfCheck("2025-07-01", {{"author_name", "이"}, {"deleted_at", "2025-07-01T10:00:00"}});
    const QString captured = addSelfCheck("2025-07-01", {{"author_name", "박"}, {"capture_url", "https://x/c.png"}});
    addSelfCheck("2025-07-31");
    addSelfCheck("2025-08-01");
    addSelfCheck("2025-07-02", {{"template_key", "other"}});

    QStringList names;
    for (const ChecklistRecord& r : ChecklistService::listSelfChecksForDate(site.id, QDate(2025, 7, 1)))
        names << r.authorName;
    // The day's list includes the deleted check, in the order of created_at.
    EXPECT_EQ(names, (QStringList{"김", "이", "박"}));
    // The deleted row has no capture_url. The empty text of 김 counts as a capture beside 박's
    // address, which makes two.
    EXPECT_EQ(ChecklistService::listSelfCapturesForDate(site.id, QDate(2025, 7, 1)).size(), 2);
    // Unlike the list, the count leaves out the deleted check, so 1 July has 2 of its 3. 31 July
    // is inside the month and 1 August outside; 2 July has no entry, not a 0, because its row has
    // another template.
    EXPECT_EQ(ChecklistService::countSelfByDateInMonth(site.id, 2025, 7),
              (QMap<QString, int>{{"2025-07-01", 2}, {"2025-07-31", 1}}));

    ChecklistService::clearCapture(captured);
    // Clearing removes the capture but keeps the check, its author and its place in the count: the
    // two lists go from 3 and 2 to 3 and 1.
    EXPECT_EQ(ChecklistService::listSelfChecksForDate(site.id, QDate(2025, 7, 1)).size(), 3);
    EXPECT_EQ(ChecklistService::listSelfCapturesForDate(site.id, QDate(2025, 7, 1)).size(), 1);
    EXPECT_EQ(ChecklistService::countSelfByDateInMonth(site.id, 2025, 7).value("2025-07-01"), 2);
    EXPECT_EQ(test::rowWhere("checklist_records", "id", captured, "author_name").value("author_name").toString(), "박");
    Q_UNUSED(deleted);
}

// December's upper bound has to roll over into the next year; month 13 of 2025 is not a date, and
// too wide a bound would count 1 January.
TEST_F(HeatIndexServiceTest, DecemberCountsStopBeforeTheFirstOfJanuary)
{
    addSelfCheck("2025-12-31");
    addSelfCheck("2026-01-01");
    EXPECT_EQ(ChecklistService::countSelfByDateInMonth(site.id, 2025, 12), (QMap<QString, int>{{"2025-12-31", 1}}));
}

TEST_F(HeatIndexServiceTest, MonthCountKeysADateWithATimeByItsDay)
{
    // A peer that answers dates with a time part: the count keys them by their first ten characters.
    addSelfCheck("2025-07-05");
    sample.backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
        // Returning nullopt lets other requests reach the backend; reads of this table get the
        // prepared rows instead of the one stored above.
        if (!test::isTableRequest(r, "checklist_records", "GET"))
            return std::nullopt;
        return HttpResponse{200,
                            {{"Content-Type", "application/json"}},
                            R"([{"check_date":"2025-07-05T00:00:00"},{"check_date":"2025-07-05"},{"check_date":""}])"};
    });
    // Both forms of 5 July fall under one key and give 2, and the empty date adds no key.
    EXPECT_EQ(ChecklistService::countSelfByDateInMonth(site.id, 2025, 7), (QMap<QString, int>{{"2025-07-05", 2}}));
}
