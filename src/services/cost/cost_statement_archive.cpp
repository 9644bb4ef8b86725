#include "services/cost/cost_statement_archive.h"

#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "services/sites/site_names.h"

#include <QDebug>

namespace veltaro {

namespace {

QString statementSiteName(const QString& siteId)
{
    if (siteId.isEmpty())
        return {};
    return siteNameById(siteId);
}

template <typename Statement>
void archiveStored(const QString& docType, const Statement& statement, const QString& id,
                   const std::function<QByteArray()>& build)
{
    ArchiveQueue::runInTurn(docType, id, [&] {
        ArchiveEntry entry = costpdf::archiveEntry(docType, statement, id);
        // The site's name is read beside the PDF's own reads.
        QByteArray bytes;
        std::exception_ptr buildFailure;
        runTogether({[&] { entry.siteName = statementSiteName(entry.siteId); },
                     [&] {
                         try {
                             bytes = build();
                         } catch (...) {
                             buildFailure = std::current_exception();
                         }
                     }});
        costpdf::archiveStatement(
            [&] {
                if (buildFailure)
                    std::rethrow_exception(buildFailure);
                return bytes;
            },
            entry);
    });
}

void logArchiveFailure(const QString& docType)
{
    qDebug().noquote() << docType + QStringLiteral(" 보관 허브 업로드 실패: ") + errorText(std::current_exception());
}

} // namespace

void CostStatementArchive::refresh(const QString& docType, const QString& statementId)
{
    try {
        if (docType == SafetyHealthCostPdf::docName)
            archive(SafetyHealthCostService::getById(statementId), statementId);
        else if (docType == EnvCostPdf::docName)
            archive(EnvironmentalCostService::getById(statementId), statementId);
    } catch (...) {
        logArchiveFailure(docType);
    }
}

void CostStatementArchive::archive(const SafetyHealthCost& statement, const QString& statementId)
{
    try {
        archiveStored(SafetyHealthCostPdf::docName, statement, statementId,
                      [&] { return SafetyHealthCostPdf::buildBytes(statement, statementId); });
    } catch (...) {
        logArchiveFailure(SafetyHealthCostPdf::docName);
    }
}

void CostStatementArchive::archive(const EnvironmentalCost& statement, const QString& statementId)
{
    try {
        archiveStored(EnvCostPdf::docName, statement, statementId,
                      [&] { return EnvCostPdf::buildBytes(statement, statementId); });
    } catch (...) {
        logArchiveFailure(EnvCostPdf::docName);
    }
}

void CostStatementArchive::refreshSoon(const QString& docType, const QString& statementId)
{
    ArchiveQueue::request(docType, statementId, [docType, statementId] { refresh(docType, statementId); });
}

} // namespace veltaro
