#include "services/archive/archive_registry.h"

#include "services/core/photo_sheet_pdf.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/row_writes.h"
#include "services/risk/risk_assessment_service.h"

#include <exception>
#include <stdexcept>

namespace veltaro {

namespace {

// Runs every soft delete in turn (a failure does not stop the next one) and succeeds when
// one of them changed a row; otherwise the first real failure, or noRowChangedMessage, is
// thrown.
void softDeleteInAny(const QList<std::function<void()>>& deletes)
{
    bool changed = false;
    std::exception_ptr firstError;
    for (const auto& softDelete : deletes) {
        try {
            softDelete();
            changed = true;
        } catch (const std::exception& error) {
            if (!firstError && QString::fromUtf8(error.what()) != noRowChangedMessage)
                firstError = std::current_exception();
        }
    }
    if (changed)
        return;
    if (firstError)
        std::rethrow_exception(firstError);
    throw std::runtime_error(noRowChangedMessage.toStdString());
}

// 14 사진대지
RebuildBlock photoSheetBlock()
{
    return recordBlock<PhotoSheet>({
        .number = 14,
        .label = QStringLiteral("사진대지"),
        .list = [] { return PhotoSheetService::listSheets(); },
        .idOf = [](const PhotoSheet& sheet) { return sheet.id; },
        .archive =
            [](const PhotoSheet& sheet, RebuildRun& run) {
                run.put(PhotoSheetPdf::buildBytes(sheet),
                        {.docType = QStringLiteral("사진대지"), .siteId = sheet.siteId.value_or(QString()),
                         .sourceDocId = sheet.id, .title = sheet.printedTitle(),
                         .workDate = rebuildDate(sheet.sheetDate)});
            },
    });
}

} // namespace

QList<RebuildBlock> ArchiveRegistry::rebuildBlocks()
{
    // Blocks 1 to 16 in the order the rebuild runs them; a document adds its own here.
    return {
        photoSheetBlock(),
    };
}

QList<SourceDeleteBranch> ArchiveRegistry::sourceDeleteBranches()
{
    return {
        {QStringLiteral("위험성평가"),
         [](const QString& id) {
             // Regular and ad-hoc assessments share the type: only the table holding the id changes.
             softDeleteInAny({[&] { RiskAssessmentService::softDeleteSusi(id); },
                              [&] { RiskAssessmentService::softDeleteRegular(id); },
                              [&] { RiskAssessmentService::softDeleteInitial(id); }});
         }},
        {QStringLiteral("사진대지"), [](const QString& id) { PhotoSheetService::softDeleteSheet(id); }},
    };
}

} // namespace veltaro
