// Every document list a service reads, for one site's 100 records, in tables of 1,000,
// 10,000 and 100,000 rows (the rest spread over 99 other sites, all live): the list must
// stay flat, the largest at most twice the smallest (CPU time). The rows are written
// straight into SQLite, each table's required columns filled, before the project is opened
// through the program's own backend; the lists are the services' own calls.
// Run: build/benchmarks/embedded/veltaro_service_list_benchmark
//      (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true on a busy machine)
#include "headless_process.h"
#include "models/risk/risk_assessment.h"
#include "platform/embedded/embedded_project.h"
#include "ratio_reporter.h"
#include "services/cost/cost_statement_services.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"
#include "signed_in_project.h"
#include "support/site_ref.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace veltaro;

namespace {

// The first 100 rows of a filled table go to the shown site, and main expects each list to return
// exactly this many. No entry in kSizes may be smaller, or the count check would fail.
constexpr int kShown = 100;
// One shown site and 99 others. At 1,000 rows the others share 900 rows, about 9 each; at 100,000
// they share 99,900, about 1,009 each.
constexpr int kSites = 100;
// Ascending order matters: main takes the first entry as the base of each ratio and the last,
// kSizes[2], as the size held to the goal.
const int kSizes[] = {1000, 10000, 100000};

// The call returns only the row count, so services with different record types fit one signature
// while the whole list is still fetched.
struct ListCall {
    const char* name;
    const char* table;
    std::function<qsizetype(const QString& site)> read;
};

// The vector is static because the registered benchmarks keep references to its elements and run
// after main's loop has ended.
const std::vector<ListCall>& lists()
{
    static const std::vector<ListCall> all{
        {"WorkPlan", "work_plan_logs", [](const QString& s) { return WorkPlanService::list(s).size(); }},
        {"WorkPermit", "work_permit_logs", [](const QString& s) { return WorkPermitService::listLogs(s).size(); }},
        {"EducationLog", "education_logs",
         [](const QString& s) { return EducationLogService::list(QStringList{s}).size(); }},
        {"SafetyHealthCost", "safety_health_costs",
         [](const QString& s) { return SafetyHealthCostService::list(QStringList{s}).size(); }},
        {"EnvironmentalCost", "environmental_costs",
         [](const QString& s) { return EnvironmentalCostService::list(QStringList{s}).size(); }},
        {"Tbm", "tbm_logs", [](const QString& s) { return TbmService::listLogs(s).size(); }},
        {"SafetyCouncil", "safety_council_logs",
         [](const QString& s) { return SafetyCouncilService::listLogs(s).size(); }},
        {"RaMeeting", "ra_meeting_logs", [](const QString& s) { return RaMeetingService::listLogs(s).size(); }},
        {"RaRegular", "ra_regular", [](const QString& s) { return RiskAssessmentService::listRegular(s).size(); }},
        {"RaSusi", "ra_susi", [](const QString& s) { return RiskAssessmentService::listSusi(s).size(); }},
        {"PhotoSheet", "photo_sheets", [](const QString& s) { return PhotoSheetService::listSheets(s).size(); }},
        {"DailyCheck", "daily_check_logs", [](const QString& s) { return DailyCheckService::listLogs(s).size(); }},
        {"HeatIndex", "heat_index_logs", [](const QString& s) { return HeatIndexService::listLogs(s).size(); }},
        {"SafetyWorkLog", "safety_work_logs", [](const QString& s) { return SafetyWorkLogService::getAll(s).size(); }},
        {"Ppe", "ppe_logs", [](const QString& s) { return PpeLogService::listLogs(s).size(); }},
        {"WorkerProfile", "worker_profiles",
         [](const QString& s) { return WorkerProfileService::list(QStringList{s}).size(); }},
    };
    return all;
}

void exec(sqlite3* db, const QByteArray& sql)
{
    // SQLite allocates the message only on failure. Exiting at once leaves an open transaction
    // uncommitted, so no benchmark runs on half-filled tables.
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", error, sql.constData());
        sqlite3_free(error);
        std::exit(2);
    }
}

// A value for column `name` of row `i` (an SQL expression over i), or empty to leave it to
// its default.
QByteArray valueFor(const QByteArray& name, const QByteArray& type, bool required, bool key)
{
    // The row number in hex makes the id unique and repeatable: row 255 gets
    // 000000ff-0000-4000-8000-0000000000ff.
    if (key || name == "id")
        return "printf('%08x-0000-4000-8000-%012x', i, i)";
    // This must precede the "_at" rule below, which would otherwise give the column a timestamp.
    if (name == "deleted_at")
        return "NULL";
    // The months repeat every 36 rows: rows 0 and 36 both get 2025-03, row 1 gets 2025-02.
    if (name == "year_month")
        return "strftime('%Y-%m', '2025-03-01', '-' || (i % 36) || ' months')";
    // One minute apart, so no two rows tie: row 1500 lies 25 hours back, at
    // 2025-02-27T23:00:00.000Z.
    if (name.endsWith("_at"))
        return "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', '-' || i || ' minutes')";
    // A day of its own for every row: some tables hold one record per site and day.
    if (name.endsWith("date"))
        return "date('2025-03-01', '-' || i || ' days')";
    // Optional columns end here; the name rules above have already filled keys, dates and
    // timestamps whether required or not.
    if (!required)
        return {};
    // The match is on parts of the declared type, in upper case, so "bigint" and "INTEGER" both
    // count as numbers. A type matching nothing below gets a short text.
    const QByteArray t = type.toUpper();
    if (t.contains("INT") || t.contains("REAL") || t.contains("NUM") || t.contains("BOOL"))
        return "0";
    if (t.contains("JSON"))
        return "'[]'";
    return "'x'";
}

// `rows` rows of `table`: the first kShown of `shown`, the rest over `others`.
void fill(sqlite3* db, const char* table, int rows, const QString& shown, const QStringList& others)
{
    // The two lists grow in step: the entry at one position names the column, the same position in
    // the other gives its expression.
    QByteArrayList columns, values;
    sqlite3_stmt* info = nullptr;
    // The columns come from the live schema, so a newly added required column gets a value without
    // a change here, provided its constraints accept the placeholder.
    sqlite3_prepare_v2(db,
                       QByteArray("SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info('")
                           .append(table)
                           .append("')")
                           .constData(),
                       -1, &info, nullptr);
    while (sqlite3_step(info) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        // Required means NOT NULL with no default, the case where leaving the column out would
        // make the insert fail.
        const bool required = sqlite3_column_int(info, 2) && !sqlite3_column_int(info, 3);
        QByteArray value;
        if (name == "site_id") {
            QByteArrayList quoted;
            for (const QString& other : others)
                quoted << "'" + other.toUtf8() + "'";
            // Rows past the shown ones pick a site from a JSON array by remainder: with 99 others,
            // row 100 takes index 1 and row 198 index 0. The single quotes become double quotes to
            // form JSON strings, so the ids must hold no quotes.
            value = "CASE WHEN i < " + QByteArray::number(kShown) + " THEN '" + shown.toUtf8()
                    + "' ELSE json_extract('[" + quoted.join(',').replace('\'', '"') + "]', '$[' || (i % "
                    + QByteArray::number(others.size()) + ") || ']') END";
        } else {
            // The pk field is 0 outside the primary key and the 1-based position inside it, so
            // each part of a composite key counts as a key.
            value = valueFor(name, type, required, sqlite3_column_int(info, 4));
        }
        if (value.isEmpty())
            continue;
        columns << "\"" + name + "\"";
        values << value;
    }
    sqlite3_finalize(info);
    // The recursive query counts i from 0 to rows - 1, and one statement inserts a row for each i,
    // which ties all of a row's values to the same number.
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + QByteArray::number(rows)
                 + ") INSERT INTO \"" + table + "\" (" + columns.join(", ") + ") SELECT " + values.join(", ")
                 + " FROM n");
}

// A project whose every listed table holds `rows` rows; the process's backend while used.
class Tables {
public:
    explicit Tables(int rows)
    {
        if (current_)
            current_->project_.reset();
        project_ = bench::signedInProject(data_.path());
        current_ = this;
        QStringList others;
        // The first site saved becomes the shown one and the rest go to `others`. Saving goes
        // through the service, so it needs the project opened above.
        for (int i = 0; i < kSites; ++i)
            (i ? others : shownSite_) << test::saveSite(QStringLiteral("현장 %1").arg(i + 1)).id;
        project_.reset();
        sqlite3* db = nullptr;
        const QByteArray file = QDir(data_.path()).filePath(EmbeddedProject::kDatabaseFile).toUtf8();
        sqlite3_open(file.constData(), &db);
        // One transaction covers the inserts into all listed tables, sparing a commit per table.
        exec(db, "BEGIN");
        for (const ListCall& list : lists())
            fill(db, list.table, rows, shownSite_.first(), others);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }

    // Makes this project the backend, signed in as the administrator.
    void use()
    {
        if (current_ == this)
            return;
        if (current_)
            current_->project_.reset();
        project_ = bench::reconnectSignedIn(data_.path());
        current_ = this;
    }

    QString site() const { return shownSite_.value(0); }

private:
    static inline Tables* current_ = nullptr;
    // Declared before project_, so it is destroyed after it and the directory outlasts this
    // object's hold on the project.
    QTemporaryDir data_;
    std::shared_ptr<EmbeddedProject> project_;
    // Holds a single id; it is a list so that the constructor can choose between it and `others`
    // in one expression.
    QStringList shownSite_;
};

Tables& tables(int rows)
{
    // Tables of a size are built on first request and kept for the later benchmarks, so a run
    // filtered to one size fills only that one.
    static std::map<int, std::unique_ptr<Tables>> made;
    std::unique_ptr<Tables>& t = made[rows];
    if (!t)
        t = std::make_unique<Tables>(rows);
    return *t;
}

// Registration and the ratio goals both build names here, for example "BM_ListTbm/1000", so a goal
// always refers to a registered benchmark.
std::string benchName(const ListCall& list, int rows)
{
    return std::string("BM_List") + list.name + "/" + std::to_string(rows);
}

} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QGuiApplication app(argc, argv);
    std::vector<bench::RatioGoal> goals;
    for (const ListCall& list : lists()) {
        for (const int rows : kSizes)
            benchmark::RegisterBenchmark(benchName(list, rows).c_str(), [&list, rows](benchmark::State& state) {
                // Filling the tables and choosing the project happen before the timed loop, so
                // their cost stays out of the result.
                Tables& t = tables(rows);
                t.use();
                // A list of the wrong length would make the timing meaningless. After
                // SkipWithError the loop below runs no iterations.
                if (list.read(t.site()) != kShown)
                    state.SkipWithError("unexpected row count");
                for (auto _ : state)
                    benchmark::DoNotOptimize(list.read(t.site()));
            })->Unit(benchmark::kMillisecond);
        // Only the largest and smallest sizes are compared; the 10,000-row run is reported without
        // a goal.
        goals.push_back({benchName(list, kSizes[2]), benchName(list, kSizes[0]), 2.0});
    }
    return bench::runWithRatios(argc, argv, std::move(goals));
}
