#include "services/cost/cost_statement_archive.h"

#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/archive/document_archive_service.h"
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

// One background run of a saved statement: the site's name read beside the PDF's own reads,
// then filed; a failure is owed and the run kept to be run again (ArchiveRetry).
struct CostArchiveRun {
    ArchiveEntry entry;
    std::function<QByteArray()> build;

    void operator()() const
    {
        ArchiveEntry named = entry;
        QByteArray bytes;
        std::exception_ptr failure;
        runTogether({[&] {
                         try {
                             named.siteName = statementSiteName(entry.siteId);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                     },
                     [&] {
                         try {
                             bytes = build();
                         } catch (...) {
                             failure = std::current_exception();
                         }
                     }});
        QString reason;
        if (failure)
            reason = errorText(failure);
        else if (DocumentArchiveService::upsert(named, bytes, &reason)) {
            ArchiveRetry::landed(entry);
            return;
        }
        qDebug().noquote() << entry.docType + QStringLiteral(" 보관 허브 업로드 실패: ") + reason;
        ArchiveRetry::failed(entry, reason, *this);
    }
};

template <typename Statement>
void archiveInBackgroundOf(const QString& docType, const Statement& statement, const QString& id,
                           std::function<QByteArray()> build)
{
    const ArchiveEntry entry = costpdf::archiveEntry(docType, statement, id);
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    ArchiveQueue::request(docType, id, CostArchiveRun{entry, std::move(build)});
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

void CostStatementArchive::archiveSoon(const SafetyHealthCost& statement, const QString& statementId)
{
    archiveInBackgroundOf(SafetyHealthCostPdf::docName, statement, statementId,
                          [statement, statementId] { return SafetyHealthCostPdf::buildBytes(statement, statementId); });
}

void CostStatementArchive::archiveSoon(const EnvironmentalCost& statement, const QString& statementId)
{
    archiveInBackgroundOf(EnvCostPdf::docName, statement, statementId,
                          [statement, statementId] { return EnvCostPdf::buildBytes(statement, statementId); });
}

namespace {
// A background run of a statement as stored: read, then archived as CostArchiveRun does. Owed
// from the moment it is asked for, under the document type as its title until it is read.
struct CostRefreshRun {
    ArchiveEntry owed;

    void operator()() const
    {
        try {
            if (owed.docType == SafetyHealthCostPdf::docName) {
                const SafetyHealthCost statement = SafetyHealthCostService::getById(owed.sourceDocId);
                runStored(statement, [statement, id = owed.sourceDocId] {
                    return SafetyHealthCostPdf::buildBytes(statement, id);
                });
            } else if (owed.docType == EnvCostPdf::docName) {
                const EnvironmentalCost statement = EnvironmentalCostService::getById(owed.sourceDocId);
                runStored(statement,
                          [statement, id = owed.sourceDocId] { return EnvCostPdf::buildBytes(statement, id); });
            }
        } catch (...) {
            const QString reason = errorText(std::current_exception());
            qDebug().noquote() << owed.docType + QStringLiteral(" 보관 허브 업로드 실패: ") + reason;
            ArchiveRetry::failed(owed, reason, *this);
        }
    }

    template <typename Statement>
    void runStored(const Statement& statement, std::function<QByteArray()> build) const
    {
        const ArchiveEntry entry = costpdf::archiveEntry(owed.docType, statement, owed.sourceDocId);
        if (entry.siteId.isEmpty()) {
            ArchiveRetry::landed(owed); // a statement without a site is not archived
            return;
        }
        CostArchiveRun{entry, std::move(build)}();
    }
};
} // namespace

void CostStatementArchive::refreshSoon(const QString& docType, const QString& statementId)
{
    const ArchiveEntry owed{.docType = docType, .sourceDocId = statementId, .title = docType};
    ArchiveRetry::starting(owed);
    ArchiveQueue::request(docType, statementId, CostRefreshRun{owed});
}

} // namespace veltaro
