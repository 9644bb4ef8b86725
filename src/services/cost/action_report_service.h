#pragma once

#include "models/cost/hazard_report.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

struct RaLibraryItem;

// The action reports: hazards the worker app reported with an uploaded confirmation PDF.
// The worker app writes them; this program lists them by month, deletes them and registers
// them into the hazard library. Blocking, thread-safe.
class ActionReportService {
public:
    static inline const QString docType = QStringLiteral("위험 및 조치확인서");
    static inline const QString improvements = QStringLiteral("improvements");

    // The live reports with a PDF uploaded in `month` (local midnight of its first day up
    // to that of the next, sent as UTC), newest upload first; of one site, or of every
    // site the rules show when `siteId` is none.
    static QList<HazardReport> listMonth(const QDate& month, const std::optional<QString>& siteId);
    // Every live report with a PDF (the archive's rebuild).
    static QList<HazardReport> listWithPdf();

    // The content of the hazard's one live improvement; "" when it has none or several.
    static QString soleImprovement(const QString& hazardId);
    // Marks every improvement of the hazard and then the hazard deleted, with one
    // timestamp; throws when the hazard row did not change.
    static void softDelete(const QString& hazardId);
    // The list's "삭제": the hazard and its improvements as softDelete does, then its archive
    // entry; the entry stays when the delete failed.
    static void deleteReport(const QString& hazardId);
    // Adds the entry to the hazard library, then marks the hazard registered. When the mark
    // fails the entry stays and the failure reaches the caller.
    static void reflect(const QString& hazardId, const RaLibraryItem& entry);

    // "조치확인서_<site>_<yyyyMMdd_HHmm>.pdf": the embedded site's name ("현장" for a null name,
    // "" without the object), the upload time in local time (`now` when absent), with the
    // characters file names refuse as "_". Throws for an upload time it cannot read.
    static QString downloadName(const HazardReport& report, const QDateTime& now);
    // Fetches each report's PDF in turn into `folder`, never replacing a file; a report
    // without a URL or whose answer is not 200 is skipped. Answers how many were written;
    // anything else that fails ends the run with its error (what was written stays).
    static int download(const QList<HazardReport>& reports, const QString& folder);
};

} // namespace veltaro
