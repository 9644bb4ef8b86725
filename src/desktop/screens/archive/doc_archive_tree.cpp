/*
 * Turns sites, rows and dated files into the archive tree and reads site, type and month back from
 * node ids; a second part copies ticked documents into folders on disk. build() gives nodes ids
 * that spell out their place, so ticks and the active node still match after the tree is rebuilt.
 * Month and day keys are zero-padded, which lets a text sort stand for a date sort. For an export,
 * targets() picks the rows by those ids and exportRows() writes them in turn, asking its Run
 * callbacks for bytes and decisions.
 */
#include "desktop/screens/archive/doc_archive_tree.h"

#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "services/archive/document_archive_service.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace veltaro {

namespace {
// Ids are joined from these marks and cut apart at them: a month node reads like
// site:7/type:A/ym:2024-03, its type node ends before /ym:, and the "기타" node is site:7/__etc__.
// Building and parsing must change together.
const QString kSitePrefix = QStringLiteral("site:");
const QString kTypeMark = QStringLiteral("/type:");
const QString kMonthMark = QStringLiteral("/ym:");
const QString kEtcMark = QStringLiteral("/__etc__");

QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

void collectKeys(const DocNode& node, QStringList& keys)
{
    keys << node.id;
    for (const DocNode& child : node.children)
        collectKeys(child, keys);
}

// Depth-first search that adds a label on the way down and takes it off when its branch fails, so
// on success the labels run from the root to the node.
bool pathTo(const QList<DocNode>& nodes, const QString& id, QStringList& labels)
{
    for (const DocNode& node : nodes) {
        labels << node.label;
        if (node.id == id || pathTo(node.children, id, labels))
            return true;
        labels.removeLast();
    }
    return false;
}

// Makes a child for each month that has rows, dated files or both. A month known only from files
// gets a node without rows, so that its files can still be reached.
DocNode typeNode(const QString& siteId, const QString& type, const QList<DocumentArchiveRow>& siteRows,
                 const QSet<QString>& manualKeys)
{
    DocNode node{DocArchiveTree::typeNodeId(siteId, type), type, 1, {}, {}};
    QHash<QString, QList<DocumentArchiveRow>> byMonth;
    for (const DocumentArchiveRow& row : siteRows) {
        if (row.docType != type)
            continue;
        node.rows << row;
        byMonth[DocArchiveTree::ym(row.workDate.date())] << row;
    }
    QSet<QString> keys = manualKeys;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
        keys.insert(it.key());
    QStringList sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const QString& key : sorted) {
        const QList<DocumentArchiveRow> rows = byMonth.value(key);
        const QDate labelDate = rows.isEmpty() ? DocArchiveTree::ymToDate(key) : rows.first().workDate.date();
        node.children << DocNode{
            DocArchiveTree::monthNodeId(siteId, type, key), DocArchiveTree::monthLabel(labelDate), 2, {}, rows};
    }
    return node;
}

// Whether `path` lies inside `folder` once both are made absolute and clean.
bool isInside(const QString& folder, const QString& path)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps out a neighbour with the same beginning: /output/a.pdf is not inside
    // /out. cleanPath() has already resolved "..", so /out/../a.pdf is tested as /a.pdf.
    return target.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}
} // namespace

QString DayEntry::name() const { return row ? DocArchiveTree::fileName(*row) : file ? file->name : QString(); }

namespace DocArchiveTree {

QString ym(const QDate& date) { return QString::number(date.year()) + QLatin1Char('-') + two(date.month()); }

// Gives the first day of the month. A part that cannot be read is replaced: 2024-13 becomes 1
// January 2024, and a key without a readable year takes the current one.
QDate ymToDate(const QString& monthKey)
{
    const QStringList pieces = monthKey.split(QLatin1Char('-'));
    bool yearOk = false;
    bool monthOk = false;
    int year = pieces.value(0).toInt(&yearOk);
    int month = pieces.size() > 1 ? pieces.at(1).toInt(&monthOk) : 0;
    if (!yearOk)
        year = Clock::instance().today().year();
    if (!monthOk || month < 1 || month > 12)
        month = 1;
    return QDate(year, month, 1);
}

QString monthLabel(const QDate& date)
{
    return two(date.year() % 100) + QStringLiteral("년 ") + two(date.month()) + QStringLiteral("월");
}

QString typeNodeId(const QString& siteId, const QString& docType) { return kSitePrefix + siteId + kTypeMark + docType; }

QString monthNodeId(const QString& siteId, const QString& docType, const QString& monthKey)
{
    return typeNodeId(siteId, docType) + kMonthMark + monthKey;
}

QString etcNodeId(const QString& siteId) { return kSitePrefix + siteId + kEtcMark; }

bool isEtcNode(const QString& nodeId) { return nodeId.endsWith(kEtcMark); }

// Drops the prefix by length without checking it, so the id must come from this tree. Cutting at
// the type mark also removes a month, which stands after it: site:7/type:A/ym:2024-03 gives 7.
QString siteOfNode(const QString& nodeId)
{
    QString rest = nodeId.mid(kSitePrefix.size());
    for (const QString& mark : {kTypeMark, kEtcMark}) {
        const qsizetype at = rest.indexOf(mark);
        if (at >= 0)
            rest.truncate(at);
    }
    return rest;
}

// Gives nothing for an id without a type mark, such as a site, "기타" or empty id, the type with an
// empty month for a type node, and both for a month node.
std::optional<QPair<QString, QString>> typeAndMonthOf(const QString& nodeId)
{
    const qsizetype at = nodeId.indexOf(kTypeMark);
    if (at < 0)
        return std::nullopt;
    const QString rest = nodeId.mid(at + kTypeMark.size());
    const qsizetype month = rest.indexOf(kMonthMark);
    if (month < 0)
        return QPair<QString, QString>{rest, QString()};
    return QPair<QString, QString>{rest.left(month), rest.mid(month + kMonthMark.size())};
}

// Makes roots in the order of `sites`; rows of a site not in that list get no node. Each of the
// docTypes() gets a node even without documents, and "기타" comes last.
QList<DocNode> build(const QList<Site>& sites, const QList<DocumentArchiveRow>& rows, const ManualMonths& manualMonths)
{
    QHash<QString, QList<DocumentArchiveRow>> bySite;
    for (const DocumentArchiveRow& row : rows)
        bySite[row.siteId] << row;
    QList<DocNode> roots;
    for (const Site& site : sites) {
        const QList<DocumentArchiveRow> siteRows = bySite.value(site.id);
        DocNode node{kSitePrefix + site.id, site.name, 0, {}, siteRows};
        for (const QString& type : DocumentArchiveService::docTypes())
            node.children << typeNode(site.id, type, siteRows, manualMonths.value(site.id).value(type));
        node.children << DocNode{etcNodeId(site.id), QStringLiteral("기타"), 1, {}, {}};
        roots << node;
    }
    return roots;
}

// The pointer leads into `nodes` itself and is valid only until that list is changed or replaced,
// as a reload does.
const DocNode* find(const QList<DocNode>& nodes, const QString& id)
{
    for (const DocNode& node : nodes) {
        if (node.id == id)
            return &node;
        if (const DocNode* found = find(node.children, id))
            return found;
    }
    return nullptr;
}

QStringList labelPath(const QList<DocNode>& nodes, const QString& id)
{
    QStringList labels;
    return pathTo(nodes, id, labels) ? labels : QStringList();
}

QStringList descKeys(const DocNode& node)
{
    QStringList keys;
    collectKeys(node, keys);
    return keys;
}

QStringList allKeys(const QList<DocNode>& roots)
{
    QStringList keys;
    for (const DocNode& root : roots)
        collectKeys(root, keys);
    return keys;
}

QString fileName(const DocumentArchiveRow& row)
{
    const QString title = row.title.trimmed();
    // A blank title falls back to the document type. The extension is added before cleaning, so
    // the whole name goes through cleanFileName().
    return cleanFileName((title.isEmpty() ? row.docType : title) + QStringLiteral(".pdf"));
}

// Must give the same id as typeNode() gives the month, since the export looks it up among the
// ticks.
QString monthKeyOf(const DocumentArchiveRow& row)
{
    return monthNodeId(row.siteId, row.docType, ym(row.workDate.date()));
}

QList<DocumentArchiveRow> newestFirst(QList<DocumentArchiveRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DocumentArchiveRow& a, const DocumentArchiveRow& b) { return a.workDate > b.workDate; });
    return rows;
}

QList<DocumentArchiveRow> search(const QList<DocumentArchiveRow>& rows, const QString& query)
{
    // A blank query would match every row, as any text contains the empty string; the state asks
    // only while searching() holds.
    const QString needle = query.trimmed().toLower();
    QList<DocumentArchiveRow> found;
    for (const DocumentArchiveRow& row : rows) {
        const QString hay = fileName(row) + QLatin1Char(' ') + row.docType + QLatin1Char(' ') + row.title
                            + QLatin1Char(' ') + row.siteName;
        if (hay.toLower().contains(needle))
            found << row;
    }
    return newestFirst(found);
}

QString dayKey(const QDate& date) { return ym(date) + QLatin1Char('-') + two(date.day()); }

QString dayLabel(const QString& key)
{
    const QStringList pieces = key.split(QLatin1Char('-'));
    return pieces.value(1) + QStringLiteral("월 ") + pieces.value(2) + QStringLiteral("일");
}

QList<QPair<QString, QList<DocumentArchiveRow>>> groupByDay(const QList<DocumentArchiveRow>& rows)
{
    QHash<QString, QList<DocumentArchiveRow>> byDay;
    for (const DocumentArchiveRow& row : rows)
        byDay[dayKey(row.workDate.date())] << row;
    // The hash has no order of its own, so the days are sorted here, newest first.
    QStringList keys = byDay.keys();
    std::sort(keys.begin(), keys.end(), std::greater<>());
    QList<QPair<QString, QList<DocumentArchiveRow>>> groups;
    for (const QString& key : keys) {
        QList<DocumentArchiveRow> day = byDay.value(key);
        std::stable_sort(day.begin(), day.end(), [](const DocumentArchiveRow& a, const DocumentArchiveRow& b) {
            return fileName(a).toLower() < fileName(b).toLower();
        });
        groups.append({key, day});
    }
    return groups;
}

QList<QPair<QString, QList<DayEntry>>> groupEntries(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files)
{
    QHash<QString, QList<DayEntry>> byDay;
    for (const DocumentArchiveRow& row : rows)
        byDay[dayKey(row.workDate.date())] << DayEntry{row, std::nullopt};
    // A file without a date belongs to no day and is left out.
    for (const DocFile& file : files)
        if (file.docDate)
            byDay[dayKey(*file.docDate)] << DayEntry{std::nullopt, file};
    QStringList keys = byDay.keys();
    std::sort(keys.begin(), keys.end(), std::greater<>());
    QList<QPair<QString, QList<DayEntry>>> groups;
    for (const QString& key : keys) {
        QList<DayEntry> day = byDay.value(key);
        std::stable_sort(day.begin(), day.end(),
                         [](const DayEntry& a, const DayEntry& b) { return a.name().toLower() < b.name().toLower(); });
        groups.append({key, day});
    }
    return groups;
}

ManualMonths manualMonths(const QList<DocFile>& files)
{
    ManualMonths months;
    for (const DocFile& file : files)
        if (file.siteId && file.docDate)
            months[*file.siteId][file.docType].insert(ym(*file.docDate));
    return months;
}

std::optional<QPair<QString, QString>> typeParts(const QString& nodeId)
{
    const std::optional<QPair<QString, QString>> typeAndMonth = typeAndMonthOf(nodeId);
    if (!typeAndMonth)
        return std::nullopt;
    return QPair<QString, QString>{siteOfNode(nodeId), typeAndMonth->first};
}

QList<DocFile> inMonth(const QList<DocFile>& files, const QString& monthKey)
{
    // The empty month of a type node means no filter, so undated files pass here too.
    if (monthKey.isEmpty())
        return files;
    QList<DocFile> kept;
    for (const DocFile& file : files)
        if (file.docDate && ym(*file.docDate) == monthKey)
            kept << file;
    return kept;
}

QDate uploadDefaultDate(const QString& nodeId)
{
    const QDate today = Clock::instance().today();
    const std::optional<QPair<QString, QString>> typeAndMonth = typeAndMonthOf(nodeId);
    if (!typeAndMonth || typeAndMonth->second.isEmpty())
        return today;
    const QDate first = ymToDate(typeAndMonth->second);
    // With today at 15 March 2024, the node of 2024-03 gives 15 March and that of 2024-01 gives 1
    // January, so the default day lies in the open month.
    return first.year() == today.year() && first.month() == today.month() ? today : first;
}

QString droppedName(const QString& path)
{
    // A Windows path may come in on any desktop; the file info splits at "/" only.
    return QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

// Adds the current time in milliseconds, after "?" or, when the address already has a query, after
// "&", so that a cache keyed by address finds no older copy.
QString bust(const QString& url)
{
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("v=")
           + QString::number(Clock::instance().now().toMSecsSinceEpoch());
}

} // namespace DocArchiveTree

namespace ArchiveExport {

QList<DocumentArchiveRow> targets(const QList<DocumentArchiveRow>& rows, const QSet<QString>& ticked)
{
    // Only month ids decide: a ticked site or type counts because toggleCheck() ticks its months
    // along with it. Rows without a PDF address are left out, which lets exportRows() dereference
    // the address unchecked.
    QList<DocumentArchiveRow> found;
    for (const DocumentArchiveRow& row : rows)
        if (row.pdfUrl && !row.pdfUrl->isEmpty() && ticked.contains(DocArchiveTree::monthKeyOf(row)))
            found << row;
    return found;
}

QString folderFor(const QString& destination, const DocumentArchiveRow& row)
{
    const QString site = row.siteName.isEmpty() ? row.siteId : row.siteName;
    QString folder = destination;
    for (const QString& part : {site, row.docType, DocArchiveTree::monthLabel(row.workDate.date())})
        folder = pathInsideFolder(folder, cleanFileName(part));
    return folder;
}

// Tries numbers from 1 and takes the first free one: with plan (1).pdf present the answer is plan
// (2).pdf. The number goes before the last dot, or at the end of a name without one.
QString uniquePath(const QString& folder, const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString summary(const Counts& counts, const QString& destination)
{
    QString text = QStringLiteral("내보내기 완료 · 복사 %1건 · 건너뜀 %2건 · 덮어씀 %3건")
                       .arg(counts.copied)
                       .arg(counts.skipped)
                       .arg(counts.overwritten);
    if (counts.failed > 0)
        text += QStringLiteral(" · 실패 %1건").arg(counts.failed);
    return text + QStringLiteral("\n저장 위치: ") + destination;
}

// Exports the rows in turn and counts how they ended. A row that throws counts as failed and the
// next one follows; a stop from askDuplicate ends the run without counts and leaves the files
// written so far in place.
std::optional<Counts> exportRows(const QList<DocumentArchiveRow>& rows, const QString& destination, const Run& run)
{
    Counts counts;
    std::optional<Choice> remembered;
    int done = 0;
    for (const DocumentArchiveRow& row : rows) {
        try {
            const QString folder = folderFor(destination, row);
            const QString name = cleanFileName(DocArchiveTree::fileName(row));
            const QString path = pathInsideFolder(folder, name);
            if (!isInside(destination, path) || !QDir().mkpath(folder))
                throw std::runtime_error("folder");
            // Fetches only when called, so a skipped file costs no download. The bytes are at hand
            // before the target is touched, so a failed fetch leaves an existing file as it was.
            const auto copyTo = [&](const QString& target) {
                const std::optional<QByteArray> bytes = run.fetch(*row.pdfUrl);
                if (!bytes)
                    return false;
                writeFileReplacing(target, *bytes);
                return true;
            };
            if (!QFileInfo::exists(path)) {
                copyTo(path) ? ++counts.copied : ++counts.failed;
            } else {
                // Skip stands when the question comes back without an answer, so the existing file
                // is kept.
                Choice choice = Choice::skip;
                if (remembered) {
                    choice = *remembered;
                } else {
                    bool stop = false;
                    const std::optional<Answer> answer = run.askDuplicate(name, stop);
                    if (stop)
                        return std::nullopt;
                    if (answer) {
                        choice = answer->choice;
                        // Holds for later duplicates of this run; files that do not exist yet are
                        // copied without asking.
                        if (answer->applyToAll)
                            remembered = choice;
                    }
                }
                switch (choice) {
                case Choice::skip: ++counts.skipped; break;
                case Choice::overwrite: copyTo(path) ? ++counts.overwritten : ++counts.failed; break;
                case Choice::rename: copyTo(uniquePath(folder, name)) ? ++counts.copied : ++counts.failed; break;
                }
            }
        } catch (...) {
            ++counts.failed;
        }
        // Reached by failed and skipped rows as well, so in a run that is not stopped the progress
        // ends at the number of rows.
        if (run.onStep)
            run.onStep(++done);
    }
    return counts;
}

} // namespace ArchiveExport

} // namespace veltaro
