/*
 * Connects the daily check and the safety work log to the archive registry. Each gets a block that
 * lists its records and puts one record's PDF into a rebuild run, plus a branch that soft-deletes
 * the source record by id.
 */
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/safety_work_log_service.h"

namespace veltaro {

// The callbacks capture nothing, so they stay valid after this function returns.
void registerDailyArchive(ArchiveRegistry& registry)
{
    // 9 일일안전·순회점검
    registry.add(recordBlock<DailyCheckLog>({
        .number = 9,
        .label = DailyCheck::docType,
        .docType = DailyCheck::docType,
        .list = [] { return DailyCheckService::listLogs(); },
        .idOf = [](const DailyCheckLog& log) { return log.id; },
        .archive =
            [](const DailyCheckLog& log, RebuildRun& run) {
                // Listed logs come without their lines, so the items are fetched here, once per
                // archived log.
                run.put(DailyCheckPdf::buildBytes(log, DailyCheckService::listItems(log.id)),
                        DailyCheckPdf::archiveEntry(log));
            },
    }));
    // 11 안전업무일지
    registry.add(recordBlock<SafetyWorkLog>({
        .number = 11,
        .label = SafetyWorkLog::docType,
        .docType = SafetyWorkLog::docType,
        .list = [] { return SafetyWorkLogService::getAll(); },
        .idOf = [](const SafetyWorkLog& log) { return log.id; },
        .archive =
            [](const SafetyWorkLog& log, RebuildRun& run) {
                // A work log prints from its own record and needs no second read.
                run.put(SafetyWorkLogPdf::buildBytes(log), SafetyWorkLogPdf::archiveEntry(log));
            },
    }));

    // Each branch carries the same docType as its block above; the two must stay equal.
    registry.add(
        SourceDeleteBranch{SafetyWorkLog::docType, [](const QString& id) { SafetyWorkLogService::softDelete(id); }});
    registry.add(
        SourceDeleteBranch{DailyCheck::docType, [](const QString& id) { DailyCheckService::softDeleteLog(id); }});
}

} // namespace veltaro
