/*
 * Archives stored documents again, either all of them in one pass with progress or a single one by
 * type and id. A full pass reads the sites, lets each block turn its list into jobs, then runs the
 * jobs one by one. The RebuildRun handed through these steps gathers successes and failures;
 * startJob has to precede a job, because fail copies the label and id it recorded. The full pass
 * turns a throwing list or job into a counted failure, while rebuildOne lets the exception reach
 * its caller.
 */
#include "services/archive/archive_rebuild.h"

#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_stored_pictures.h"
#include "services/archive/archive_entry.h"
#include "services/kit/unreadable_rows.h"
#include "services/sites/site_service.h"

#include <QDebug>

#include <algorithm>

namespace veltaro {

namespace {

// Jobs of all blocks end up in one list, so each carries its block's label for the failure line.
struct LabeledJob {
    QString label;
    RebuildJob job;
};

// A whole decimal number: digits only, nothing around them.
std::optional<int> wholeNumber(const QString& text)
{
    // isDigit also accepts digits of other scripts, hence the bound of 128. Signs and spaces are
    // refused too, which leaves toInt to reject only values too large for an int.
    if (text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

const QString kSitesLabel = QStringLiteral("현장 목록");
const QString kUnreadableReason = QStringLiteral("저장된 값의 형식이 올바르지 않아 읽을 수 없습니다");

// The sites, or none when they cannot be read: the names stay empty and blocks that walk the
// sites find none, so the run counts the failure.
QList<Site> readSites(QString* failure)
{
    try {
        return SiteService::getAll();
    } catch (...) {
        *failure = errorText(std::current_exception());
        return {};
    }
}

// The block's jobs; the rows its list could not read are set aside in `run`.
QList<RebuildJob> collectBlock(const RebuildBlock& block, RebuildRun& run)
{
    QList<RebuildJob> added;
    // Declared before collect runs, so the rows given up on during the call can be read from it
    // below, even after a throw.
    const UnreadableRows aside;
    try {
        block.collect(run, added);
    } catch (...) {
        run.failList(block.label, errorText(std::current_exception()));
    }
    for (const UnreadableRow& row : aside.rows())
        run.setAside(block.label, row);
    return added;
}

QList<LabeledJob> collectJobs(QList<RebuildBlock> blocks, RebuildRun& run)
{
    // Stable, so blocks with equal numbers keep the order they were given in.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const RebuildBlock& a, const RebuildBlock& b) { return a.number < b.number; });
    QList<LabeledJob> jobs;
    for (const RebuildBlock& block : blocks)
        for (RebuildJob& job : collectBlock(block, run))
            jobs.append({block.label, std::move(job)});
    return jobs;
}

} // namespace

// With label "A", id "7", note " ym=2024-07", reason "R" and detail "d" the line ends in "[A] id=7
// ym=2024-07 : R (d)". A list failure has no record, so it prints no id.
QString RebuildFailure::line() const
{
    const QString why = detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
    if (wholeList)
        return QStringLiteral("보관허브 반영 블록 실패 [%1]: %2").arg(label, why);
    return QStringLiteral("보관허브 반영실패 [%1] id=%2%3 : %4").arg(label, recordId, note, why);
}

RebuildRun::RebuildRun(QList<Site> sites) : sites_(std::move(sites))
{
    // Walks the member, since the parameter has already been moved from.
    for (const Site& site : sites_)
        names_.insert(site.id, site.name);
}

// Defined here because the header only forward-declares Site, and destroying the list needs the
// full type.
RebuildRun::~RebuildRun() = default;

QString RebuildRun::siteName(const std::optional<QString>& siteId) const
{
    return siteId ? names_.value(*siteId) : QString();
}

// A call that returns has counted one success or one failure, so a job must not count the same
// document again.
void RebuildRun::put(const QByteArray& bytes, ArchiveEntry entry)
{
    if (entry.siteId.isEmpty()) {
        fail(QStringLiteral("현장이 지정되지 않은 서류입니다"));
        return;
    }
    entry.siteName = siteName(entry.siteId);
    entry.source.clear(); // a rebuild keeps who wrote the document (the automatic documents' "auto")
    QString failure;
    if (DocumentArchiveService::upsert(entry, bytes, &failure))
        countOk();
    else
        fail(failure);
}

void RebuildRun::fail(const QString& reason, const QString& detail)
{
    // Copied, not moved: one job may record several failures.
    RebuildFailure failure = current_;
    failure.reason = reason;
    failure.detail = detail;
    failures_.append(std::move(failure));
}

void RebuildRun::startJob(const QString& label, const RebuildJob& job)
{
    current_ = {.label = label, .recordId = job.recordId, .note = job.note};
}

void RebuildRun::failJob(const QString& reason)
{
    fail(reason);
    qDebug().noquote() << failures_.constLast().line();
}

void RebuildRun::failList(const QString& label, const QString& reason)
{
    // Leaves current_ out, as lists are read before any job has started.
    failures_.append({.label = label, .reason = reason, .wholeList = true});
    qDebug().noquote() << failures_.constLast().line();
}

void RebuildRun::setAside(const QString& label, const UnreadableRow& row)
{
    failures_.append({.label = label, .recordId = row.id, .reason = kUnreadableReason, .detail = row.field});
    qDebug().noquote() << failures_.constLast().line();
}

BackfillResult runRebuild(QList<RebuildBlock> blocks, const std::function<void(int, int)>& onProgress)
{
    const auto report = [&onProgress](int done, int total) {
        if (onProgress)
            onProgress(done, total);
    };
    // A photo shared by several documents (a copied log's) is decoded once in the run.
    const pdf::StoredPictureScope pictures;
    QString sitesFailure;
    RebuildRun run(readSites(&sitesFailure));
    if (!sitesFailure.isEmpty())
        run.failList(kSitesLabel, sitesFailure);
    const QList<LabeledJob> jobs = collectJobs(std::move(blocks), run);
    const int total = int(jobs.size());
    // Every list has been read by now, so the total is final; without jobs this is the only
    // report.
    report(0, total);
    for (int i = 0; i < total; ++i) {
        const LabeledJob& item = jobs.at(i);
        run.startJob(item.label, item.job);
        try {
            item.job.run(run);
        } catch (...) {
            run.failJob(errorText(std::current_exception()));
        }
        report(i + 1, total);
    }
    return run.result();
}

StoredRebuild rebuildOne(const QList<RebuildBlock>& blocks, const QString& docType, const QString& docId)
{
    QString sitesFailure;
    RebuildRun run(readSites(&sitesFailure));
    for (const RebuildBlock& block : blocks) {
        if (block.docType != docType)
            continue;
        QList<RebuildJob> jobs;
        {
            // This scope closes before the job runs, so only rows from the block's listing are
            // checked.
            const UnreadableRows aside;
            block.collect(run, jobs);
            for (const UnreadableRow& row : aside.rows())
                if (row.id == docId)
                    return StoredRebuild::failed;
        }
        for (const RebuildJob& job : std::as_const(jobs)) {
            if (job.recordId != docId)
                continue;
            run.startJob(block.label, job);
            job.run(run);
            // The run is new for this call, so the counts are this job's alone. A job that
            // archived nothing counts as failed.
            return run.result().fail == 0 && run.result().ok > 0 ? StoredRebuild::archived : StoredRebuild::failed;
        }
    }
    // Deleted since, or not the caller's to read: nothing is owed.
    return StoredRebuild::gone;
}

QDate rebuildDate(const std::optional<QDate>& date)
{
    // An optional holding an invalid date also gives today.
    return date && date->isValid() ? *date : Clock::instance().today();
}

QDateTime fromYearMonth(const QString& yearMonth)
{
    const QStringList pieces = yearMonth.split(QLatin1Char('-'));
    const std::optional<int> year = wholeNumber(pieces.value(0));
    // Further pieces are ignored: "2024-07-15" reads as July 2024.
    const std::optional<int> month = pieces.size() > 1 ? wholeNumber(pieces.at(1)) : std::nullopt;
    if (!year || !month)
        return Clock::instance().now();
    // Counting from January lets any month carry: "2024-13" adds 12 months, "2024-00" adds -1.
    // QDate has no year 0, so "0-05" stays invalid and gives now.
    const QDate first = QDate(*year, 1, 1).addMonths(*month - 1);
    return first.isValid() ? QDateTime(first, QTime(0, 0)) : Clock::instance().now();
}

} // namespace veltaro
