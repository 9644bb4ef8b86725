#pragma once

#include "models/archive/doc_file.h"
#include "models/archive/document_archive_row.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace veltaro {

struct Site;

// One node of the archive tree: a site (level 0), a document type or "기타" (1), a month (2).
// Ids are stable across reloads, so selection, expansion and ticks survive one.
struct DocNode {
    QString id;
    QString label;
    int level = 0;
    QList<DocNode> children;
    QList<DocumentArchiveRow> rows; // every archive row under the node
};

// Months that hold manual files: site id -> type name -> month keys ("2025-03").
using ManualMonths = QHash<QString, QHash<QString, QSet<QString>>>;

// One entry of a day group: an archive row or a user's dated file.
struct DayEntry {
    std::optional<DocumentArchiveRow> row;
    std::optional<DocFile> file;

    QString name() const;
};

// The archive screen's model, free of widgets: tree, names, search, day groups and the
// export's paths.
namespace DocArchiveTree {

// "2025-03": the year without leading zeros and the two-digit month.
QString ym(const QDate& date);
// The first day of a month key; a year that is not a number is this year, a month that is
// missing or not a number is January.
QDate ymToDate(const QString& monthKey);
// "25년 03월"
QString monthLabel(const QDate& date);

QString siteId(const QString& siteNodeId);
QString typeNodeId(const QString& siteId, const QString& docType);
QString monthNodeId(const QString& siteId, const QString& docType, const QString& monthKey);
QString etcNodeId(const QString& siteId);
bool isEtcNode(const QString& nodeId);
// The site id of a "기타" node id, or of any node id.
QString siteOfNode(const QString& nodeId);
// For a type or month node id: (type name, month key or ""); nothing for other ids.
std::optional<QPair<QString, QString>> typeAndMonthOf(const QString& nodeId);

// Sites in the given order, each with the 15 types (months newest first) and "기타".
QList<DocNode> build(const QList<Site>& sites, const QList<DocumentArchiveRow>& rows,
                     const ManualMonths& manualMonths = {});
const DocNode* find(const QList<DocNode>& nodes, const QString& id);
// The answer points into `nodes`, so they must outlive it.
const DocNode* find(QList<DocNode>&& nodes, const QString& id) = delete;
// The labels from the root down to the node with that id; empty when there is none.
QStringList labelPath(const QList<DocNode>& nodes, const QString& id);
// The node's id, then its descendants' ids, depth first.
QStringList descKeys(const DocNode& node);
QStringList allKeys(const QList<DocNode>& roots);

// The trimmed title, or the type when it is blank, with ".pdf"; characters a file name
// cannot hold become "_".
QString fileName(const DocumentArchiveRow& row);
// The month node id a row falls under.
QString monthKeyOf(const DocumentArchiveRow& row);
// Every row whose name, type, title and site name hold the query (case-insensitive),
// newest work date first.
QList<DocumentArchiveRow> search(const QList<DocumentArchiveRow>& rows, const QString& query);
// Newest work date first; ties keep their order.
QList<DocumentArchiveRow> newestFirst(QList<DocumentArchiveRow> rows);

// "2025-03-05"
QString dayKey(const QDate& date);
// "03월 05일" from a day key.
QString dayLabel(const QString& dayKey);
// Rows grouped by day, newest day first; inside a day by file name, case-insensitive.
QList<QPair<QString, QList<DocumentArchiveRow>>> groupByDay(const QList<DocumentArchiveRow>& rows);

// Rows and dated files together by day, newest day first; inside a day by name,
// case-insensitive. Files without a day are left out.
QList<QPair<QString, QList<DayEntry>>> groupEntries(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files);

// The URL with "v=<epoch ms>" so that no cached copy is served.
QString bust(const QString& url);

// The months of files that have a site and a day.
ManualMonths manualMonths(const QList<DocFile>& files);
// For a type or month node id: (site id, type name); nothing for other ids.
std::optional<QPair<QString, QString>> typeParts(const QString& nodeId);
// The files whose day lies in the month key; all of them for an empty key.
QList<DocFile> inMonth(const QList<DocFile>& files, const QString& monthKey);
// The day an upload under the node starts on: the first of a month node's month, or
// today for the current month and for any other node.
QDate uploadDefaultDate(const QString& nodeId);
// The file name of a dropped path, cut at either separator.
QString droppedName(const QString& path);

} // namespace DocArchiveTree

// The export of ticked months into a folder tree: site, type, month, file.
namespace ArchiveExport {

enum class Choice { skip, overwrite, rename };
struct Answer {
    Choice choice = Choice::skip;
    bool applyToAll = false;
};

struct Counts {
    int copied = 0;
    int skipped = 0;
    int overwritten = 0;
    int failed = 0;
    bool operator==(const Counts&) const = default;
};

// The rows of the ticked months that have a stored PDF, in their order.
QList<DocumentArchiveRow> targets(const QList<DocumentArchiveRow>& rows, const QSet<QString>& ticked);
// The folder for a row under `destination`. Each part is cleaned like a file name and can
// never be "", "." or "..", so stored names cannot point outside the destination.
QString folderFor(const QString& destination, const DocumentArchiveRow& row);
// "a.pdf" -> "a (1).pdf", "a (2).pdf", ...: the first that does not exist yet.
QString uniquePath(const QString& folder, const QString& fileName);
// "내보내기 완료 · 복사 2건 · 건너뜀 0건 · 덮어씀 0건 · 실패 1건\n저장 위치: <folder>"
QString summary(const Counts& counts, const QString& destination);

struct Run {
    // The PDF's bytes, or nothing when it could not be fetched.
    std::function<std::optional<QByteArray>(const QString& url)> fetch;
    // Asks about one duplicate; nothing when dismissed (skip). `stop` set ends the run.
    std::function<std::optional<Answer>(const QString& fileName, bool& stop)> askDuplicate;
    // After each target, with the number done.
    std::function<void(int done)> onStep;
};

// Copies the targets one by one. Answers nothing when the run was stopped at a duplicate.
std::optional<Counts> exportRows(const QList<DocumentArchiveRow>& targets, const QString& destination, const Run& run);

} // namespace ArchiveExport

} // namespace veltaro
