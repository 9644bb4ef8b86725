/*
 * Connects risk assessments and their meeting logs to the document archive. For a rebuild, each
 * record block lists its records, and its archive function reads the child rows, renders the PDF
 * and hands it to the run with its entry. For a delete, the registry's branch is chosen by
 * document type and gets only an id, so the assessment branch has to try several tables. Meeting
 * logs also have a refresh that renders the saved log again.
 */
#include "models/photosheet/photo_owner_type.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/kit/row_writes.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/ra_susi_pdf.h"
#include "services/risk/risk_assessment_service.h"

#include <exception>
#include <stdexcept>

namespace veltaro {

namespace {

// Runs the soft deletes in turn until one changes a row (a failure does not stop the next
// one); an id lives in one table, so the rest are not sent. When none changed a row, the
// first real failure, or noRowChangedMessage, is thrown.
void softDeleteInAny(const QList<std::function<void()>>& deletes)
{
    // Keeps the first real failure while later tables are still tried. Example: the first delete
    // fails on the connection and the other two change no row, so the connection error is thrown,
    // not "no row changed". If the second delete does change a row, the function returns and the
    // earlier error is dropped.
    std::exception_ptr firstError;
    for (const auto& softDelete : deletes) {
        // The handler for NoRowChangedError stands first so that a miss in one table is not
        // recorded as a failure.
        try {
            softDelete();
            return;
        } catch (const NoRowChangedError&) {
        } catch (const std::exception&) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    // Reached when every delete ran without a real failure but none changed a row, and also for an
    // empty list.
    throw NoRowChangedError();
}

} // namespace

// Blocks 5 and 6 differ in label but share one document type, so a single delete branch serves
// both.
void registerRiskArchive(ArchiveRegistry& registry)
{
    // 5 위험성평가·수시
    registry.add(recordBlock<RaSusi>({
        .number = 5,
        .label = QStringLiteral("위험성평가·수시"),
        .docType = QStringLiteral("위험성평가"),
        .list = [] { return RiskAssessmentService::listSusi(); },
        .idOf = [](const RaSusi& susi) { return susi.id; },
        .archive =
            [](const RaSusi& susi, RebuildRun& run) {
                // The lines are read per record while the run works through the list. No
                // construction period is passed, so that cell is blank, just as in the PDF that
                // saveSusi archives.
                run.put(RaSusiPdf::buildBytes(susi, RiskAssessmentService::listSusiItems(susi.id)),
                        RaSusiPdf::archiveEntry(susi));
            },
    }));
    // 6 위험성평가·정기
    registry.add(recordBlock<RaRegular>({
        .number = 6,
        .label = QStringLiteral("위험성평가·정기"),
        .docType = QStringLiteral("위험성평가"),
        .list = [] { return RiskAssessmentService::listRegular(); },
        .idOf = [](const RaRegular& regular) { return regular.id; },
        .archive =
            [](const RaRegular& regular, RebuildRun& run) {
                run.put(RaRegularPdf::buildBytes(regular, RiskAssessmentService::listRegularItems(regular.id)),
                        RaRegularPdf::archiveEntry(regular));
            },
    }));
    // 7 위험성평가 회의록
    registry.add(recordBlock<RaMeetingLog>({
        .number = 7,
        .label = RaMeetingService::docType,
        .docType = RaMeetingService::docType,
        .list = [] { return RaMeetingService::listLogs(); },
        .idOf = [](const RaMeetingLog& log) { return log.id; },
        .archive =
            [](const RaMeetingLog& log, RebuildRun& run) {
                const QList<RaMeetingRow> rows = RaMeetingService::listRows(log.id);
                run.put(RaMeetingPdf::buildBytes(log, RaMeetingService::listAttendees(log.id), rows),
                        RaMeetingPdf::archiveEntry(log));
            },
    }));

    // The inner lambdas hold id by reference; that works because softDeleteInAny calls them before
    // this handler returns.
    registry.add(SourceDeleteBranch{QStringLiteral("위험성평가"), [](const QString& id) {
                                        // Regular and ad-hoc assessments share the type: only the
                                        // table holding the id changes.
                                        softDeleteInAny({[&] { RiskAssessmentService::softDeleteSusi(id); },
                                                         [&] { RiskAssessmentService::softDeleteRegular(id); },
                                                         [&] { RiskAssessmentService::softDeleteInitial(id); }});
                                    }});
    // softDeleteLog reports a miss by returning false, so it is turned into the exception that the
    // assessment branch also throws.
    registry.add(SourceDeleteBranch{RaMeetingService::docType, [](const QString& id) {
                                        if (!RaMeetingService::softDeleteLog(id))
                                            throw NoRowChangedError();
                                    }});

    registry.add(StoredRefresh{RaMeetingService::docType, PhotoOwnerType::meeting, [](const QString& id) {
                                   // Without a saved log for the id there is nothing to render,
                                   // and the refresh ends quietly.
                                   const auto saved = savedDocument<RaMeetingLog>(RaMeetingService::docType,
                                                                                  RaMeetingService::logsTable, id);
                                   // The builder refers to the local `saved`, so it has to run
                                   // before this handler returns. Moving it to the background
                                   // would need a copy, as saveRegular makes.
                                   if (saved)
                                       archiveNow([&] { return RaMeetingPdf::buildStored(saved->record); },
                                                  saved->keepSiteName(RaMeetingPdf::archiveEntry(saved->record)));
                               }});
}

} // namespace veltaro
