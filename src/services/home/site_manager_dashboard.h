#pragma once

#include "models/cost/cost_statement.h"
#include "models/home/home_memo.h"
#include "models/workplan/work_permit.h"
#include "models/workplan/work_plan.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace veltaro {

class PostgrestQuery;
struct Site;

// Last month's usage of one cost ledger.
struct CostFigures {
    double used = 0;
    double remaining = 0;
    double rate = 0; // a fraction: 0.25 is 25 %
};

// The four memo lists of the memo board.
struct MemoBoardLists {
    QList<HomeMemo> important;
    QList<HomeMemo> today;
    QList<HomeMemo> tomorrow;
    QList<HomeMemo> allDaily;
};

// Everything the site manager's home shows, read in one pass.
struct SiteManagerDashboardData {
    std::shared_ptr<const Site> site; // null when no site is scoped
    CostFigures safetyHealth;
    CostFigures environmental;
    QList<WorkPlanLog> plans;
    QList<WorkPermitLog> permits;
    MemoBoardLists memos;
};

// The reads and calculations behind the site manager's home, free of widgets.
namespace SiteManagerDashboard {

// Reads the profile's site with last month's cost statements, its plans and permits and its
// memos embedded: one request. A failure gives zeros and empty lists and logs one line.
SiteManagerDashboardData load(const QDate& memoToday, const QDate& memoTomorrow);

// The boards of a site embedded in a read of it, so the home is one request (HomeStart reads
// them with the profile, through its site): the columns to select on `sites`, the embedded
// filters and orders under `path` ("" on a read of sites, "sites" through a profile), and the
// data made of the site row answered.
QString boardsSelect();
void filterBoards(PostgrestQuery& query, const QString& path, const QDate& today);
SiteManagerDashboardData fromSiteRow(const QJsonObject& site, const QDate& memoToday, const QDate& memoTomorrow);
// The memo lists only, in the board's order.
MemoBoardLists loadMemos(const QDate& today, const QDate& tomorrow);

// "yyyy-MM" of the month before `today` (January reads December of the year before).
QString previousMonthKey(const QDate& today);
// The statement the cost card shows for a month: of that month's statements the "총괄분"
// round, else the first (the lists come newest first within a month).
template <typename Statement>
std::optional<Statement> statementOfMonth(const QList<Statement>& statements, const QString& key);
// Cumulative amount of a ledger's amount rows: a row of three values gives its third, a
// shorter row its first plus its second.
double sumAmounts(const QList<QList<double>>& rows);
CostFigures costFigures(std::optional<double> appropriated, double used);

// One date read from free text; `base` fills a missing year or month (and reads a single
// small number as a day).
std::optional<QDate> parseWorkDate(const QString& text, const std::optional<QDate>& base = std::nullopt);
// Whether a free-text work period ("2025-03-01 ~ 2025-03-31", "3월 1일부터 3월 31일까지")
// contains `today`, both ends included.
bool periodContainsToday(const std::optional<QString>& period, const QDate& today);

std::optional<QString> firstNonEmpty(const QList<std::optional<QString>>& values);
QString planTitle(const WorkPlanLog& plan);
QString permitTitle(const WorkPermitLog& permit);
// "03-05(목)"
QString mmddKo(const QDate& date);
// Whole won, grouped by ",": 1234.5 -> "1,235", -900 -> "-900".
QString money(double value);
// "125%" (not clamped)
QString percentText(double rate);

// Dated memos grouped by "yyyy-MM", newest month first, each group in list order.
QList<QPair<QString, QList<HomeMemo>>> groupByMonth(const QList<HomeMemo>& allDaily);

} // namespace SiteManagerDashboard

template <typename Statement>
std::optional<Statement> SiteManagerDashboard::statementOfMonth(const QList<Statement>& statements, const QString& key)
{
    std::optional<Statement> first;
    for (const Statement& statement : statements) {
        if (statement.yearMonth != key)
            continue;
        if (statement.round == costRounds().first())
            return statement;
        if (!first)
            first = statement;
    }
    return first;
}

} // namespace veltaro
