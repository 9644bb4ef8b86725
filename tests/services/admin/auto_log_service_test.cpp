/*
 * Exercises AutoLogService::generateDue, which reads the switched-on rows of site_auto_log, writes
 * the missing due days of a site's safety work logs or daily checks, carries memos into special
 * notes and brings the archive up to date. A typical test adds or reuses a site, switches a
 * document type on, sets the clock or a backend hook, runs generateDue, then compares its report
 * with the rows read back. Two kinds of hook shape the backend: refuseWhen makes matching requests
 * fail, and intercept may answer a request itself or let it through. Hooks stay in force until
 * replaced or cleared, so a test must lift a refusal before reading what it blocks. Two plain
 * tests call the text helpers directly, without the fixture.
 */
#include "services/admin/auto_log_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/http/http_types.h"
#include "services/archive/document_archive_service.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_auto_attendance.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/work_log_fixture.h"
#include "services/home/home_job_scheduler.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "services/sites/site_auto_log_service.h"
#include "services/sites/site_save_args.h"
#include "support/archived_pdf.h"
#include "support/debug_lines.h"
#include "support/pinned_clock.h"
#include "support/seoul_time.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <atomic>
#include <future>
#include <thread>

namespace veltaro {
namespace {

const QString kSafety = SiteAutoLogService::safetyWorkLogType;

// The zone is set before the fixture reads its first time.
struct InSeoul {
    // Bases are constructed in the order they are listed and destroyed in reverse. With InSeoul
    // first, the zone is in place before WorkLogFixture starts and stays until it is gone; listed
    // second, the fixture could take its first day from the machine's own zone.
    test::SeoulTime zone;
};

// The administrator in the sites' zone, the clock at 2025-03-07 17:00 unless a test moves it.
struct AutoLogTest : InSeoul, test::WorkLogFixture {
    // Some interceptors hold references to locals of their test, which are gone by now. Dropping
    // the hook here, before the base fixture is destroyed, keeps a late request from calling into
    // them.
    ~AutoLogTest() override { sample.backend.intercept({}); }

    static void setNow(const QDateTime& at) { test::pinTickingClock(at); }
    // The result is in local time, so it means Seoul time only while InSeoul's zone is in force.
    // The test that moves the machine to UTC builds its times with an explicit zone instead.
    QDateTime todayAt(int hour, int minute, int second = 0) const
    {
        return QDateTime(today(), QTime(hour, minute, second));
    }

    // Writes the row straight to the table, so updated_at can lie in the past; that value decides
    // the first day the generator serves. A second call for the same site and type replaces the
    // row, because the pair is the conflict key.
    static void switchOn(const QString& siteId, const QString& docType, const QString& updatedAt)
    {
        Backend::client()
            .from("site_auto_log")
            .upsert(
                QJsonObject{{"site_id", siteId}, {"doc_type", docType}, {"enabled", true}, {"updated_at", updatedAt}},
                "site_id,doc_type")
            .execute();
    }
    // From now on the project refuses everything once `writes` writes went through, as if the
    // program had been killed there.
    void killAfterWrites(int writes)
    {
        // The counter must outlive this method, since the backend keeps the hook, and copies of
        // the hook must count together; hence a shared pointer.
        auto done = std::make_shared<std::atomic<int>>(0);
        sample.backend.refuseWhen([done, writes](const HttpRequest& r) {
            // The limit is tested before the request is counted, so the last permitted write still
            // goes through and whatever follows is refused, reads included. With writes = 1, the
            // first POST raises the count to 1 and the next request fails, even a GET.
            if (*done >= writes)
                return true;
            if (r.method != "GET" && r.method != "HEAD")
                ++*done;
            return false;
        });
    }
    // The enabled rows answer exactly these maps, as a backend might hand them over.
    void answerEnabledRows(const QJsonArray& rows)
    {
        // Takes the place of any earlier interceptor. Only the GET of site_auto_log gets the
        // canned body; other requests return nullopt and reach the backend, so logs and archive
        // entries are really stored. Rows switched on in the table are hidden meanwhile.
        sample.backend.intercept(
            [body = QJsonDocument(rows).toJson()](const HttpRequest& r) -> std::optional<HttpResponse> {
                if (!test::isTableRequest(r, "site_auto_log", "GET"))
                    return std::nullopt;
                return HttpResponse{200, {{"Content-Type", "application/json"}}, body};
            });
    }
    static void addMemo(const QString& siteId, const QDate& day, const QString& text)
    {
        test::insertRows(
            "home_memos",
            QJsonArray{QJsonObject{
                {"site_id", siteId}, {"category", "daily"}, {"content", text}, {"memo_date", json::wireDate(day)}}});
    }

    // The live logs of a site in the order they were written.
    static QList<QDate> writtenDays(const QString& siteId)
    {
        QList<QDate> days;
        // Sorting by created_at rather than log_date is what lets a test see the order in which
        // the generator worked. Soft-deleted logs are left out, so a deleted day looks free here.
        for (const QJsonValue& row : Backend::client()
                                         .from(SafetyWorkLog::table)
                                         .select()
                                         .eq("site_id", siteId)
                                         .isNull("deleted_at")
                                         .order("created_at")
                                         .execute())
            days.append(SafetyWorkLog::fromMap(row.toObject()).logDate);
        return days;
    }
    static QJsonArray archiveRows(const QString& siteId)
    {
        return Backend::client().from("document_archive").select().eq("site_id", siteId).order("work_date").execute();
    }
    // Both ends are included and the result runs oldest first, the order the generator writes in.
    // On 2025-03-07, daysBack(2, 0) gives the 5th, 6th and 7th, and daysBack(14, 0) gives 15 days.
    QList<QDate> daysBack(int from, int to) const
    {
        QList<QDate> days;
        for (int back = from; back >= to; --back)
            days.append(today().addDays(-back));
        return days;
    }
};

TEST_F(AutoLogTest, GeneratesTheDueMissingDaysOfTheWindowOldestFirst)
{
    struct Case {
        const char* what;
        QJsonValue updatedAt; // undefined: the key is missing
        QTime now;
        QList<int> backFromTo; // {from, to} days before today; empty: nothing
    };
    const QTime beforeFive(16, 59), afterFive(17, 0, 1);
    // The window starts at the local day of updated_at but no earlier than 14 days back, and today
    // joins it only from 17:00. Switched on 30 days ago, the run after five writes 15 days and the
    // one before five 14. A missing or unreadable updated_at gives the full window.
    // 2025-03-04T23:30Z is 08:30 on the 5th in Seoul, so it starts two days back, not three.
    const QList<Case> cases{
        {"on today 09:00, before five", "2025-03-07T09:00:00.000+09:00", beforeFive, {}},
        {"on today 09:00, after five", "2025-03-07T09:00:00.000+09:00", afterFive, {0, 0}},
        {"on 30 days ago, after five", "2025-02-05T09:00:00+09:00", afterFive, {14, 0}},
        {"on 30 days ago, before five", "2025-02-05T09:00:00+09:00", beforeFive, {14, 1}},
        {"updated_at missing", QJsonValue::Undefined, afterFive, {14, 0}},
        {"updated_at not a date", "abc", afterFive, {14, 0}},
        {"zoned morning counts from its local day", "2025-03-05T08:30:00+09:00", afterFive, {2, 0}},
        {"the same instant in UTC", "2025-03-04T23:30:00Z", afterFive, {2, 0}},
        {"no zone keeps the day as written", "2025-03-05T23:30:00", afterFive, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setNow(QDateTime(QDate(2025, 3, 7), QTime(8, 0)));
        const test::SiteRef site = test::SampleSites::addSite(QString::fromUtf8(c.what));
        QJsonObject row{{"site_id", site.id}, {"doc_type", kSafety}};
        if (!c.updatedAt.isUndefined())
            row.insert("updated_at", c.updatedAt);
        // Since the answer holds this row alone, sites from earlier cases are not served again and
        // the report counts only this case.
        answerEnabledRows({row});
        setNow(todayAt(c.now.hour(), c.now.minute(), c.now.second()));

        const std::optional<AutoLogReport> report = AutoLogService::generateDue();

        // An empty optional means the call was turned away because another run was busy. A run
        // that had nothing to write still returns a report.
        ASSERT_TRUE(report);
        const QList<QDate> expected =
            c.backFromTo.isEmpty() ? QList<QDate>() : daysBack(c.backFromTo[0], c.backFromTo[1]);
        EXPECT_EQ(writtenDays(site.id), expected);
        EXPECT_EQ(report->written.size(), expected.size());
        EXPECT_EQ(report->failed, 0);
    }
}

// A machine set to UTC serves the sites' days: the day and the 17:00 gate are Seoul's.
TEST_F(AutoLogTest, DaysAndTheFiveOClockGateAreTheSitesWhateverTheMachinesZone)
{
    struct Case {
        const char* what;
        const char* updatedAt;
        QDateTime seoulNow;
        QList<QDate> written;
    };
    const QTimeZone seoul("Asia/Seoul");
    const QDate day(2025, 3, 7);
    // The cases are chosen so that a reading in UTC would give another result. 01:00 on the 8th in
    // Seoul is 16:00 on the 7th in UTC: by Seoul's day the 7th is past and due, while a UTC gate
    // would still hold it back. 08:30 on the 5th in Seoul is 23:30 on the 4th in UTC, which would
    // add a day too many at the front.
    const QList<Case> cases{
        {"switched on at 09:00, 16:59 in Seoul", "2025-03-07T09:00:00+09:00", QDateTime(day, QTime(16, 59), seoul), {}},
        {"switched on at 09:00, 17:00:01 in Seoul (08:00 UTC)",
         "2025-03-07T09:00:00+09:00",
         QDateTime(day, QTime(17, 0, 1), seoul),
         {day}},
        {"01:00 next day in Seoul, still the day before in UTC",
         "2025-03-07T09:00:00+09:00",
         QDateTime(day.addDays(1), QTime(1, 0), seoul),
         {day}},
        {"switched on at 08:30 Seoul, the evening before in UTC",
         "2025-03-05T08:30:00+09:00",
         QDateTime(day, QTime(18, 0), seoul),
         {day.addDays(-2), day.addDays(-1), day}},
    };
    // Overrides the fixture's Seoul zone for the rest of this test, so local time here is UTC.
    test::LocalZone utc("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::SiteRef site = test::SampleSites::addSite(QString::fromUtf8(c.what));
        answerEnabledRows({QJsonObject{{"site_id", site.id}, {"doc_type", kSafety}, {"updated_at", c.updatedAt}}});
        setNow(c.seoulNow.toLocalTime()); // the machine's own clock, in UTC
        const std::optional<AutoLogReport> report = AutoLogService::generateDue();
        ASSERT_TRUE(report);
        EXPECT_EQ(writtenDays(site.id), c.written);
        EXPECT_EQ(report->failed, 0);
    }
}

TEST_F(AutoLogTest, ATypedDayIsSkippedUntilItsLogIsDeleted)
{
    switchOn(site.id, kSafety, "2025-03-05T09:00:00+09:00");
    // This log is created before the run, so it leads the creation order. The window is the 5th to
    // the 7th; the run finds the 6th taken and writes the 5th and then the 7th, giving 6, 5, 7.
    const SafetyWorkLog typed = addLog(QDate(2025, 3, 6), {{"special_notes", "직접 작성"}});

    AutoLogService::generateDue();
    EXPECT_EQ(writtenDays(site.id), (QList<QDate>{QDate(2025, 3, 6), QDate(2025, 3, 5), QDate(2025, 3, 7)}));
    AutoLogService::generateDue();
    EXPECT_EQ(writtenDays(site.id).size(), 3) << "a second run writes nothing";

    // A soft-deleted log no longer holds its day, so the next run fills the 6th again. Its new log
    // is the latest created and comes last: 5, 7, 6.
    SafetyWorkLogService::softDelete(typed.id);
    AutoLogService::generateDue();
    EXPECT_EQ(writtenDays(site.id), (QList<QDate>{QDate(2025, 3, 5), QDate(2025, 3, 7), QDate(2025, 3, 6)}));
}

TEST_F(AutoLogTest, RowsOfAnotherTypeOrAnUnseenSiteAreSkippedSilently)
{
    const test::SiteRef other = test::SampleSites::addSite("다른 현장");
    // The signed-in manager belongs to the first site only, so the other site is out of reach for
    // the run even though its row is handed over below.
    sample.addManager("kim@site", "김현장", site.id);
    sample.backend.signIn("kim@site");
    // Four rows the run must pass over without counting a failure: another document type, a site
    // the user cannot see, a null site_id and a missing doc_type.
    answerEnabledRows({QJsonObject{{"site_id", site.id}, {"doc_type", "기타"}},
                       QJsonObject{{"site_id", other.id}, {"doc_type", kSafety}},
                       QJsonObject{{"site_id", QJsonValue::Null}, {"doc_type", kSafety}},
                       QJsonObject{{"site_id", site.id}}});
    test::DebugLines lines;

    const std::optional<AutoLogReport> report = AutoLogService::generateDue();

    ASSERT_TRUE(report);
    EXPECT_TRUE(report->written.isEmpty());
    EXPECT_EQ(report->failed, 0);
    EXPECT_FALSE(lines.contains("[자동생성]"));
    // The check is made as administrator, because a log wrongly written for the other site would
    // not be visible to the manager.
    sample.signInAdmin();
    EXPECT_TRUE(storedLogs().isEmpty());
}

TEST_F(AutoLogTest, AGeneratedLogCarriesTheSitesSettingsAndIsArchived)
{
    // These figures feed the accident-free values below. From 1 to 7 March is 7 days, both ends
    // counted; at 10 hours a day that is 70 hours, and 7 of the period's 31 days is 22.58 percent,
    // printed as 22.6.
    const test::SiteRef full = test::SampleSites::addSite({.name = "한빛 2공구",
                                                           .constructionStart = std::optional(QDate(2025, 3, 1)),
                                                           .constructionEnd = std::optional(QDate(2025, 3, 31)),
                                                           .dailyWorkHours = std::optional(10.0)});
    SiteAttendanceDefaultsService::save({.siteId = full.id,
                                         .staffCount = "5",
                                         .companies = {{"철근", "3"}, {"형틀", "2"}},
                                         .equipment = {{"굴착기", "1"}}});
    SiteApprovalSettingsService::save(
        {.siteId = full.id, .safetyName = "김안전", .safetySeal = "c2VhbA==", .managerName = "이소장"});
    addMemo(full.id, today(), "자재 반입");
    // A memo of blanks only adds no line: the special notes expected below hold just the other
    // two, joined by one newline.
    addMemo(full.id, today(), "  ");
    addMemo(full.id, today(), "크레인 점검");
    switchOn(full.id, kSafety, "2025-03-07T08:00:00+09:00");
    switchOn(site.id, kSafety, "2025-03-07T08:00:00+09:00");
    test::DebugLines lines;

    const std::optional<AutoLogReport> report = AutoLogService::generateDue();

    ASSERT_TRUE(report);
    const std::optional<SafetyWorkLog> log = SafetyWorkLogService::getByDate(full.id, today());
    ASSERT_TRUE(log);
    const auto pair = [](const char* nameKey, const char* name, const char* count) {
        return QJsonObject{{nameKey, name}, {"count", count}};
    };
    // The whole object is compared, so a key that is added, dropped or changes type fails here.
    // Counts and hours are strings, an unset text is an empty string, but a missing seal is null.
    EXPECT_EQ(
        log->content,
        (QJsonObject{{"site_name", "한빛 2공구"},
                     {"weather", ""},
                     {"staff_count", "5"},
                     {"accident_free_hours", "70"},
                     {"accident_free_rate", "22.6"},
                     {"must_checks",
                      QJsonArray{QJsonObject{{"item", "현장 분전반 차단기 정상 작동상태"}, {"result", "이상없음"}},
                                 QJsonObject{{"item", "근로자 보호장구 착용상태"}, {"result", "이상없음"}}}},
                     {"risk_works", QJsonArray()},
                     {"check_actions", ""},
                     {"special_notes", "자재 반입\n크레인 점검"},
                     {"opinions", "해당 없음"},
                     {"workers", QJsonArray{pair("job", "철근", "3"), pair("job", "형틀", "2")}},
                     {"equipment", QJsonArray{pair("name", "굴착기", "1")}},
                     {"accidents", QJsonArray()},
                     {"notable_record", ""},
                     {"approval_safety_name", "김안전"},
                     {"approval_safety_seal", "c2VhbA=="},
                     {"approval_manager_name", "이소장"},
                     {"approval_manager_seal", QJsonValue::Null},
                     {"is_auto", true}}));
    EXPECT_EQ(log->content.size(), 19);

    const QJsonObject bare = SafetyWorkLogService::getByDate(site.id, today())->content;
    // The fixture's site has no approval settings or attendance defaults. Values that cannot be
    // derived become empty strings rather than zeros or missing keys, and notes without a memo get
    // the standing phrase checked next.
    for (const char* key :
         {"accident_free_hours", "accident_free_rate", "staff_count", "approval_safety_name", "approval_manager_name"})
        EXPECT_EQ(bare.value(key), QJsonValue("")) << key;
    EXPECT_EQ(bare.value("special_notes"), QJsonValue("특이사항 없음"));
    EXPECT_EQ(bare.value("workers"), QJsonValue(QJsonArray()));
    EXPECT_TRUE(bare.value("approval_safety_seal").isNull());
    EXPECT_TRUE(lines.contains(
        QString("[자동생성] 직인 미등록 — 도장 없이 생성: 안전업무일지 %1 2025-03-07 00:00:00").arg(site.name)));
    // This site has a seal for the safety role and none for the manager, yet no line is logged:
    // the message is for a site without any seal, like the one above.
    EXPECT_FALSE(lines.contains("도장 없이 생성: 안전업무일지 한빛 2공구"));

    const QJsonArray archived = archiveRows(site.id);
    ASSERT_EQ(archived.size(), 1) << "a site without approval settings is archived all the same";
    const QJsonObject row = archived.first().toObject();
    const QString id = SafetyWorkLogService::getByDate(site.id, today())->id;
    EXPECT_EQ(row.value("source"), QJsonValue("auto"));
    EXPECT_EQ(row.value("doc_type"), QJsonValue(kSafety));
    EXPECT_EQ(row.value("title"), QJsonValue("2025-03-07 안전업무일지"));
    EXPECT_EQ(row.value("work_date"), QJsonValue("2025-03-07"));
    EXPECT_EQ(row.value("site_name"), QJsonValue(site.name));
    // The path is built from the site id, a fixed middle segment and the log's own id. That
    // segment is 8 for this document type and 6 for the daily check tested further down.
    EXPECT_EQ(row.value("pdf_path"), QJsonValue(QString("%1/8/%2.pdf").arg(site.id, id)));
    EXPECT_TRUE(sample.backend.objectKeys("documents").contains(QString("%1/8/%2.pdf").arg(site.id, id)));
}

// A run killed at any point after one of its writes: nothing after that write reaches the
// project. The next run generates no day twice and leaves every generated log archived.
TEST_F(AutoLogTest, ARunKilledMidwayLeavesNoLogOutsideTheArchiveAfterTheNextRun)
{
    // Starts at 1 because the run reads its rows before it writes; refusing that read would make
    // generateDue throw instead of stopping midway. A new site per round keeps days written
    // earlier from filling this round's window.
    for (int killedAfter = 1; killedAfter <= 5; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        const test::SiteRef killed = test::SampleSites::addSite(QStringLiteral("현장 %1").arg(killedAfter));
        switchOn(killed.id, kSafety, "2025-03-05T08:00:00+09:00");
        // Installed after the site and its switch are stored, so that those writes do not use up
        // the count.
        killAfterWrites(killedAfter);
        AutoLogService::generateDue();
        // Without lifting the refusal, the second run and the reads that follow would fail as
        // well.
        sample.backend.refuseWhen({});

        ASSERT_TRUE(AutoLogService::generateDue());
        const QList<QDate> days = writtenDays(killed.id);
        EXPECT_EQ(days, daysBack(2, 0)) << "each due day once";
        QSet<QString> archived;
        // An archive entry names its log by source_doc_id. Comparing ids rather than counts
        // catches an entry that belongs to another log.
        for (const QJsonValue& row : archiveRows(killed.id))
            archived.insert(row["source_doc_id"].toString());
        for (const QJsonValue& row : Backend::client()
                                         .from(SafetyWorkLog::table)
                                         .select("id")
                                         .eq("site_id", killed.id)
                                         .isNull("deleted_at")
                                         .execute())
            EXPECT_TRUE(archived.contains(row["id"].toString())) << "a generated log without an archive entry";
    }
}

// The same for the daily checks: a run killed after any of its writes (the check, its
// lines, its archive, showing it) leaves, after the next run, each due day with one live
// check that has its lines and its archive entry, and no entry without a live check.
TEST_F(AutoLogTest, AKilledCheckRunIsMendedByTheNextRun)
{
    // The range goes beyond the writes of a single day, so the stop also falls within later days
    // of the three-day window.
    for (int killedAfter = 1; killedAfter <= 15; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        const test::SiteRef killed = test::SampleSites::addSite(QStringLiteral("점검 현장 %1").arg(killedAfter));
        switchOn(killed.id, SiteAutoLogService::dailyCheckType, "2025-03-05T08:00:00+09:00");
        killAfterWrites(killedAfter);
        AutoLogService::generateDue();
        sample.backend.refuseWhen({});

        ASSERT_TRUE(AutoLogService::generateDue());
        QList<QDate> days;
        QSet<QString> live;
        // listLogs returns the newest day first, so prepending turns the list into the
        // oldest-first order of daysBack. Nine lines is the count for a day without a TBM, and
        // this site has none.
        for (const DailyCheckLog& check : DailyCheckService::listLogs(killed.id)) {
            days.prepend(*check.checkDate);
            live.insert(check.id);
            EXPECT_EQ(DailyCheckService::listItems(check.id).size(), 9) << "a live check without its lines";
        }
        EXPECT_EQ(days, daysBack(2, 0)) << "each due day once";
        QSet<QString> archived;
        for (const QJsonValue& row : archiveRows(killed.id))
            archived.insert(row["source_doc_id"].toString());
        // Equality works in both directions: a live check without an entry fails, and so does an
        // entry left behind by a check that the killed run never showed.
        EXPECT_EQ(archived, live) << "every live check archived, no entry without one";
    }
}

// The 17:00 attendance fill stamps today's log and then archives it again. Stopped after the
// stamp (before the upload, or before the entry's row), the entry is behind the log: the next
// automatic run archives the log as it now prints.
TEST_F(AutoLogTest, AnAttendanceFillStoppedBeforeItsArchiveIsArchivedByTheNextRun)
{
    struct Case {
        const char* stop;
        std::function<bool(const HttpRequest&)> refused;
    };
    // The two stops leave different traces. Refusing storage keeps the old PDF in place; refusing
    // document_archive lets the new PDF up but leaves the entry's row with its old time.
    const QList<Case> cases{
        {"before the upload", [](const HttpRequest& r) { return test::isStorageRequest(r); }},
        {"before the entry's row", [](const HttpRequest& r) { return test::isTableRequest(r, "document_archive"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        const test::SiteRef filled = test::SampleSites::addSite(QStringLiteral("출역 현장 %1").arg(c.stop));
        switchOn(filled.id, kSafety, "2025-03-05T08:00:00+09:00");
        const QJsonArray earlier{QJsonObject{{"job", "미장반"}, {"count", "4"}}};
        // Yesterday's log carries the workers that the fill copies into today's. Together with the
        // next two logs it occupies the whole window from the 5th to the 7th, so the later run has
        // no day to generate and can only bring the archive up to date.
        addLog(today().addDays(-1), {{"workers", earlier}, {"is_auto", true}}, filled.id);
        addLog(today().addDays(-2), {{"is_auto", true}}, filled.id);
        const SafetyWorkLog todays = addLog(today(), {{"special_notes", "오전 안전교육"}}, filled.id);
        // Today's log needs an entry from before the fill; otherwise the test would cover a
        // missing entry instead of an outdated one.
        SafetyWorkLogPdf::archive(todays, filled.name);
        const auto printed = [&] {
            // Whitespace is removed because text taken from a PDF may be spaced or broken
            // differently from the source. That is why the searches below join words, such as the
            // job and its count.
            return test::archivedPdfText(SafetyWorkLog::docType, todays.id).remove(QRegularExpression("\\s"));
        };
        ASSERT_FALSE(printed().contains("미장반4"));

        sample.backend.refuseWhen(c.refused);
        SafetyWorkLogAutoAttendance().runIfDue({filled.id});
        sample.backend.refuseWhen({});
        const std::optional<SafetyWorkLog> stamped = SafetyWorkLogService::getById(todays.id);
        ASSERT_TRUE(stamped && stamped->attendanceAutoAt) << "the stamp was written";
        const auto entryAt = [&] {
            return QDateTime::fromString(test::archiveRow(SafetyWorkLog::docType, todays.id)["updated_at"].toString(),
                                         Qt::ISODateWithMs);
        };
        // Either sign is enough, one for each case: the stored PDF still lacks the copied workers,
        // or the PDF is new and the entry's time lies before the log's. If neither held, the next
        // run would have nothing to mend and the test would prove nothing.
        ASSERT_TRUE(!printed().contains("미장반4") || entryAt() < stamped->updatedAt) << "the archive is behind";

        ASSERT_TRUE(AutoLogService::generateDue());
        EXPECT_TRUE(printed().contains("미장반4"));
        EXPECT_TRUE(printed().contains("오전안전교육")) << "the log's own text stays";
        EXPECT_GE(entryAt(), stamped->updatedAt);
    }
}

// A stored log that cannot be read keeps its day: one of the days the run serves is named and
// counted, one from before them only keeps its day, and the site's other days are written.
TEST_F(AutoLogTest, AnUnreadableLogKeepsItsDayAndOneOfTheServedDaysIsCounted)
{
    switchOn(site.id, kSafety, "2025-03-04T08:00:00+09:00");
    const auto addUnreadable = [this](const char* day) {
        // The content is a string where a log needs an object, so the row exists but cannot be
        // read as a log.
        return test::insertRow(SafetyWorkLog::table,
                               {{"site_id", site.id}, {"log_date", day}, {"content", "내용 대신 글"}});
    };
    const QString served = addUnreadable("2025-03-05");
    // This day is before the switch-on date, so it is not among the served days and must not add
    // to the failure count.
    addUnreadable("2025-02-01");
    test::DebugLines lines;

    const std::optional<AutoLogReport> report = AutoLogService::generateDue();

    ASSERT_TRUE(report);
    const QString named = QString("읽을 수 없는 안전업무일지 %1 2025-03-05 id=%2 (content)").arg(site.name, served);
    EXPECT_EQ(report->failed, 1);
    EXPECT_EQ(report->failures, QStringList{named});
    EXPECT_TRUE(lines.contains("[자동생성] " + named));
    // Four days are served, the 4th to the 7th. The 5th is held by the unreadable row, which
    // leaves three to write.
    EXPECT_EQ(report->written.size(), 3);
    // Counts stored rows without reading them as logs, so the unreadable one is included. One row
    // on the 5th shows that it was neither replaced nor joined by a second log.
    for (const char* day : {"2025-03-04", "2025-03-05", "2025-03-06", "2025-03-07"})
        EXPECT_EQ(test::rowsWhere(SafetyWorkLog::table, "log_date", day).size(), 1) << day;
}

TEST_F(AutoLogTest, FailuresStayWithTheirDateOrRowAndAFailedArchiveFailsNothing)
{
    switchOn(site.id, kSafety, "2025-03-06T08:00:00+09:00");
    std::atomic<int> inserts{0};
    sample.backend.refuseWhen([&inserts](const HttpRequest& r) {
        // The counter moves only for inserts into the log table, because && stops early for other
        // requests. So the first insert is refused, the 6th, and the one for the 7th passes.
        return test::isTableRequest(r, SafetyWorkLog::table, "POST") && inserts++ == 0;
    });
    test::DebugLines lines;

    const std::optional<AutoLogReport> first = AutoLogService::generateDue();

    ASSERT_TRUE(first);
    EXPECT_EQ(first->failed, 1);
    EXPECT_TRUE(lines.contains(QString("[자동생성] 날짜 실패 안전업무일지 %1 2025-03-06: ").arg(site.name)));
    EXPECT_EQ(writtenDays(site.id), QList<QDate>{today()}) << "the next date goes on";

    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isStorageRequest(r); });
    // The 6th is still missing after the failed insert, so this run has that one day to write. The
    // log counts as soon as it is stored, whatever becomes of its PDF.
    EXPECT_EQ(AutoLogService::generateDue()->written.size(), 1) << "an upload failure still counts as written";
    EXPECT_EQ(writtenDays(site.id).size(), 2);

    // With the log table unreadable, the run cannot tell which days are taken. The failure then
    // belongs to the row as a whole, not to a date, and is counted once.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, SafetyWorkLog::table, "GET"); });
    lines.clear();
    EXPECT_EQ(AutoLogService::generateDue()->failed, 1);
    // The row is logged as compact JSON. QJsonObject keeps its keys sorted, so doc_type comes
    // before site_id; the text stops short of the closing brace because further columns follow.
    EXPECT_TRUE(
        lines.contains(QString("[자동생성] 행 실패 {\"doc_type\":\"안전업무일지\",\"site_id\":\"%1\"").arg(site.id)));
}

TEST_F(AutoLogTest, AFailedReadOfTheRowsEndsTheRunAndFreesTheFlag)
{
    switchOn(site.id, kSafety, "2025-03-07T08:00:00+09:00");
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "site_auto_log"); });
    // Failures of a date or a row go into the report, but without the rows there is nothing to
    // serve, so the exception reaches the caller. The busy flag must be released on that path too,
    // or later calls would return at once without doing anything.
    EXPECT_ANY_THROW(AutoLogService::generateDue());
    EXPECT_FALSE(AutoLogBusy::isSet());

    sample.backend.refuseWhen({});
    const std::optional<AutoLogReport> next = AutoLogService::generateDue();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->written.size(), 1);
}

TEST_F(AutoLogTest, ACallWhileARunIsBusyReturnsAtOnce)
{
    switchOn(site.id, kSafety, "2025-03-06T08:00:00+09:00");
    std::promise<void> entered, letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> held{false};
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // Only the first read of the rows is held. The exchange also keeps set_value from being
        // called twice, which would throw, and lets a second run that got this far pass, so a
        // broken busy check fails the test instead of hanging it.
        if (test::isTableRequest(r, "site_auto_log", "GET") && !held.exchange(true)) {
            entered.set_value();
            released.wait();
        }
        return std::nullopt;
    });
    std::thread running([] { AutoLogService::generateDue(); });
    entered.get_future().wait();

    // From here to the join, a check must not leave the test early: destroying a thread that is
    // still joinable ends the program. EXPECT continues after a failure, ASSERT would return.
    EXPECT_TRUE(HomeJobScheduler::generatorBusy()) << "the home page sees the same flag";
    EXPECT_FALSE(AutoLogService::generateDue().has_value());
    letGo.set_value();
    running.join();

    EXPECT_FALSE(AutoLogBusy::isSet());
    // The run that was held goes on after its release and writes both days; the refused call added
    // none.
    EXPECT_EQ(writtenDays(site.id), (QList<QDate>{QDate(2025, 3, 6), QDate(2025, 3, 7)}));
}

TEST_F(AutoLogTest, OfTwoProgramsWritingTheSameDayTheFirstLogStays)
{
    switchOn(site.id, kSafety, "2025-03-07T08:00:00+09:00");
    std::atomic<bool> raced{false};
    std::optional<QString> rival;
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // The rival's log is stored while the run's own insert is still on its way, so the run has
        // already found the day free. The flag is set before create is called, because create
        // sends a POST through this same hook and would otherwise call itself without end.
        if (test::isTableRequest(r, SafetyWorkLog::table, "POST") && !raced.exchange(true))
            rival = SafetyWorkLogService::create({{"is_auto", true}}, QDate(2025, 3, 7), site.id).id;
        // The run's insert now goes through as the second log of the day, and the run has to
        // notice this and take its own log back.
        return std::nullopt;
    });

    const std::optional<AutoLogReport> report = AutoLogService::generateDue();

    ASSERT_TRUE(report);
    // A lost race is neither a success nor a failure: the day is covered, just not by this run.
    EXPECT_TRUE(report->written.isEmpty());
    EXPECT_EQ(report->failed, 0);
    const QList<SafetyWorkLog> live = SafetyWorkLogService::getAll(site.id);
    ASSERT_EQ(live.size(), 1);
    // Guards the dereference below and shows that the hook really fired.
    ASSERT_TRUE(rival);
    EXPECT_EQ(live.first().id, *rival);
    EXPECT_TRUE(archiveRows(site.id).isEmpty()) << "the withdrawn log is not archived";

    addLog(QDate(2025, 3, 7), {{"special_notes", "둘째 일지"}});
    EXPECT_EQ(SafetyWorkLogService::getAll(site.id).size(), 2) << "a user may still type a second log of the day";
}

TEST(AutoLogNotes, MemosJoinBlankNotesAndAppendWhatIsMissing)
{
    const QStringList memos{"자재 반입", "크레인 점검"};
    struct Case {
        QString notes;
        QStringList memos;
        QString expected;
    };
    // Blank notes, or the standing phrase with blanks around it, are replaced by the memos. Other
    // notes stay exactly as typed, and a memo is added only if its text is not already contained
    // in them: the fourth case holds the first memo inside a longer sentence, so just the second
    // is appended. A repeated run therefore adds nothing, as the fifth case shows.
    const QList<Case> cases{
        {"", memos, "자재 반입\n크레인 점검"},
        {"  특이사항 없음 ", memos, "자재 반입\n크레인 점검"},
        {" \n", memos, "자재 반입\n크레인 점검"},
        {"오전 자재 반입 완료 ", memos, "오전 자재 반입 완료 \n크레인 점검"},
        {"자재 반입\n크레인 점검", memos, "자재 반입\n크레인 점검"},
        {"안전교육", {"  들여쓴 메모"}, "안전교육\n  들여쓴 메모"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoLogService::notesWithMemos(c.notes, c.memos), c.expected) << c.notes.toStdString();
}

TEST_F(AutoLogTest, SpecialNotesOfTheWindowFollowTheMemosWithoutTheFiveOClockGate)
{
    // At 09:00 today's document is not due yet, but its notes must still follow the memos.
    setNow(todayAt(9, 0));
    switchOn(site.id, kSafety, "2025-03-05T08:00:00+09:00");
    const QDate d5(2025, 3, 5), d6(2025, 3, 6);
    // The four logs cover the possible outcomes: standing phrase replaced, both memos already
    // contained, one memo appended, and a day outside the window that stays as it is although it
    // has memos too.
    const SafetyWorkLog none = addLog(d5, {{"special_notes", "특이사항 없음"}, {"weather", "맑음"}});
    const SafetyWorkLog holdsAll = addLog(d6, {{"special_notes", "자재 반입 및 크레인 점검"}});
    const SafetyWorkLog morning = addLog(today(), {{"special_notes", "오전 안전교육"}});
    const SafetyWorkLog before = addLog(QDate(2025, 3, 4), {{"special_notes", "특이사항 없음"}});
    for (const QDate& day : {d5, d6, QDate(2025, 3, 4)}) {
        addMemo(site.id, day, "자재 반입");
        addMemo(site.id, day, "크레인 점검");
    }
    addMemo(site.id, today(), "오전 안전교육");
    addMemo(site.id, today(), "오후 타워크레인 해체");
    // Remembers where the request list stands, so that only what the run sends is counted below.
    const qsizetype requestsBefore = sample.backend.requests().size();

    ASSERT_TRUE(AutoLogService::generateDue().has_value());

    const auto notes = [](const SafetyWorkLog& log) {
        return SafetyWorkLogService::getById(log.id)->content.value("special_notes").toString();
    };
    EXPECT_EQ(notes(none), "자재 반입\n크레인 점검");
    EXPECT_EQ(SafetyWorkLogService::getById(none.id)->content.value("weather"), QJsonValue("맑음"))
        << "only the notes change";
    EXPECT_EQ(notes(holdsAll), "자재 반입 및 크레인 점검");
    EXPECT_EQ(notes(morning), "오전 안전교육\n오후 타워크레인 해체");
    EXPECT_EQ(notes(before), "특이사항 없음") << "a day before the switch is outside the window";
    const QList<HttpRequest> sent = sample.backend.requests().mid(requestsBefore);
    const int patches = int(std::count_if(sent.begin(), sent.end(), [](const HttpRequest& r) {
        return test::isTableRequest(r, SafetyWorkLog::table, "PATCH");
    }));
    EXPECT_EQ(patches, 2) << "unchanged notes are not written";
    // No document was due; the two whose notes changed are archived as they now print.
    QSet<QString> archived;
    for (const QJsonValue& row : archiveRows(site.id))
        archived.insert(row["source_doc_id"].toString());
    // holdsAll is missing from the set: a typed log that has no entry is not archived by the run
    // unless its notes changed.
    EXPECT_EQ(archived, (QSet<QString>{none.id, morning.id}));

    // A memo that arrives after an earlier run is added behind the text already merged, and the
    // lines from before are not repeated.
    addMemo(site.id, today(), "저녁 정리");
    AutoLogService::generateDue();
    EXPECT_EQ(notes(morning), "오전 안전교육\n오후 타워크레인 해체\n저녁 정리");
}

TEST(AutoLogLabels, CauseAndMeasureAsStoredWithBlankPartsLeftOut)
{
    struct Case {
        std::optional<QString> cause, measure;
        QString expected;
    };
    // Trimming only decides whether a part is blank; the text itself is kept as stored. In the
    // last case, the parts' own blanks stay next to those of the separator, giving two on each
    // side of the dash. Without a cause or a measure the label is empty.
    const QList<Case> cases{
        {"추락", "안전난간 설치", "추락 — 안전난간 설치"}, {"추락", std::nullopt, "추락"},
        {"  ", "안전난간 설치", "안전난간 설치"},          {std::nullopt, QString(), ""},
        {" 추락 ", " 난간 ", " 추락  —  난간 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoLogService::tbmLabel(c.cause, c.measure), c.expected) << c.expected.toStdString();
}

TEST_F(AutoLogTest, AGeneratedCheckDrawsTheDaysTbmPairsThenTheNineQuestions)
{
    // Two TBMs on the same day: the check takes the one added later, so the pair of the older one
    // must not appear among its lines.
    const QString older = addTbm(QDate(2025, 3, 6));
    const QString tbm = addTbm(QDate(2025, 3, 6));
    test::insertRows(
        TbmPair::table,
        QJsonArray{QJsonObject{{"tbm_log_id", tbm}, {"cause", "추락"}, {"measure", "안전난간 설치"}, {"sort_order", 0}},
                   QJsonObject{{"tbm_log_id", tbm}, {"cause", " 낙하"}, {"measure", ""}, {"sort_order", 1}},
                   QJsonObject{{"tbm_log_id", older}, {"cause", "옛 회의"}, {"sort_order", 0}}});
    switchOn(site.id, SiteAutoLogService::dailyCheckType, "2025-03-06T08:00:00+09:00");
    test::DebugLines lines;

    const std::optional<AutoLogReport> report = AutoLogService::generateDue();

    ASSERT_TRUE(report);
    EXPECT_EQ(report->failed, 0);
    const QList<DailyCheckLog> checks = DailyCheckService::listLogs(site.id);
    ASSERT_EQ(checks.size(), 2);
    // The list is newest first, so the last entry is the 6th, the day with the TBM, and the first
    // is the 7th, which has none.
    const DailyCheckLog withTbm = checks.last();
    EXPECT_EQ(withTbm.checkDate, QDate(2025, 3, 6));
    EXPECT_EQ(withTbm.tbmLogId, tbm);
    EXPECT_EQ(withTbm.remarks, QString("특이사항 없음"));
    EXPECT_FALSE(withTbm.approverSafetyName) << "no approval settings, no names";
    EXPECT_FALSE(withTbm.sealSafety);
    const QList<DailyCheckItem> items = DailyCheckService::listItems(withTbm.id);
    // Two lines from the TBM pairs and then the nine standing questions.
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0].label, QString("추락 — 안전난간 설치"));
    // The second pair has an empty measure, so its cause stands alone, without a dash and with its
    // leading blank kept.
    EXPECT_EQ(items[1].label, QString(" 낙하"));
    for (int i = 0; i < items.size(); ++i) {
        // Numbering runs on across both groups, from 0 to 10, so the standing questions begin at 2
        // here.
        EXPECT_EQ(items[i].sortOrder, i);
        EXPECT_EQ(items[i].category, i < 2 ? QString("TBM 반영") : QString("일반"));
        EXPECT_EQ(items[i].result, QString("양호"));
        EXPECT_EQ(items[i].note, QString());
    }
    EXPECT_EQ(items[2].label, QString("위험개소 안전시설 상태는 양호한가?"));
    EXPECT_EQ(items[10].label, QString("안전속도는 준수하는가?"));

    const DailyCheckLog without = checks.first();
    EXPECT_FALSE(without.tbmLogId);
    EXPECT_EQ(DailyCheckService::listItems(without.id).size(), 9);
    EXPECT_TRUE(lines.contains(
        QString("[자동생성] 직인 미등록 — 도장 없이 생성: 일일안전·순회점검 %1 2025-03-07 00:00:00").arg(site.name)));

    const QJsonArray archived = archiveRows(site.id);
    ASSERT_EQ(archived.size(), 2);
    // Archive rows are sorted by work_date, oldest first, so this entry belongs to the 6th, the
    // last of the checks above.
    const QJsonObject row = archived.first().toObject();
    EXPECT_EQ(row.value("source"), QJsonValue("auto"));
    EXPECT_EQ(row.value("title"), QJsonValue("2025-03-06 일일안전·순회점검"));
    EXPECT_EQ(row.value("pdf_path"), QJsonValue(QString("%1/6/%2.pdf").arg(site.id, withTbm.id)));

    AutoLogService::generateDue();
    EXPECT_EQ(DailyCheckService::listLogs(site.id).size(), 2) << "a checked day is taken";
}

} // namespace
} // namespace veltaro
