/*
 * Connects education logs to the archive registry through three sets of callbacks: a rebuild that
 * prints the listed logs, a delete that soft-deletes the source log, and a refresh that archives
 * one log again. Registering reads no log; the work happens when the registry runs a callback.
 * Rebuild and refresh both leave drafts out, the first with a reported failure and the second
 * silently.
 */
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"

namespace veltaro {

void registerEduArchive(ArchiveRegistry& registry)
{
    // 3 교육일지: a draft (neither kind nor contents) is no document yet and fails without a line
    registry.add(recordBlock<EducationLog>({
        .number = 3,
        .label = QStringLiteral("교육일지"),
        .docType = EducationLogService::docType,
        .list = [] { return EducationLogService::list(); },
        .idOf = [](const EducationLog& log) { return log.id; },
        .archive =
            [](const EducationLog& log, RebuildRun& run) {
                if (log.isDraft()) {
                    // The return after fail matters: without it the draft would also be printed
                    // and put into the archive.
                    run.fail(QStringLiteral("교육 종류와 내용이 없는 임시 교육일지입니다"));
                    return;
                }
                run.put(EduLogPdf::buildBytes(log, log.id), {.docType = QStringLiteral("교육일지"),
                                                             .siteId = log.siteId.value_or(QString()),
                                                             .sourceDocId = log.id,
                                                             .title = QStringLiteral("교육일지"),
                                                             .workDate = rebuildDate(log.logDate)});
            },
    }));

    registry.add(
        SourceDeleteBranch{QStringLiteral("교육일지"), [](const QString& id) { EducationLogService::softDelete(id); }});

    // Its photos are written on their own page; they print in the log.
    registry.add(StoredRefresh{EducationLogService::docType, QString(), [](const QString& id) {
                                   // Yields nothing when there is no such saved document, and the
                                   // refresh then does nothing. The site name is reused from the
                                   // archive entry instead of being looked up again.
                                   const auto saved = savedDocument<EducationLog>(EducationLogService::docType,
                                                                                  EducationLog::table, id);
                                   if (saved && !saved->record.isDraft())
                                       EducationLogService::publishAndArchive(saved->record, saved->entry.siteName);
                               }});
}

} // namespace veltaro
