/*
 * Tells the archive how to rebuild, delete and refresh the documents of two kinds of record,
 * heat-index logs and protective-equipment logs. The rebuild blocks list the stored logs and turn
 * each into a PDF, handed to the run with its document type, site, source id, title and work date.
 * The delete branches and the refresh work from an id instead. Everything is tied together by the
 * services' docType values, so an entry must be registered under the same docType its PDF is filed
 * with.
 */
#include "models/photosheet/photo_owner_type.h"
#include "models/sites/site.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/heat/ppe_pdf.h"

namespace veltaro {

namespace {

// 10 체감온도 측정일지: read per site, so a deleted site's logs are not rebuilt.
RebuildBlock heatIndexBlock()
{
    // The outer function only queues jobs, one per log. Each job holds its own copy of the log,
    // because the loop variable is gone by the time a queued job runs; the measurements are read
    // inside the job, so they are as fresh as the rebuild itself.
    return {10, HeatIndexService::docType,
            [](const RebuildRun& run, QList<RebuildJob>& jobs) {
                for (const Site& site : run.sites())
                    for (const HeatIndexLog& log : HeatIndexService::listLogs(site.id))
                        jobs.append({log.id, {}, [log](RebuildRun& run) {
                                         // This overload of buildBytes prints both the record and
                                         // the photo pages. A log without a site is filed with an
                                         // empty siteId.
                                         run.put(
                                             HeatIndexPdf::buildBytes(log, HeatIndexService::getMeasurements(log.id)),
                                             {.docType = HeatIndexService::docType,
                                              .siteId = log.siteId.value_or(QString()),
                                              .sourceDocId = log.id,
                                              .title = HeatIndexService::docType,
                                              .workDate = rebuildDate(log.logDate)});
                                     }});
            },
            HeatIndexService::docType};
}

} // namespace

void registerHeatArchive(ArchiveRegistry& registry)
{
    registry.add(heatIndexBlock());
    // 15 보호구 지급대장: the PDF names the site, or none when the site is gone.
    registry.add(recordBlock<PpeLog>({
        .number = 15,
        .label = QStringLiteral("보호구 지급대장"),
        .docType = PpeLogService::docType,
        .list = [] { return PpeLogService::listLogs(); },
        .idOf = [](const PpeLog& log) { return log.id; },
        .archive =
            [](const PpeLog& log, RebuildRun& run) {
                run.put(PpePdf::buildBytes(log, run.siteName(log.siteId)), {.docType = PpeLogService::docType,
                                                                            .siteId = log.siteId.value_or(QString()),
                                                                            .sourceDocId = log.id,
                                                                            .title = PpePdf::archiveTitle(log),
                                                                            .workDate = rebuildDate(log.issueDate)});
            },
    }));

    // The two kinds are deleted differently: heat-index logs through deleteLog, equipment logs
    // through softDeleteLog.
    registry.add(
        SourceDeleteBranch{HeatIndexService::docType, [](const QString& id) { HeatIndexService::deleteLog(id); }});
    registry.add(
        SourceDeleteBranch{PpeLogService::docType, [](const QString& id) { PpeLogService::softDeleteLog(id); }});

    // Its logs are deleted outright.
    registry.add(StoredRefresh{HeatIndexService::docType, PhotoOwnerType::heatIndex, [](const QString& id) {
                                   // The deletion mode passed here has to match how deleteLog
                                   // removes a log.
                                   const auto saved = savedDocument<HeatIndexLog>(
                                       HeatIndexService::docType, HeatIndexLog::table, id, SavedDeletion::outright);
                                   // Without a saved document nothing is archived. The site name
                                   // comes from the saved entry, so no site lookup is made here.
                                   if (saved)
                                       HeatIndexService::archiveStored(saved->record, saved->entry.siteName);
                               }});
}

} // namespace veltaro
