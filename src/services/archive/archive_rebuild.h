#pragma once

#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace veltaro {

struct RebuildJob;
struct Site;
struct UnreadableRow;

// One run of the archive rebuild: the sites read once at its start, their names, the two
// counters and the failures named. Jobs run one after another on the rebuilding thread.
class RebuildRun {
public:
    explicit RebuildRun(QList<Site> sites);
    ~RebuildRun();
    RebuildRun(const RebuildRun&) = delete;
    RebuildRun& operator=(const RebuildRun&) = delete;

    // The sites the caller may see (empty when they could not be read).
    const QList<Site>& sites() const { return sites_; }
    // The site's name; "" for a site that is not in the list (deleted, or the list failed).
    QString siteName(const std::optional<QString>& siteId) const;

    // Archives one rebuilt PDF under the site's current name. A document without a site id,
    // or whose upload or row write failed, counts as failed; otherwise as archived.
    void put(const QByteArray& bytes, ArchiveEntry entry);
    void countOk() { ++ok_; }
    // The running job's document failed for `reason` (a text for a person).
    void fail(const QString& reason, const QString& detail = {});

    // What the engine records besides the jobs' own outcomes.
    void startJob(const QString& label, const RebuildJob& job);
    void failJob(const QString& reason);
    void failList(const QString& label, const QString& reason);
    void setAside(const QString& label, const UnreadableRow& row);

    BackfillResult result() const { return {int(failures_.size()), ok_, failures_}; }

private:
    QList<Site> sites_;
    QHash<QString, QString> names_;
    int ok_ = 0;
    QList<RebuildFailure> failures_;
    RebuildFailure current_; // the running job, as its failure would name it
};

// One document to rebuild. `run` reads what it needs, builds and archives through
// RebuildRun::put; a throw counts one failure and writes the block's failure line.
struct RebuildJob {
    QString recordId;
    QString note; // written between the id and " : " in the failure line (" ym=2024-07")
    std::function<void(RebuildRun&)> run;
};

// One document type's part of the rebuild, in the order of `number`. `collect` reads the
// block's list once and appends one job per record, on the calling thread: a row its list
// cannot read is set aside (UnreadableRows), named and counted as failed. When it throws, the
// jobs it appended stay, and the block counts one failure and writes one debug line.
struct RebuildBlock {
    int number = 0;
    QString label;
    std::function<void(const RebuildRun&, QList<RebuildJob>&)> collect;
    QString docType; // the archive type its documents are filed under
};

// The common block: one list read and one job per record.
//
//   recordBlock<PhotoSheet>({
//       .number = 14, .label = "사진대지",
//       .list = [] { return PhotoSheetService::listSheets(); },
//       .idOf = [](const PhotoSheet& s) { return s.id; },
//       .archive = [](const PhotoSheet& s, RebuildRun& run) {
//           run.put(PhotoSheetPdf::buildBytes(s), {.docType = "사진대지", ...});
//       }})
template <typename Record>
struct RecordRebuild {
    int number = 0;
    QString label;
    QString docType;
    std::function<QList<Record>()> list;
    std::function<QString(const Record&)> idOf;
    std::function<void(const Record&, RebuildRun&)> archive;
    std::function<QString(const Record&)> note = {};
};

template <typename Record>
RebuildBlock recordBlock(RecordRebuild<Record> spec)
{
    return {spec.number, spec.label,
            [spec](const RebuildRun&, QList<RebuildJob>& jobs) {
                for (const Record& record : spec.list())
                    jobs.append({spec.idOf(record), spec.note ? spec.note(record) : QString(),
                                 [spec, record](RebuildRun& run) { spec.archive(record, run); }});
            },
            spec.docType};
}

// Runs the blocks (ordered by number): sites first, then every list, then the jobs one
// by one with progress. Never throws.
BackfillResult runRebuild(QList<RebuildBlock> blocks, const std::function<void(int done, int total)>& onProgress);

// One document archived again from what is stored, through its type's blocks (those filed
// under `docType`): the block lists what the caller may read and the document's job runs.
// Throws when a list or the job fails; a document its list cannot read has failed.
enum class StoredRebuild { archived, gone, failed };
StoredRebuild rebuildOne(const QList<RebuildBlock>& blocks, const QString& docType, const QString& docId);

// A document's date, or today (the injected clock) when it has none.
QDate rebuildDate(const std::optional<QDate>& date);

// "2024-07" -> 1 July 2024, 00:00. The month carries into the neighbouring years
// ("2024-13" -> 1 January 2025, "2024-00" -> 1 December 2023); a text without a second
// piece, or with a piece that is not a whole decimal number, gives now (the injected clock).
QDateTime fromYearMonth(const QString& yearMonth);

} // namespace veltaro
