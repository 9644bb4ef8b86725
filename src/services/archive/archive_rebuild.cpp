#include "services/archive/archive_rebuild.h"

#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_stored_pictures.h"
#include "services/archive/archive_entry.h"
#include "services/sites/site_service.h"

#include <QDebug>

#include <algorithm>

namespace veltaro {

namespace {

struct LabeledJob {
    QString label;
    RebuildJob job;
};

// A whole decimal number: digits only, nothing around them.
std::optional<int> wholeNumber(const QString& text)
{
    if (text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QList<Site> readSites()
{
    try {
        return SiteService::getAll();
    } catch (...) {
        return {}; // the names stay empty and blocks that walk the sites find none
    }
}

QList<LabeledJob> collectJobs(QList<RebuildBlock> blocks, const RebuildRun& run)
{
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const RebuildBlock& a, const RebuildBlock& b) { return a.number < b.number; });
    QList<LabeledJob> jobs;
    for (const RebuildBlock& block : blocks) {
        QList<RebuildJob> added;
        try {
            block.collect(run, added);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("보관허브 반영 블록 실패 [%1]: %2")
                                      .arg(block.label, errorText(std::current_exception()));
        }
        for (RebuildJob& job : added)
            jobs.append({block.label, std::move(job)});
    }
    return jobs;
}

} // namespace

RebuildRun::RebuildRun(QList<Site> sites) : sites_(std::move(sites))
{
    for (const Site& site : sites_)
        names_.insert(site.id, site.name);
}

RebuildRun::~RebuildRun() = default;

QString RebuildRun::siteName(const std::optional<QString>& siteId) const
{
    return siteId ? names_.value(*siteId) : QString();
}

void RebuildRun::put(const QByteArray& bytes, ArchiveEntry entry)
{
    if (entry.siteId.isEmpty()) {
        countFail();
        return;
    }
    entry.siteName = siteName(entry.siteId);
    entry.source.clear(); // a rebuild keeps who wrote the document (the automatic documents' "auto")
    if (DocumentArchiveService::upsert(entry, bytes))
        countOk();
    else
        countFail();
}

BackfillResult runRebuild(QList<RebuildBlock> blocks, const std::function<void(int, int)>& onProgress)
{
    const auto report = [&onProgress](int done, int total) {
        if (onProgress)
            onProgress(done, total);
    };
    // A photo shared by several documents (a copied log's) is decoded once in the run.
    const pdf::StoredPictureScope pictures;
    RebuildRun run(readSites());
    const QList<LabeledJob> jobs = collectJobs(std::move(blocks), run);
    const int total = int(jobs.size());
    report(0, total);
    for (int i = 0; i < total; ++i) {
        const LabeledJob& item = jobs.at(i);
        try {
            item.job.run(run);
        } catch (...) {
            run.countFail();
            qDebug().noquote() << QStringLiteral("보관허브 반영실패 [%1] id=%2%3 : %4")
                                      .arg(item.label, item.job.recordId, item.job.note,
                                           errorText(std::current_exception()));
        }
        report(i + 1, total);
    }
    return run.result();
}

StoredRebuild rebuildOne(const QList<RebuildBlock>& blocks, const QString& docType, const QString& docId)
{
    RebuildRun run(readSites());
    for (const RebuildBlock& block : blocks) {
        if (block.docType != docType)
            continue;
        QList<RebuildJob> jobs;
        block.collect(run, jobs);
        for (const RebuildJob& job : std::as_const(jobs)) {
            if (job.recordId != docId)
                continue;
            job.run(run);
            return run.result().fail == 0 && run.result().ok > 0 ? StoredRebuild::archived : StoredRebuild::failed;
        }
    }
    // Deleted since, or not the caller's to read: nothing is owed.
    return StoredRebuild::gone;
}

QDate rebuildDate(const std::optional<QDate>& date)
{
    return date && date->isValid() ? *date : Clock::instance().today();
}

QDateTime fromYearMonth(const QString& yearMonth)
{
    const QStringList pieces = yearMonth.split(QLatin1Char('-'));
    const std::optional<int> year = wholeNumber(pieces.value(0));
    const std::optional<int> month = pieces.size() > 1 ? wholeNumber(pieces.at(1)) : std::nullopt;
    if (!year || !month)
        return Clock::instance().now();
    const QDate first = QDate(*year, 1, 1).addMonths(*month - 1);
    return first.isValid() ? QDateTime(first, QTime(0, 0)) : Clock::instance().now();
}

} // namespace veltaro
