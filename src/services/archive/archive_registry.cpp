#include "services/archive/archive_registry.h"

#include "models/core/site.h"
#include "services/archive/archive_entry.h"
#include "services/core/photo_sheet_pdf.h"
#include "services/cost/action_report_service.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/row_writes.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/safety_work_log_service.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/heat/ppe_pdf.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/ra_susi_pdf.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_pdf.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_pdf.h"
#include "services/workplan/work_plan_service.h"

#include <exception>
#include <stdexcept>

namespace veltaro {

namespace {

// Runs the soft deletes in turn until one changes a row (a failure does not stop the next
// one); an id lives in one table, so the rest are not sent. When none changed a row, the
// first real failure, or noRowChangedMessage, is thrown.
void softDeleteInAny(const QList<std::function<void()>>& deletes)
{
    std::exception_ptr firstError;
    for (const auto& softDelete : deletes) {
        try {
            softDelete();
            return;
        } catch (const std::exception& error) {
            if (!firstError && QString::fromUtf8(error.what()) != noRowChangedMessage)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    throw std::runtime_error(noRowChangedMessage.toStdString());
}

// 1 작업계획서: a plan whose kind the catalogue does not know cannot be built.
RebuildBlock workPlanBlock()
{
    return recordBlock<WorkPlanLog>({
        .number = 1,
        .label = QStringLiteral("작업계획서"),
        .docType = WorkPlanService::docType,
        .list = [] { return WorkPlanService::list(); },
        .idOf = [](const WorkPlanLog& log) { return log.id; },
        .archive =
            [](const WorkPlanLog& log, RebuildRun& run) {
                const WorkPlanType* kind = WorkPlanType::byKey(log.planType);
                if (!kind) {
                    run.countFail();
                    return;
                }
                run.put(WorkPlanPdf::buildBytes(log, *kind), WorkPlanPdf::archiveEntry(log));
            },
    });
}

// 2 작업허가서: built from the stored children and the stored seals.
RebuildBlock workPermitBlock()
{
    return recordBlock<WorkPermitLog>({
        .number = 2,
        .label = WorkPermitService::docType,
        .docType = WorkPermitService::docType,
        .list = [] { return WorkPermitService::listLogs(); },
        .idOf = [](const WorkPermitLog& log) { return log.id; },
        .archive =
            [](const WorkPermitLog& log, RebuildRun& run) {
                const WorkPermitChildren c = WorkPermitService::children(log.id);
                run.put(WorkPermitPdf::buildBytes(log, c.checks, c.managers, c.risks, log.signatures),
                        WorkPermitPdf::archiveEntry(log));
            },
    });
}

// 3 교육일지: a draft (neither kind nor contents) is no document yet and fails without a line
RebuildBlock educationBlock()
{
    return recordBlock<EducationLog>({
        .number = 3,
        .label = QStringLiteral("교육일지"),
        .docType = EducationLogService::docType,
        .list = [] { return EducationLogService::list(); },
        .idOf = [](const EducationLog& log) { return log.id; },
        .archive =
            [](const EducationLog& log, RebuildRun& run) {
                if (log.isDraft()) {
                    run.countFail();
                    return;
                }
                run.put(EduLogPdf::buildBytes(log, log.id),
                        {.docType = QStringLiteral("교육일지"), .siteId = log.siteId.value_or(QString()),
                         .sourceDocId = log.id, .title = QStringLiteral("교육일지"),
                         .workDate = rebuildDate(log.logDate)});
            },
    });
}

// 14 사진대지
RebuildBlock photoSheetBlock()
{
    return recordBlock<PhotoSheet>({
        .number = 14,
        .label = QStringLiteral("사진대지"),
        .docType = PhotoSheetService::docType,
        .list = [] { return PhotoSheetService::listSheets(); },
        .idOf = [](const PhotoSheet& sheet) { return sheet.id; },
        .archive =
            [](const PhotoSheet& sheet, RebuildRun& run) {
                run.put(PhotoSheetPdf::buildBytes(sheet), PhotoSheetService::archiveEntry(sheet));
            },
    });
}

// 15 보호구 지급대장: the PDF names the site, or none when the site is gone.
RebuildBlock ppeBlock()
{
    return recordBlock<PpeLog>({
        .number = 15,
        .label = QStringLiteral("보호구 지급대장"),
        .docType = PpeLogService::docType,
        .list = [] { return PpeLogService::listLogs(); },
        .idOf = [](const PpeLog& log) { return log.id; },
        .archive =
            [](const PpeLog& log, RebuildRun& run) {
                run.put(PpePdf::buildBytes(log, run.siteName(log.siteId)),
                        {.docType = PpeLogService::docType, .siteId = log.siteId.value_or(QString()),
                         .sourceDocId = log.id, .title = PpePdf::archiveTitle(log),
                         .workDate = rebuildDate(log.issueDate)});
            },
    });
}

// 4 TBM 일지 (drafts included)
RebuildBlock tbmBlock()
{
    return recordBlock<TbmLog>({
        .number = 4,
        .label = TbmService::docType,
        .docType = TbmService::docType,
        .list = [] { return TbmService::listLogs(); },
        .idOf = [](const TbmLog& log) { return log.id; },
        .archive =
            [](const TbmLog& log, RebuildRun& run) { run.put(RaTbmPdf::buildFromStore(log), RaTbmPdf::archiveEntry(log)); },
    });
}

// 5 위험성평가·수시
RebuildBlock susiBlock()
{
    return recordBlock<RaSusi>({
        .number = 5,
        .label = QStringLiteral("위험성평가·수시"),
        .docType = QStringLiteral("위험성평가"),
        .list = [] { return RiskAssessmentService::listSusi(); },
        .idOf = [](const RaSusi& susi) { return susi.id; },
        .archive =
            [](const RaSusi& susi, RebuildRun& run) {
                run.put(RaSusiPdf::buildBytes(susi, RiskAssessmentService::listSusiItems(susi.id)),
                        RaSusiPdf::archiveEntry(susi));
            },
    });
}

// 6 위험성평가·정기
RebuildBlock regularBlock()
{
    return recordBlock<RaRegular>({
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
    });
}

// 7 위험성평가 회의록
RebuildBlock meetingBlock()
{
    return recordBlock<RaMeetingLog>({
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
    });
}

// 8 안전보건협의체 회의록
RebuildBlock councilBlock()
{
    return recordBlock<SafetyCouncilLog>({
        .number = 8,
        .label = SafetyCouncilPdf::docType,
        .docType = SafetyCouncilPdf::docType,
        .list = [] { return SafetyCouncilService::listLogs(); },
        .idOf = [](const SafetyCouncilLog& log) { return log.id; },
        .archive =
            [](const SafetyCouncilLog& log, RebuildRun& run) {
                run.put(SafetyCouncilPdf::buildStored(log), SafetyCouncilPdf::archiveEntry(log));
            },
    });
}

// 9 일일안전·순회점검
RebuildBlock dailyCheckBlock()
{
    return recordBlock<DailyCheckLog>({
        .number = 9,
        .label = DailyCheck::docType,
        .docType = DailyCheck::docType,
        .list = [] { return DailyCheckService::listLogs(); },
        .idOf = [](const DailyCheckLog& log) { return log.id; },
        .archive =
            [](const DailyCheckLog& log, RebuildRun& run) {
                run.put(DailyCheckPdf::buildBytes(log, DailyCheckService::listItems(log.id)),
                        DailyCheckPdf::archiveEntry(log));
            },
    });
}

// 11 안전업무일지
RebuildBlock safetyWorkLogBlock()
{
    return recordBlock<SafetyWorkLog>({
        .number = 11,
        .label = SafetyWorkLog::docType,
        .docType = SafetyWorkLog::docType,
        .list = [] { return SafetyWorkLogService::getAll(); },
        .idOf = [](const SafetyWorkLog& log) { return log.id; },
        .archive =
            [](const SafetyWorkLog& log, RebuildRun& run) {
                run.put(SafetyWorkLogPdf::buildBytes(log), SafetyWorkLogPdf::archiveEntry(log));
            },
    });
}

// The day of a hazard report: its upload, else when it was found, else today.
QDate hazardReportDate(const HazardReport& report)
{
    for (const QString& text : {report.reportUploadedAt, report.foundAt}) {
        const QDateTime at = localTimestamp(text);
        if (at.isValid())
            return at.date();
    }
    return rebuildDate(std::nullopt);
}

// 16 위험 및 조치확인서: the worker app's own PDF, archived unchanged.
RebuildBlock hazardReportBlock()
{
    return recordBlock<HazardReport>({
        .number = 16,
        .label = ActionReportService::docType,
        .docType = ActionReportService::docType,
        .list = [] { return ActionReportService::listWithPdf(); },
        .idOf = [](const HazardReport& report) { return report.id; },
        .archive =
            [](const HazardReport& report, RebuildRun& run) {
                if (report.reportPdfUrl.isEmpty() || report.siteId.isEmpty()) {
                    run.countFail();
                    return;
                }
                const QByteArray pdf = DocumentArchiveService::fetchStoredPdf(report.reportPdfUrl);
                const QString title = report.content.trimmed();
                const bool stored = DocumentArchiveService::upsert(
                    {.docType = ActionReportService::docType, .siteId = report.siteId,
                     .siteName = report.siteName.value_or(run.siteName(report.siteId)), .sourceDocId = report.id,
                     .title = title.isEmpty() ? ActionReportService::docType : title,
                     .workDate = hazardReportDate(report), .source = QStringLiteral("mobile")},
                    pdf);
                stored ? run.countOk() : run.countFail();
            },
    });
}

// 12 산업안전보건관리비
RebuildBlock safetyHealthCostBlock()
{
    return recordBlock<SafetyHealthCost>({
        .number = 12,
        .label = SafetyHealthCostPdf::docName,
        .docType = SafetyHealthCostService::docType,
        .list = [] { return SafetyHealthCostService::list(); },
        .idOf = [](const SafetyHealthCost& s) { return s.id; },
        .archive =
            [](const SafetyHealthCost& s, RebuildRun& run) {
                run.put(SafetyHealthCostPdf::buildBytes(s, s.id), costpdf::archiveEntry(SafetyHealthCostPdf::docName, s, s.id));
            },
        .note = [](const SafetyHealthCost& s) { return QStringLiteral(" ym=") + s.yearMonth; },
    });
}

// 13 환경관리비
RebuildBlock envCostBlock()
{
    return recordBlock<EnvironmentalCost>({
        .number = 13,
        .label = EnvCostPdf::docName,
        .docType = EnvironmentalCostService::docType,
        .list = [] { return EnvironmentalCostService::list(); },
        .idOf = [](const EnvironmentalCost& s) { return s.id; },
        .archive =
            [](const EnvironmentalCost& s, RebuildRun& run) {
                run.put(EnvCostPdf::buildBytes(s, s.id), costpdf::archiveEntry(EnvCostPdf::docName, s, s.id));
            },
        .note = [](const EnvironmentalCost& s) { return QStringLiteral(" ym=") + s.yearMonth; },
    });
}

// 10 체감온도 측정일지: read per site, so a deleted site's logs are not rebuilt.
RebuildBlock heatIndexBlock()
{
    return {10, HeatIndexService::docType, [](const RebuildRun& run, QList<RebuildJob>& jobs) {
                for (const Site& site : run.sites())
                    for (const HeatIndexLog& log : HeatIndexService::listLogs(site.id))
                        jobs.append({log.id, {}, [log](RebuildRun& run) {
                                         run.put(HeatIndexPdf::buildBytes(log, HeatIndexService::getMeasurements(log.id)),
                                                 {.docType = HeatIndexService::docType,
                                                  .siteId = log.siteId.value_or(QString()), .sourceDocId = log.id,
                                                  .title = HeatIndexService::docType,
                                                  .workDate = rebuildDate(log.logDate)});
                                     }});
            },
            HeatIndexService::docType};
}

} // namespace

QList<RebuildBlock> ArchiveRegistry::rebuildBlocks()
{
    // Blocks 1 to 16 in the order the rebuild runs them; a document adds its own here.
    return {
        workPlanBlock(),
        workPermitBlock(),
        educationBlock(),
        tbmBlock(),
        susiBlock(),
        regularBlock(),
        meetingBlock(),
        councilBlock(),
        dailyCheckBlock(),
        heatIndexBlock(),
        safetyWorkLogBlock(),
        safetyHealthCostBlock(),
        envCostBlock(),
        photoSheetBlock(),
        ppeBlock(),
        hazardReportBlock(),
    };
}

QList<SourceDeleteBranch> ArchiveRegistry::sourceDeleteBranches()
{
    return {
        {QStringLiteral("작업계획서"), [](const QString& id) { WorkPlanService::softDelete(id); }},
        {WorkPermitService::docType, [](const QString& id) { WorkPermitService::softDeleteLog(id); }},
        {TbmService::docType, [](const QString& id) { TbmService::softDeleteLog(id); }},
        {QStringLiteral("위험성평가"),
         [](const QString& id) {
             // Regular and ad-hoc assessments share the type: only the table holding the id changes.
             softDeleteInAny({[&] { RiskAssessmentService::softDeleteSusi(id); },
                              [&] { RiskAssessmentService::softDeleteRegular(id); },
                              [&] { RiskAssessmentService::softDeleteInitial(id); }});
         }},
        {RaMeetingService::docType,
         [](const QString& id) {
             if (!RaMeetingService::softDeleteLog(id))
                 throw std::runtime_error(noRowChangedMessage.toStdString());
         }},
        {QStringLiteral("사진대지"), [](const QString& id) { PhotoSheetService::softDeleteSheet(id); }},
        {QStringLiteral("교육일지"), [](const QString& id) { EducationLogService::softDelete(id); }},
        {SafetyCouncilPdf::docType, [](const QString& id) { SafetyCouncilService::softDeleteLog(id); }},
        {SafetyHealthCostService::docType, [](const QString& id) { SafetyHealthCostService::softDelete(id); }},
        {EnvironmentalCostService::docType, [](const QString& id) { EnvironmentalCostService::softDelete(id); }},
        {SafetyWorkLog::docType, [](const QString& id) { SafetyWorkLogService::softDelete(id); }},
        {DailyCheck::docType, [](const QString& id) { DailyCheckService::softDeleteLog(id); }},
        {ActionReportService::docType, [](const QString& id) { ActionReportService::softDelete(id); }},
        {HeatIndexService::docType, [](const QString& id) { HeatIndexService::deleteLog(id); }},
        {PpeLogService::docType, [](const QString& id) { PpeLogService::softDeleteLog(id); }},
    };
}

} // namespace veltaro
