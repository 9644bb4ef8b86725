/*
 * Hooks work plans and work permits into the archive: rebuilding every stored record,
 * soft-deleting a source row by id, and refreshing a single plan. The work sits in callbacks that
 * go through the two services for rows and the two PDF builders for bytes and entries. In a
 * rebuild, each record ends in the run as either a finished PDF with its entry or a reported
 * failure.
 */
#include "constants/workplan/work_plan_type.h"
#include "models/photosheet/photo_owner_type.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/workplan/work_permit_pdf.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_pdf.h"
#include "services/workplan/work_plan_service.h"

namespace veltaro {

void registerWorkplanArchive(ArchiveRegistry& registry)
{
    // 1 작업계획서: a plan whose kind the catalogue does not know cannot be built.
    registry.add(recordBlock<WorkPlanLog>({
        .number = 1,
        .label = QStringLiteral("작업계획서"),
        .docType = WorkPlanService::docType,
        .list = [] { return WorkPlanService::list(); },
        .idOf = [](const WorkPlanLog& log) { return log.id; },
        .archive =
            [](const WorkPlanLog& log, RebuildRun& run) {
                // byKey answers null for an unknown key, so the return below also keeps the build
                // from dereferencing it. The failure carries the stored key, which shows what has
                // to be added or corrected.
                const WorkPlanType* kind = WorkPlanType::byKey(log.planType);
                if (!kind) {
                    run.fail(QStringLiteral("작업계획서의 종류를 알 수 없습니다"), log.planType);
                    return;
                }
                // No site name is at hand here, so the entry takes the empty default; the refresh
                // further down passes the one already archived.
                run.put(WorkPlanPdf::buildBytes(log, *kind), WorkPlanPdf::archiveEntry(log));
            },
    }));
    // 2 작업허가서: built from the stored children and the stored seals.
    registry.add(recordBlock<WorkPermitLog>({
        .number = 2,
        .label = WorkPermitService::docType,
        .docType = WorkPermitService::docType,
        .list = [] { return WorkPermitService::listLogs(); },
        .idOf = [](const WorkPermitLog& log) { return log.id; },
        .archive =
            [](const WorkPermitLog& log, RebuildRun& run) {
                // The listed log lacks its checks, managers and risks, so they are read when its
                // own turn comes; the signatures come with the log.
                const WorkPermitChildren c = WorkPermitService::children(log.id);
                run.put(WorkPermitPdf::buildBytes(log, c.checks, c.managers, c.risks, log.signatures),
                        WorkPermitPdf::archiveEntry(log));
            },
    }));

    // This text equals WorkPlanService::docType, so a change to that constant has to be made here
    // too.
    registry.add(
        SourceDeleteBranch{QStringLiteral("작업계획서"), [](const QString& id) { WorkPlanService::softDelete(id); }});
    registry.add(SourceDeleteBranch{WorkPermitService::docType,
                                    [](const QString& id) { WorkPermitService::softDeleteLog(id); }});

    registry.add(StoredRefresh{WorkPlanService::docType, PhotoOwnerType::workPlan, [](const QString& id) {
                                   const auto saved =
                                       savedDocument<WorkPlanLog>(WorkPlanService::docType, WorkPlanService::table, id);
                                   // A plan that is not found and a kind the catalogue lacks both
                                   // give null, and the refresh then ends without archiving or
                                   // reporting anything.
                                   const WorkPlanType* kind =
                                       saved ? WorkPlanType::byKey(saved->record.planType) : nullptr;
                                   // The build refers to saved and kind on this lambda's stack, so
                                   // it must finish before the lambda returns; deferring it would
                                   // need copies, as the background archive of a save makes.
                                   if (kind)
                                       archiveNow([&] { return WorkPlanPdf::buildBytes(saved->record, *kind); },
                                                  WorkPlanPdf::archiveEntry(saved->record, saved->entry.siteName));
                               }});
}

} // namespace veltaro
