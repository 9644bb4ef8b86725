#include "models/photosheet/photo_owner_type.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"

namespace veltaro {

void registerTbmArchive(ArchiveRegistry& registry)
{
    // 4 TBM 일지 (drafts included)
    registry.add(recordBlock<TbmLog>({
        .number = 4,
        .label = TbmService::docType,
        .docType = TbmService::docType,
        .list = [] { return TbmService::listLogs(); },
        .idOf = [](const TbmLog& log) { return log.id; },
        .archive = [](const TbmLog& log,
                      RebuildRun& run) { run.put(RaTbmPdf::buildFromStore(log), RaTbmPdf::archiveEntry(log)); },
    }));
    // 8 안전보건협의체 회의록
    registry.add(recordBlock<SafetyCouncilLog>({
        .number = 8,
        .label = SafetyCouncilPdf::docType,
        .docType = SafetyCouncilPdf::docType,
        .list = [] { return SafetyCouncilService::listLogs(); },
        .idOf = [](const SafetyCouncilLog& log) { return log.id; },
        .archive =
            [](const SafetyCouncilLog& log, RebuildRun& run) {
                run.put(SafetyCouncilPdf::buildStored(log), SafetyCouncilPdf::archiveEntry(log));
            },
    }));

    registry.add(SourceDeleteBranch{TbmService::docType, [](const QString& id) { TbmService::softDeleteLog(id); }});
    registry.add(SourceDeleteBranch{SafetyCouncilPdf::docType,
                                    [](const QString& id) { SafetyCouncilService::softDeleteLog(id); }});

    // A TBM log's "임시저장" stays unarchived.
    registry.add(StoredRefresh{TbmService::docType, PhotoOwnerType::tbm, [](const QString& id) {
                                   const auto saved = savedDocument<TbmLog>(TbmService::docType, TbmLog::table, id);
                                   if (!saved || saved->record.isDraft)
                                       return;
                                   archiveNow([&] { return RaTbmPdf::buildFromStore(saved->record); },
                                              saved->keepSiteName(RaTbmPdf::archiveEntry(saved->record)));
                               }});
    registry.add(StoredRefresh{SafetyCouncilPdf::docType, PhotoOwnerType::safetyCouncil, [](const QString& id) {
                                   const auto saved = savedDocument<SafetyCouncilLog>(SafetyCouncilPdf::docType,
                                                                                      SafetyCouncilLog::table, id);
                                   if (saved)
                                       archiveNow([&] { return SafetyCouncilPdf::buildStored(saved->record); },
                                                  saved->keepSiteName(SafetyCouncilPdf::archiveEntry(saved->record)));
                               }});
}

} // namespace veltaro
