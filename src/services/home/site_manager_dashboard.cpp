/*
 * Builds the site manager's home: last month's cost figures, the plans and permits running today,
 * and the memo board. The data comes from one site row with its boards embedded: boardsSelect()
 * names the columns, filterBoards() narrows and orders the embedded rows, and fromSiteRow() turns
 * the answer into display data. load() does all three for the signed-in profile, while a caller
 * that embeds the site in a larger query uses the pieces itself. The remaining functions parse
 * free-text work periods and format titles, amounts and month groups.
 */
#include "services/home/site_manager_dashboard.h"

#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/cost/cost_statement_services.h"
#include "services/home/home_memo_service.h"
#include "services/sites/site_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace veltaro::SiteManagerDashboard {

namespace {
// `block` is put directly before "load error", so a non-empty one has to bring its own trailing
// space, as "(c) " does.
void logBlockError(const char* block, const std::exception& error)
{
    qDebug().noquote() << QStringLiteral("[SiteManagerHome] %1load error: %2")
                              .arg(QLatin1String(block), QString::fromUtf8(error.what()));
}

// `amounts` picks the amount rows out of the statement, which lets both cost types share this
// code. A month without a statement gives default figures.
template <typename Statement, typename Amounts>
CostFigures figuresOf(const QList<Statement>& statements, const QString& key, Amounts amounts)
{
    const std::optional<Statement> statement = statementOfMonth(statements, key);
    if (!statement)
        return {};
    return costFigures(statement->appropriatedAmount, sumAmounts(amounts(*statement)));
}

// `read` converts one row. A table missing from the site object reads as an empty array and gives
// an empty list.
template <typename Record>
QList<Record> embeddedRecords(const QJsonObject& site, const QString& table, Record (*read)(const QJsonObject&))
{
    QList<Record> records;
    for (const QJsonValue& row : site.value(table).toArray())
        records.append(read(row.toObject()));
    return records;
}

// The four lists of the memo board out of the site's live memos, oldest first.
MemoBoardLists memoBoard(const QJsonArray& memos, const QDate& today, const QDate& tomorrow)
{
    // One memo can land in several lists: a starred daily memo dated today goes into important,
    // today and allDaily. An undated one matches neither day. Deleted memos are not checked for
    // here; filterBoards() has to keep them out.
    MemoBoardLists lists;
    for (const QJsonValue& value : memos) {
        const QJsonObject row = value.toObject();
        const HomeMemo memo = HomeMemo::fromMap(row);
        const QString category = row.value(QStringLiteral("category")).toString();
        const bool isDaily = category == HomeMemoService::dailyCategory;
        if (category == HomeMemoService::importantCategory || (isDaily && memo.isFavorite))
            lists.important.append(memo);
        if (!isDaily)
            continue;
        if (memo.memoDate == today)
            lists.today.append(memo);
        if (memo.memoDate == tomorrow)
            lists.tomorrow.append(memo);
        lists.allDaily.append(memo);
    }
    // Newest memo date first, undated last.
    std::stable_sort(lists.allDaily.begin(), lists.allDaily.end(), [](const HomeMemo& a, const HomeMemo& b) {
        // Two undated memos, or two of the same date, compare as equal, and the stable sort then
        // leaves them in the order they came in, oldest first.
        return a.memoDate && (!b.memoDate || *a.memoDate > *b.memoDate);
    });
    return lists;
}
} // namespace

// Each "table(*)" embeds the rows of that table that belong to the site under the table's name,
// which is the key embeddedRecords() later looks up.
QString boardsSelect()
{
    return SiteService::columns()
           + QStringLiteral(",%1(*),%2(*),%3(*),%4(*),home_memos(*)")
                 .arg(SafetyHealthCostService::table, EnvironmentalCostService::table, WorkPlanService::table,
                      WorkPermitLog::table);
}

void filterBoards(PostgrestQuery& query, const QString& path, const QDate& today)
{
    // The path says where the site sits in the query. An empty one means the site is the top row,
    // giving "home_memos.is_deleted"; with "sites" it becomes "sites.home_memos.is_deleted".
    const auto at = [&path](const QString& table) { return path.isEmpty() ? table : path + QLatin1Char('.') + table; };
    const QString key = previousMonthKey(today);
    // These conditions narrow the embedded rows and not the site itself, so a site with no
    // matching statement still comes back, with an empty list. fromSiteRow() works out the same
    // month key again to pick the statement.
    for (const QString& table : {SafetyHealthCostService::table, EnvironmentalCostService::table}) {
        query.isNull(at(table) + QStringLiteral(".deleted_at"))
            .eq(at(table) + QStringLiteral(".year_month"), key)
            .order(QStringLiteral("created_at"), false, NullsOrder::Last, at(table));
    }
    // Plans and permits are not limited by date here, because their work period is free text that
    // periodContainsToday() has to parse after the read.
    query.isNull(at(WorkPlanService::table) + QStringLiteral(".deleted_at"))
        .order(QStringLiteral("write_date"), false, NullsOrder::Last, at(WorkPlanService::table));
    query.isNull(at(WorkPermitLog::table) + QStringLiteral(".deleted_at"))
        .order(QStringLiteral("permit_date"), false, NullsOrder::Last, at(WorkPermitLog::table));
    query.eq(at(QStringLiteral("home_memos")) + QStringLiteral(".is_deleted"), false)
        .order(QStringLiteral("created_at"), true, NullsOrder::Default, at(QStringLiteral("home_memos")));
}

SiteManagerDashboardData fromSiteRow(const QJsonObject& site, const QDate& memoToday, const QDate& memoTomorrow)
{
    SiteManagerDashboardData data;
    // A deleted site is not shown as the site worked on; its boards still are.
    if (site.value(QStringLiteral("deleted_at")).isNull())
        data.site = std::make_shared<const Site>(Site::fromJson(site));
    // Costs, plans and permits follow the clock's day; only the memo board uses the two dates
    // passed in.
    const QDate today = Clock::instance().today();
    const QString key = previousMonthKey(today);
    data.safetyHealth = figuresOf(embeddedRecords(site, SafetyHealthCostService::table, &SafetyHealthCost::fromJson),
                                  key, [](const SafetyHealthCost& s) { return s.categoryAmounts; });
    data.environmental = figuresOf(embeddedRecords(site, EnvironmentalCostService::table, &EnvironmentalCost::fromJson),
                                   key, [](const EnvironmentalCost& s) { return s.leafAmounts; });
    for (const WorkPlanLog& plan : embeddedRecords(site, WorkPlanService::table, &WorkPlanLog::fromMap))
        if (periodContainsToday(plan.workPeriod, today))
            data.plans.append(plan);
    for (const WorkPermitLog& permit : embeddedRecords(site, WorkPermitLog::table, &WorkPermitLog::fromMap))
        if (periodContainsToday(permit.workPeriod, today))
            data.permits.append(permit);
    data.memos = memoBoard(site.value(QStringLiteral("home_memos")).toArray(), memoToday, memoTomorrow);
    return data;
}

SiteManagerDashboardData load(const QDate& memoToday, const QDate& memoTomorrow)
{
    try {
        const std::optional<Profile> profile = AuthService::currentProfile();
        const QString siteId = profile ? profile->siteId.value_or(QString()) : QString();
        if (siteId.isEmpty())
            return {};
        PostgrestQuery query = Backend::client().from(QStringLiteral("sites"));
        query.select(boardsSelect()).eq(QStringLiteral("id"), siteId);
        // The path is empty because the site is the top row of this query.
        filterBoards(query, {}, Clock::instance().today());
        if (const std::optional<QJsonObject> site = query.maybeSingle())
            return fromSiteRow(*site, memoToday, memoTomorrow);
    } catch (const std::exception& error) {
        logBlockError("", error);
    }
    return {};
}

// Reads the memo board alone, with four queries instead of the whole site row. The service already
// turns a failed read into an empty list, so normally one failure blanks one list; an exception
// that does get here clears all four.
MemoBoardLists loadMemos(const QDate& today, const QDate& tomorrow)
{
    MemoBoardLists lists;
    try {
        lists.important = HomeMemoService::listImportant();
        lists.today = HomeMemoService::listDailyByDate(today);
        lists.tomorrow = HomeMemoService::listDailyByDate(tomorrow);
        lists.allDaily = HomeMemoService::listAllDaily();
    } catch (const std::exception& error) {
        logBlockError("(c) ", error);
        lists = {};
    }
    return lists;
}

QString previousMonthKey(const QDate& today)
{
    // Goes back from the first of the month, so the length of the month before plays no part:
    // 2024-03-31 gives "2024-02" and 2024-01-15 gives "2023-12".
    const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
    return previous.toString(QStringLiteral("yyyy-MM"));
}

double sumAmounts(const QList<QList<double>>& rows)
{
    double sum = 0;
    for (const QList<double>& row : rows) {
        // In a row of three or more values only the third counts; a shorter row adds its first
        // two, with 0 for a missing one. {100, 50, 150} and {100, 50} both add 150, and {100} adds
        // 100.
        if (row.size() >= 3)
            sum += row[2];
        else
            sum += row.value(0, 0) + row.value(1, 0);
    }
    return sum;
}

CostFigures costFigures(std::optional<double> appropriated, double used)
{
    const double base = appropriated.value_or(0);
    // 250 used of 1000 gives 250, 750 left and a rate of 0.25. Without a positive appropriation
    // the rate stays 0 instead of dividing by zero, and what is left turns negative once anything
    // is used.
    return {used, base - used, base > 0 ? used / base : 0};
}

// Reads a date from the runs of digits in `text`, whatever stands between them; `base` supplies
// the parts the text leaves out. "2024-03-05 08:00" gives year 2024 and the small numbers 3, 5, 8
// and 0, of which the first two are month and day. With base 2024-03-05, "4/2" becomes 2024-04-02;
// without a base it has no year and gives none.
std::optional<QDate> parseWorkDate(const QString& text, const std::optional<QDate>& base)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    std::optional<int> year;
    QList<int> small;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        bool ok = false;
        const int value = it.next().captured().toInt(&ok);
        const bool large = !ok || value >= 1000; // a run too long for an int counts as a year
        // The first large run is the year and later ones are ignored. The -1 for an overlong run
        // keeps the base's year from stepping in, and the range check below then rejects the text.
        if (large && !year)
            year = ok ? value : -1;
        else if (!large)
            small.append(value);
    }
    std::optional<int> month;
    std::optional<int> day;
    if (small.size() >= 2) {
        month = small[0];
        day = small[1];
    } else if (small.size() == 1) {
        (base ? day : month) = small[0];
    }
    if (!year && base)
        year = base->year();
    if (!month && base)
        month = base->month();
    if (!day)
        day = base ? base->day() : 1;
    if (!year || *year < 0 || !month || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    // Counting days from the first lets a day past the month's end roll over instead of giving an
    // invalid date: 2024-02-30 becomes 2024-03-01.
    return QDate(*year, *month, 1).addDays(*day - 1);
}

bool periodContainsToday(const std::optional<QString>& period, const QDate& today)
{
    if (!period || period->trimmed().isEmpty())
        return false;
    // A plain hyphen separates only with white space on both sides, so the hyphens inside
    // "2024-03-05" do not split it. Tildes and long dashes need no spaces.
    static const QRegularExpression separator(
        QStringLiteral("\\s*[~∼〜–—]\\s*|\\s+-\\s+|\\s*부터\\s*|\\s*에서\\s*|\\s*까지\\s*"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = period->split(separator);
    // "2024-03-05부터 10일까지" splits into "2024-03-05", "10일" and an empty piece, and covers 5 to 10
    // March. With nothing after the separator, as in "2024-03-05 ~", the text counts as a single
    // day below.
    if (pieces.size() >= 2 && !pieces[1].trimmed().isEmpty()) {
        const std::optional<QDate> start = parseWorkDate(pieces[0]);
        if (!start)
            return false;
        // The start is the base for the end, so the end may be shortened; an end that cannot be
        // read falls back to the start, leaving a one-day period.
        const QDate end = parseWorkDate(pieces[1], start).value_or(*start);
        const QDate lo = std::min(*start, end);
        const QDate hi = std::max(*start, end);
        return today >= lo && today <= hi;
    }
    const std::optional<QDate> single = parseWorkDate(*period);
    return single && *single == today;
}

// Text made only of white space counts as empty, but the value found is returned untrimmed.
std::optional<QString> firstNonEmpty(const QList<std::optional<QString>>& values)
{
    for (const std::optional<QString>& value : values)
        if (value && !value->trimmed().isEmpty())
            return value;
    return std::nullopt;
}

QString planTitle(const WorkPlanLog& plan)
{
    return firstNonEmpty({plan.workName, plan.typeLabel, plan.planType}).value_or(QStringLiteral("작업계획서"));
}

QString permitTitle(const WorkPermitLog& permit)
{
    // The name wins over the work types, which are joined into one title when it is missing or
    // blank.
    if (permit.workName && !permit.workName->trimmed().isEmpty())
        return *permit.workName;
    if (!permit.workTypes.isEmpty())
        return permit.workTypes.join(QStringLiteral(", "));
    return QStringLiteral("작업허가서");
}

QString mmddKo(const QDate& date)
{
    return QStringLiteral("%1(%2)").arg(date.toString(QStringLiteral("MM-dd")), koreanWeekdayLetter(date));
}

QString money(double value)
{
    const qint64 whole = static_cast<qint64>(std::round(value));
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Commas go in from the right, so the positions still to come do not shift, and stopping at 0
    // avoids a leading comma: 123456 becomes "123,456". The sign is added last, since counting it
    // as a digit would turn -123 into "-,123".
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return whole < 0 ? QStringLiteral("-") + digits : digits;
}

QString percentText(double rate)
{
    // Rounded to a whole percent without an upper limit: 0.256 gives "26%" and 1.5 gives "150%".
    return QString::number(static_cast<qint64>(std::round(rate * 100))) + QLatin1Char('%');
}

QList<QPair<QString, QList<HomeMemo>>> groupByMonth(const QList<HomeMemo>& allDaily)
{
    // The map sorts its "yyyy-MM" keys as text, which is also their order in time. Undated memos
    // are left out, and within a month the memos keep the order of the input.
    QMap<QString, QList<HomeMemo>> groups;
    for (const HomeMemo& memo : allDaily)
        if (memo.memoDate)
            groups[memo.memoDate->toString(QStringLiteral("yyyy-MM"))].append(memo);
    QList<QPair<QString, QList<HomeMemo>>> out;
    // Walks the map backwards for the newest month first. The iterator starts past the last entry,
    // so it steps back before reading; an empty map never enters the loop.
    for (auto it = groups.cend(); it != groups.cbegin();) {
        --it;
        out.append({it.key(), it.value()});
    }
    return out;
}

} // namespace veltaro::SiteManagerDashboard
