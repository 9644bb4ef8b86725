/*
 * Tells the document archive how to rebuild and delete three kinds of documents: the two cost
 * statements and the hazard reports. A rebuild block says how records are listed, identified and
 * filed; statements are rendered to PDF again, while a hazard report's stored PDF is fetched. A
 * delete branch ties a document type to the service call that deletes its source. The registering
 * function only hands over these callbacks and lists or renders nothing itself.
 */
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/action_report_service.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"

namespace veltaro {

namespace {

// The day of a hazard report: its upload, else when it was found, else today.
QDate hazardReportDate(const HazardReport& report)
{
    // The first text that gives a valid time wins: with an unreadable upload time and a found time
    // on 5 March, the day is 5 March.
    for (const QString& text : {report.reportUploadedAt, report.foundAt}) {
        const QDateTime at = localTimestamp(text);
        if (at.isValid())
            return at.date();
    }
    return rebuildDate(std::nullopt);
}

} // namespace

// Each docType used in a block returns in a delete branch at the end, so a further kind needs an
// entry in both places.
void registerCostArchive(ArchiveRegistry& registry)
{
    // 12 산업안전보건관리비
    registry.add(recordBlock<SafetyHealthCost>({
        .number = 12,
        .label = SafetyHealthCostPdf::docName,
        .docType = SafetyHealthCostService::docType,
        .list = [] { return SafetyHealthCostService::list(); },
        .idOf = [](const SafetyHealthCost& s) { return s.id; },
        .archive =
            [](const SafetyHealthCost& s, RebuildRun& run) {
                // The PDF and its entry are made from the same record and id, so the filed
                // document points back to the statement it was printed from.
                run.put(SafetyHealthCostPdf::buildBytes(s, s.id),
                        costpdf::archiveEntry(SafetyHealthCostPdf::docName, s, s.id));
            },
        .note = [](const SafetyHealthCost& s) { return QStringLiteral(" ym=") + s.yearMonth; },
    }));
    // 13 환경관리비
    registry.add(recordBlock<EnvironmentalCost>({
        .number = 13,
        .label = EnvCostPdf::docName,
        .docType = EnvironmentalCostService::docType,
        .list = [] { return EnvironmentalCostService::list(); },
        .idOf = [](const EnvironmentalCost& s) { return s.id; },
        .archive =
            [](const EnvironmentalCost& s, RebuildRun& run) {
                // The same pairing as in the block above, with this statement's own renderer and
                // name.
                run.put(EnvCostPdf::buildBytes(s, s.id), costpdf::archiveEntry(EnvCostPdf::docName, s, s.id));
            },
        .note = [](const EnvironmentalCost& s) { return QStringLiteral(" ym=") + s.yearMonth; },
    }));
    // 16 위험 및 조치확인서: the worker app's own PDF, archived unchanged.
    registry.add(recordBlock<HazardReport>({
        .number = 16,
        .label = ActionReportService::docType,
        .docType = ActionReportService::docType,
        .list = [] { return ActionReportService::listWithPdf(); },
        .idOf = [](const HazardReport& report) { return report.id; },
        .archive =
            [](const HazardReport& report, RebuildRun& run) {
                // Without an address there is nothing to fetch, and without a site the entry has
                // nowhere to belong, so the report is handed to run.fail before any download.
                if (report.reportPdfUrl.isEmpty() || report.siteId.isEmpty()) {
                    run.fail(QStringLiteral("보고서 PDF의 주소나 현장이 없습니다"));
                    return;
                }
                const QByteArray pdf = DocumentArchiveService::fetchStoredPdf(report.reportPdfUrl);
                const QString title = report.content.trimmed();
                QString failure;
                // The report's own site name wins, even an empty one; run.siteName fills in only
                // when it has none. A blank description is replaced by the document type, so no
                // entry goes untitled.
                const bool stored =
                    DocumentArchiveService::upsert({.docType = ActionReportService::docType,
                                                    .siteId = report.siteId,
                                                    .siteName = report.siteName.value_or(run.siteName(report.siteId)),
                                                    .sourceDocId = report.id,
                                                    .title = title.isEmpty() ? ActionReportService::docType : title,
                                                    .workDate = hazardReportDate(report),
                                                    .source = QStringLiteral("mobile")},
                                                   pdf, &failure);
                // upsert tells of a failure by its result and `failure`, so it is passed on here;
                // otherwise the run would not count it.
                stored ? run.countOk() : run.fail(failure);
            },
    }));

    registry.add(SourceDeleteBranch{SafetyHealthCostService::docType,
                                    [](const QString& id) { SafetyHealthCostService::softDelete(id); }});
    registry.add(SourceDeleteBranch{EnvironmentalCostService::docType,
                                    [](const QString& id) { EnvironmentalCostService::softDelete(id); }});
    // softDelete rather than deleteReport: this branch deletes the hazard and its improvements and
    // leaves the archive entry alone.
    registry.add(SourceDeleteBranch{ActionReportService::docType,
                                    [](const QString& id) { ActionReportService::softDelete(id); }});
}

} // namespace veltaro
