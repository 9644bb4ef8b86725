/*
 * Connects TBM logs and safety council minutes to the archive registry. Each of the two document
 * types gets a rebuild block that lists and prints the stored records, a branch that soft-deletes
 * the source, and a refresh that reprints one document by its id. Registering only hands over
 * callbacks; the reading and printing happen when they are called. The TBM refresh takes its turn
 * in the archive queue, while the council refresh archives directly.
 */
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/together.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"

namespace veltaro {

namespace {
// Reprints one TBM log from what is stored now. The three reads run as separate tasks, each
// filling its own variable, and the log is archived only if a saved document was found and is not
// a draft.
void refreshTbmLog(const QString& id)
{
    std::optional<SavedDocument<TbmLog>> saved;
    TbmChildren children;
    std::optional<QList<PhotoSheetItem>> photos;
    runTogether({[&] { saved = savedDocument<TbmLog>(TbmService::docType, TbmLog::table, id); },
                 [&] { children = TbmService::children(id); },
                 [&] {
                     // Only the photo read is caught; a failed read of the log or its lists still
                     // ends the refresh, so no form is printed with missing lists.
                     try {
                         photos = PhotoSheetService::list(PhotoOwnerType::tbm, id);
                     } catch (...) {
                         // An empty list, not nullopt: TbmService::save passes nullopt to the same
                         // builder when the photo rows are still to be read.
                         photos = QList<PhotoSheetItem>(); // printed without them, as a failed list always was
                     }
                 }});
    // The reads ran together, so the draft test can only come now; a draft's lists and photos are
    // simply dropped.
    if (!saved || saved->record.isDraft)
        return;
    archiveNow([&] { return RaTbmPdf::buildSaved(saved->record, children, photos); },
               saved->keepSiteName(RaTbmPdf::archiveEntry(saved->record)));
}
} // namespace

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
                // buildStored fetches the extra rows and attendees itself, so the listed record is
                // all the rebuild has to pass.
                run.put(SafetyCouncilPdf::buildStored(log), SafetyCouncilPdf::archiveEntry(log));
            },
    }));

    // Going through the service also bumps its revision, so open lists drop the deleted log.
    registry.add(SourceDeleteBranch{TbmService::docType, [](const QString& id) { TbmService::softDeleteLog(id); }});
    registry.add(SourceDeleteBranch{SafetyCouncilPdf::docType,
                                    [](const QString& id) { SafetyCouncilService::softDeleteLog(id); }});

    // A TBM log's "임시저장" stays unarchived. The log, its lists and its photo rows are read
    // together (the lists are known by the log's id), in turn with the log's other archive runs,
    // so a caption written before is printed whichever run ends first.
    registry.add(StoredRefresh{TbmService::docType, PhotoOwnerType::tbm, [](const QString& id) {
                                   // The type and id name the log whose runs take turns. Loading
                                   // happens inside the turn, so it sees what was stored while
                                   // this run waited.
                                   ArchiveQueue::runInTurn(TbmService::docType, id, [&] { refreshTbmLog(id); });
                               }});
    registry.add(StoredRefresh{SafetyCouncilPdf::docType, PhotoOwnerType::safetyCouncil, [](const QString& id) {
                                   // Unlike the TBM refresh, this has no draft test: minutes with
                                   // a saved document are printed as they stand.
                                   const auto saved = savedDocument<SafetyCouncilLog>(SafetyCouncilPdf::docType,
                                                                                      SafetyCouncilLog::table, id);
                                   if (saved)
                                       archiveNow([&] { return SafetyCouncilPdf::buildStored(saved->record); },
                                                  saved->keepSiteName(SafetyCouncilPdf::archiveEntry(saved->record)));
                               }});
}

} // namespace veltaro
