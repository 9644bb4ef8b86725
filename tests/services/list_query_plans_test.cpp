// Runs every list a service reads on the embedded store, records the statements SQLite is
// given, and asks SQLite how it would run each (EXPLAIN QUERY PLAN). A list must find its
// rows through an index: a full scan of a table that grows with use is as slow at 100,000
// rows as the table is long, so it fails here with the list's name and the statement. So
// does a site's list found through the live mark alone (every site's live rows, walked in
// order). Each list is planned twice: as the program runs (no statistics), and with the
// statistics ANALYZE keeps for tables of 100,000 rows over 100 sites.
#include "models/accounts/profile.h"
#include "models/archive/document_archive_row.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "models/sites/site.h"
#include "platform/embedded/embedded_project.h"
#include "services/admin/user_admin_service.h"
#include "services/archive/calendar_service.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_folder_service.h"
#include "services/archive/document_archive_service.h"
#include "services/archive/notice_service.h"
#include "services/archive/site_file_service.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_statement_services.h"
#include "services/daily/daily_check_service.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_service.h"
#include "services/home/home_memo_service.h"
#include "services/monitor/monitor_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/routes/site_route_service.h"
#include "services/sites/site_auto_log_service.h"
#include "services/sites/site_equipment_service.h"
#include "services/sites/site_service.h"
#include "services/sites/tbm_worker_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_attendance_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/sample_sites.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

#include <functional>

namespace veltaro {
namespace {

// Tables set up by the administrator or once per site, a few rows each and read whole,
// rather than written as the program is used.
const QStringList kFixedTables{"_migrations", "file_categories", "ra_work_types", "site_auto_log"};
// Tables a site manager reads as "self or the site's workers": the site is one side of an
// OR, which SQLite does not look up by index when the live index gives the order. One row
// per person, not per document.
const QStringList kSiteInsideOr{"profiles"};

// Every statement any connection opened while `Recording` lives is given; the project's own
// connection is opened then and keeps reporting to it.
class StatementLog {
public:
    static StatementLog& instance()
    {
        static StatementLog log;
        return log;
    }
    void start() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::onOpen)); }
    void stopWatchingNewConnections()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::onOpen));
    }
    QList<QByteArray> take()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(statements_, {});
    }

private:
    static int onOpen(sqlite3* db, char**, const void*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::onStatement, nullptr);
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void*, void* statement, void*)
    {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql) {
            QMutexLocker lock(&instance().mutex_);
            instance().statements_.append(QByteArray(sql));
        }
        sqlite3_free(sql);
        return 0;
    }
    QMutex mutex_;
    QList<QByteArray> statements_;
};

struct ListRead {
    const char* name;
    std::function<void()> read;
};

// Watches the connections opened while the fixture's members are made.
struct WatchingNewConnections {
    WatchingNewConnections() { StatementLog::instance().start(); }
};

class ListQueryPlans : public ::testing::Test, WatchingNewConnections {
protected:
    ListQueryPlans() { StatementLog::instance().stopWatchingNewConnections(); }

    // Made while the log watches new connections, so the project's is among them.
    test::SampleSites sample;
    test::SiteRef site = sample.addSite(QStringLiteral("계획 현장"));
    sqlite3* db = nullptr;

    void SetUp() override { openReader(); }
    void TearDown() override { sqlite3_close(db); }

    QByteArray databaseFile() const
    {
        return QDir(sample.backend.dataDir()).filePath(EmbeddedProject::kDatabaseFile).toUtf8();
    }
    // The plans' own connection; statistics are read when it opens.
    void openReader()
    {
        sqlite3_close(db);
        db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(databaseFile().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }

    // What ANALYZE would keep for every index if each table held `rows` rows over `sites`
    // sites, nearly all live: per leading column, the rows that share a value.
    void storeStatistics(int rows, int sites)
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(databaseFile().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "ANALYZE sqlite_schema; DELETE FROM sqlite_stat1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const auto texts = [writer](const QByteArray& sql) {
            QList<QByteArrayList> out;
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(writer, sql.constData(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QByteArrayList row;
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    row << reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                out << row;
            }
            sqlite3_finalize(statement);
            return out;
        };
        for (const QByteArrayList& index : texts("SELECT tbl_name, name FROM sqlite_schema WHERE type = 'index'")) {
            const bool unique =
                texts("SELECT \"unique\" FROM pragma_index_list('" + index[0] + "') WHERE name = '" + index[1] + "'")
                    .value(0)
                    .value(0)
                == "1";
            const QList<QByteArrayList> columns = texts("SELECT name FROM pragma_index_info('" + index[1] + "')");
            QByteArrayList stat{QByteArray::number(rows)};
            double sharing = rows;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QByteArray column = columns[i].value(0);
                if (column == "site_id")
                    sharing /= sites;
                else if (column == "id" || (unique && i == columns.size() - 1))
                    sharing = 1;
                else if (column != "deleted_at")
                    sharing /= 30; // a date, a parent, a kind: a few dozen values
                stat << QByteArray::number(qMax(1, int(sharing)));
            }
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(writer, "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)", -1, &insert,
                               nullptr);
            sqlite3_bind_text(insert, 1, index[0].constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, index[1].constData(), -1, SQLITE_TRANSIENT);
            const QByteArray joined = stat.join(' ');
            sqlite3_bind_text(insert, 3, joined.constData(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(writer);
            sqlite3_finalize(insert);
        }
        sqlite3_close(writer);
        openReader();
    }

    bool hasSiteColumn(const QString& table) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = 'site_id'", -1, &statement, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
        const bool has = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
        return has;
    }

    QStringList tables() const
    {
        QStringList names;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return names;
    }

    // The plan's lines; empty with the reason when SQLite cannot plan the statement alone.
    QStringList plan(const QByteArray& sql, QString& error) const
    {
        QStringList lines;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN " + sql, -1, &statement, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            return lines;
        }
        while (sqlite3_step(statement) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        sqlite3_finalize(statement);
        return lines;
    }

    // The plan's full scans ("SCAN t0", "SCAN t0 USING INDEX ...") of a table that grows. The
    // plan names a table by its alias where the statement gives one.
    QStringList grownScans(const QStringList& lines, const QByteArray& sql) const
    {
        static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)"));
        static const QRegularExpression aliased(QStringLiteral("(?:FROM|JOIN)\\s+\"?(\\w+)\"?\\s+(?:AS\\s+)?(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QStringList known = tables();
        QHash<QString, QString> tableOf;
        for (const QRegularExpressionMatch& m : aliased.globalMatch(QString::fromUtf8(sql)))
            tableOf.insert(m.captured(2), m.captured(1));
        // Walking an index in the list's order stops at the list's limit.
        const bool limited = sql.contains(" LIMIT ");
        // A statement that names a site, searched by the live mark alone: every site's rows.
        static const QRegularExpression liveOnly(
            QStringLiteral("^SEARCH (\\w+) USING (?:COVERING )?INDEX \\w+ \\(deleted_at=\\?\\)$"));
        static const QRegularExpression siteCondition(QStringLiteral("site_id\"?\\s*(?:=|IN\\b)"));
        const bool namesSite = siteCondition.match(QString::fromUtf8(sql)).hasMatch();
        QStringList found;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = scan.match(line);
            const QString table = match.hasMatch() ? tableOf.value(match.captured(1), match.captured(1)) : QString();
            const bool walksIndexToLimit = limited && line.contains(QStringLiteral(" INDEX "));
            if (known.contains(table) && !kFixedTables.contains(table) && !walksIndexToLimit)
                found << table + ": " + line;
            const QRegularExpressionMatch live = liveOnly.match(line);
            const QString searched = live.hasMatch() ? tableOf.value(live.captured(1), live.captured(1)) : QString();
            if (namesSite && !searched.isEmpty() && hasSiteColumn(searched) && !kSiteInsideOr.contains(searched))
                found << searched + " (every site's live rows): " + line;
        }
        return found;
    }

    // Each list's statements, reads only, each planned on its own; `reads` counts them by
    // list. A list the caller may not read (the manager's refusals) plans nothing.
    void expectIndexed(const QList<ListRead>& lists, QMap<QString, int>& reads, bool mayRead)
    {
        for (const ListRead& list : lists) {
            StatementLog::instance().take();
            try {
                list.read();
            } catch (const std::exception& e) {
                if (mayRead)
                    ADD_FAILURE() << list.name << " failed: " << e.what();
            }
            for (const QByteArray& sql : StatementLog::instance().take()) {
                const QByteArray verb = sql.trimmed().left(6).toUpper();
                if (verb != "SELECT" && !verb.startsWith("WITH"))
                    continue;
                ++reads[QString::fromLatin1(list.name)];
                QString error;
                const QStringList lines = plan(sql, error);
                EXPECT_TRUE(error.isEmpty()) << list.name << ": " << error.toStdString() << "\n" << sql.constData();
                const QStringList scans = grownScans(lines, sql);
                EXPECT_TRUE(scans.isEmpty())
                    << list.name << " scans a table that grows: " << scans.join(" | ").toStdString()
                    << "\nstatement: " << sql.constData() << "\nstatistics: " << statistics
                    << "\nadd an index whose columns are the list's filter (deleted_at "
                       "too) and then its whole order, in a migration";
            }
        }
    }

    const char* statistics = "none";

    QList<ListRead> everyList() const
    {
        const QString s = site.id;
        const QString parent = QStringLiteral("00000000-0000-4000-8000-000000000001");
        const QDate day(2024, 6, 3);
        return {
            {"CalendarService::listMonth", [=] { CalendarService::listMonth(2024, 6, s); }},
            {"CalendarService::listMonth (every site)", [=] { CalendarService::listMonth(2024, 6); }},
            {"DocFileService::listDatedByType", [=] { DocFileService::listDatedByType(QStringLiteral("기타"), s); }},
            {"DocFileService::listDatedBySite", [=] { DocFileService::listDatedBySite(s); }},
            {"DocFileService::list", [=] { DocFileService::list(std::nullopt, s); }},
            {"DocFileService::list (folder)", [=] { DocFileService::list(parent, s); }},
            {"DocFolderService::listByParent", [=] { DocFolderService::listByParent(std::nullopt, s); }},
            {"DocFolderService::listByParent (folder)", [=] { DocFolderService::listByParent(parent, s); }},
            {"DocumentArchiveService::listBySite", [=] { DocumentArchiveService::listBySite(s); }},
            {"NoticeService::listNotices", [] { NoticeService::listNotices(); }},
            {"NoticeService::listAttachments", [=] { NoticeService::listAttachments(parent); }},
            {"SiteFileService::listPosts", [=] { SiteFileService::listPosts(s); }},
            {"SiteFileService::listPosts (every site)", [] { SiteFileService::listPosts(); }},
            {"SiteFileService::listPosts (category)", [=] { SiteFileService::listPosts(s, parent); }},
            {"SiteFileService::listCategories", [] { SiteFileService::listCategories(); }},
            {"HomeMemoService::listAllDaily", [] { HomeMemoService::listAllDaily(); }},
            {"HomeMemoService::listDailyByDate", [=] { HomeMemoService::listDailyByDate(day); }},
            {"HomeMemoService::listImportant", [] { HomeMemoService::listImportant(); }},
            {"HomeMemoService::listDailyContentsForDate", [=] { HomeMemoService::listDailyContentsForDate(s, day); }},
            {"MonitorService::recentErrors", [] { MonitorService::recentErrors(); }},
            {"PhotoSheetService::list", [=] { PhotoSheetService::list(PhotoOwnerType::independent, parent); }},
            {"PhotoSheetService::listSheets", [=] { PhotoSheetService::listSheets(s); }},
            {"PhotoSheetService::listSheets (every site)", [] { PhotoSheetService::listSheets(); }},
            {"SiteService::getAll", [] { SiteService::getAll(); }},
            {"SiteService::getAllUnfiltered", [] { SiteService::getAllUnfiltered(); }},
            {"SafetyHealthCostService::list", [=] { SafetyHealthCostService::list(QStringList{s}); }},
            {"SafetyHealthCostService::list (every site)", [] { SafetyHealthCostService::list(); }},
            {"EnvironmentalCostService::list", [=] { EnvironmentalCostService::list(QStringList{s}); }},
            {"EnvironmentalCostService::list (every site)", [] { EnvironmentalCostService::list(); }},
            {"EducationLogService::list", [=] { EducationLogService::list(QStringList{s}); }},
            {"EducationLogService::list (every site)", [] { EducationLogService::list(); }},
            {"EducationLogService::list (a month)", [=] { EducationLogService::list(QStringList{s}, day); }},
            {"EducationLogPhotoService::list", [=] { EducationLogPhotoService::list(parent); }},
            {"SafetyHealthCostService::latest", [=] { SafetyHealthCostService::latest(s); }},
            {"EnvironmentalCostService::latest",
             [=] { EnvironmentalCostService::latest(QStringLiteral("총괄분"), s); }},
            {"SafetyHealthCostService::listItems", [=] { SafetyHealthCostService::listItems(parent); }},
            {"EnvironmentalCostService::listItems", [=] { EnvironmentalCostService::listItems(parent); }},
            {"SafetyHealthCostProofService::list", [=] { SafetyHealthCostProofService::list(parent); }},
            {"SafetyHealthCostPhotoService::list", [=] { SafetyHealthCostPhotoService::list(parent); }},
            {"EnvCostProofService::list", [=] { EnvCostProofService::list(parent); }},
            {"EnvCostPhotoService::list", [=] { EnvCostPhotoService::list(parent); }},
            {"RaMeetingService::listLogs", [=] { RaMeetingService::listLogs(s); }},
            {"RaMeetingService::listLogs (every site)", [] { RaMeetingService::listLogs(); }},
            {"RaMeetingService::listRows", [=] { RaMeetingService::listRows(parent); }},
            {"RaMeetingService::listAttendees", [=] { RaMeetingService::listAttendees(parent); }},
            {"RiskAssessmentService::listInitial", [=] { RiskAssessmentService::listInitial(s); }},
            {"RiskAssessmentService::listInitial (every site)", [] { RiskAssessmentService::listInitial(); }},
            {"RiskAssessmentService::listRegular", [=] { RiskAssessmentService::listRegular(s); }},
            {"RiskAssessmentService::listRegular (every site)", [] { RiskAssessmentService::listRegular(); }},
            {"RiskAssessmentService::listSusi", [=] { RiskAssessmentService::listSusi(s); }},
            {"RiskAssessmentService::listSusi (every site)", [] { RiskAssessmentService::listSusi(); }},
            {"RiskAssessmentService::listRegularItems", [=] { RiskAssessmentService::listRegularItems(parent); }},
            {"RiskAssessmentService::listSusiItems", [=] { RiskAssessmentService::listSusiItems(parent); }},
            {"RiskAssessmentService::listLibrary", [] { RiskAssessmentService::listLibrary(); }},
            {"RiskAssessmentService::listWorkTypes", [=] { RiskAssessmentService::listWorkTypes(s); }},
            {"RiskAssessmentService::listWorkTypes (every site)", [] { RiskAssessmentService::listWorkTypes(); }},
            {"SiteRouteService::listBySite", [=] { SiteRouteService::listBySite(s); }},
            {"SiteRouteIconService::listBySite", [=] { SiteRouteIconService::listBySite(s); }},
            {"SiteAutoLogService::listEnabled", [] { SiteAutoLogService::listEnabled(); }},
            {"SiteEquipmentService::listBySite", [=] { SiteEquipmentService::listBySite(s); }},
            {"TbmWorkerService::list", [=] { TbmWorkerService::list(s); }},
            {"WorkerProfileService::list", [=] { WorkerProfileService::list(QStringList{s}); }},
            {"WorkerProfileService::list (every site)", [] { WorkerProfileService::list(std::nullopt); }},
            {"WorkerProfileService::attendeesForLog", [=] { WorkerProfileService::attendeesForLog(parent); }},
            {"WorkerProfileService::candidatesForLog", [=] { WorkerProfileService::candidatesForLog(s, parent); }},
            {"DailyCheckService::listLogs", [=] { DailyCheckService::listLogs(s); }},
            {"DailyCheckService::listLogs (every site)", [] { DailyCheckService::listLogs(); }},
            {"DailyCheckService::listItems", [=] { DailyCheckService::listItems(parent); }},
            {"DailyCheckService::listTemplate", [=] { DailyCheckService::listTemplate(s); }},
            {"DailyCheckService::tbmHazardsOfDay", [=] { DailyCheckService::tbmHazardsOfDay(s, day); }},
            {"HeatIndexService::listLogs", [=] { HeatIndexService::listLogs(s); }},
            {"HeatIndexService::getMeasurements", [=] { HeatIndexService::getMeasurements(parent); }},
            {"ChecklistService::listSelfChecksForDate", [=] { ChecklistService::listSelfChecksForDate(s, day); }},
            {"ChecklistService::listSelfCapturesForDate", [=] { ChecklistService::listSelfCapturesForDate(s, day); }},
            {"ChecklistService::countSelfByDateInMonth", [=] { ChecklistService::countSelfByDateInMonth(s, 2026, 3); }},
            {"SafetyCouncilService::listLogs", [=] { SafetyCouncilService::listLogs(s); }},
            {"SafetyCouncilService::listLogs (every site)", [] { SafetyCouncilService::listLogs(); }},
            {"SafetyCouncilService::listExtraRows", [=] { SafetyCouncilService::listExtraRows(parent); }},
            {"SafetyCouncilService::listAttendees", [=] { SafetyCouncilService::listAttendees(parent); }},
            {"TbmService::listLogs", [=] { TbmService::listLogs(s); }},
            {"TbmService::listLogs (every site)", [] { TbmService::listLogs(); }},
            {"TbmService::listPairs", [=] { TbmService::listPairs(parent); }},
            {"TbmService::listPotentials", [=] { TbmService::listPotentials(parent); }},
            {"TbmService::listAttendees", [=] { TbmService::listAttendees(parent); }},
            {"TbmService::getSusiPool", [=] { TbmService::getSusiPool(s); }},
            {"TbmAttendanceService::aggregate", [=] { TbmAttendanceService::aggregate(s, day); }},
            {"UserAdminService::listUsers", [] { UserAdminService::listUsers(); }},
            {"WorkPermitService::listLogs", [=] { WorkPermitService::listLogs(s); }},
            {"WorkPermitService::listLogs (every site)", [] { WorkPermitService::listLogs(); }},
            {"WorkPlanService::list", [=] { WorkPlanService::list(s); }},
            {"WorkPlanService::list (every site)", [] { WorkPlanService::list(); }},
        };
    }
};

// As the administrator, then as a site manager, whose every read carries the site rule's
// condition as well (and whose home memos are read only with a site); without statistics
// and then with those of large tables.
TEST_F(ListQueryPlans, EveryListIsFoundThroughAnIndex)
{
    QMap<QString, int> reads;
    sample.addManager(QStringLiteral("plan@site"), QStringLiteral("계획"), site.id);
    for (const bool large : {false, true}) {
        if (large) {
            storeStatistics(100000, 100);
            statistics = "100,000 rows over 100 sites";
        }
        sample.signInAdmin();
        expectIndexed(everyList(), reads, true);
        sample.backend.signIn(QStringLiteral("plan@site"));
        expectIndexed(everyList(), reads, false);
    }
    for (const ListRead& list : everyList())
        EXPECT_GT(reads.value(QString::fromLatin1(list.name)), 0) << list.name << " read nothing: is it still a list?";
}

// Lists of several sites (the administrator's scoped lists) name their sites in a list the
// planner looks up in the site's index one by one, once it knows the live mark alone selects
// nearly every row. Without statistics it walks the live rows in order, as it did for any
// site list before.
TEST_F(ListQueryPlans, SeveralSitesAreFoundThroughTheSiteIndexWithStatistics)
{
    const QStringList two{site.id, sample.addSite(QStringLiteral("둘째 현장")).id};
    storeStatistics(100000, 100);
    statistics = "100,000 rows over 100 sites";
    QMap<QString, int> reads;
    expectIndexed(
        {{"EducationLogService::list (two sites)", [=] { EducationLogService::list(two); }},
         {"EducationLogService::list (two sites, a month)", [=] { EducationLogService::list(two, QDate(2024, 6, 1)); }},
         {"SafetyHealthCostService::list (two sites)", [=] { SafetyHealthCostService::list(two); }},
         {"EnvironmentalCostService::list (two sites)", [=] { EnvironmentalCostService::list(two); }},
         {"WorkerProfileService::list (two sites)", [=] { WorkerProfileService::list(two); }}},
        reads, true);
    EXPECT_EQ(reads.size(), 5);
}

// The check can fail: a list over a table without its index is named with its statement.
TEST_F(ListQueryPlans, AScanOfAGrowingTableIsNamed)
{
    QString error;
    for (const QByteArray& sql :
         {QByteArray("SELECT * FROM notices WHERE title = 'a'"),
          QByteArray("SELECT * FROM \"notices\" t0 WHERE t0.title = 'a' ORDER BY t0.created_at")})
        EXPECT_EQ(grownScans(plan(sql, error), sql).value(0).left(9), "notices: ") << sql.constData();
    // Sites' rows found through the live mark alone: a site list the planner cannot look up.
    const QByteArray liveOnly = "SELECT * FROM \"work_permit_logs\" t0 WHERE t0.\"site_id\" IN (SELECT value FROM "
                                "json_each('[\"a\",\"b\"]')) AND t0.deleted_at IS NULL ORDER BY t0.permit_date DESC";
    EXPECT_EQ(grownScans(plan(liveOnly, error), liveOnly).value(0).left(37), "work_permit_logs (every site's live r")
        << plan(liveOnly, error).join(" | ").toStdString();
    for (const QByteArray& sql :
         {QByteArray("SELECT * FROM \"notices\" t0 WHERE t0.id = 'a'"), QByteArray("SELECT * FROM _migrations")})
        EXPECT_TRUE(grownScans(plan(sql, error), sql).isEmpty()) << sql.constData();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

} // namespace
} // namespace veltaro
