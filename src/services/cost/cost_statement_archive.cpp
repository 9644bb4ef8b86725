#include "services/cost/cost_statement_archive.h"

#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"

#include <QDebug>

namespace veltaro {

namespace {

// A statement's PDF does not read its site: the name is read beside the build.
template <typename Statement>
void archiveStored(const QString& docType, const Statement& statement, const QString& id,
                   const std::function<QByteArray()>& build)
{
    archiveNow(build, costpdf::archiveEntry(docType, statement, id), SiteNameOf::readBeside);
}

template <typename Statement>
void archiveInBackgroundOf(const QString& docType, const Statement& statement, const QString& id,
                           std::function<QByteArray()> build)
{
    archiveInBackground(std::move(build), costpdf::archiveEntry(docType, statement, id), SiteNameOf::readBeside);
}

} // namespace

void CostStatementArchive::archive(const SafetyHealthCost& statement, const QString& statementId)
{
    archiveStored(SafetyHealthCostPdf::docName, statement, statementId,
                  [&] { return SafetyHealthCostPdf::buildBytes(statement, statementId); });
}

void CostStatementArchive::archive(const EnvironmentalCost& statement, const QString& statementId)
{
    archiveStored(EnvCostPdf::docName, statement, statementId,
                  [&] { return EnvCostPdf::buildBytes(statement, statementId); });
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
// A background run of a statement as stored: read, then archived in the same turn. Owed from
// the moment it is asked for, under the document type as its title until it is read. The
// statement with its site's name and what it prints besides are read together, so the run
// costs the round trips of one read, the upload and the filing.
struct CostRefreshRun {
    ArchiveEntry owed;

    void operator()() const
    {
        try {
            if (owed.docType == SafetyHealthCostPdf::docName)
                run<SafetyHealthCostService, SafetyHealthCostPdf>();
            else if (owed.docType == EnvCostPdf::docName)
                run<EnvironmentalCostService, EnvCostPdf>();
        } catch (...) {
            const QString reason = errorText(std::current_exception());
            qDebug().noquote() << owed.docType + QStringLiteral(" 보관 허브 업로드 실패: ") + reason;
            ArchiveRetry::failed(owed, reason, *this);
        }
    }

    template <typename Service, typename Pdf>
    void run() const
    {
        const QString& id = owed.sourceDocId;
        decltype(Service::getWithSiteName(id)) stored;
        typename Pdf::Contents contents;
        runTogether({[&] { stored = Service::getWithSiteName(id); }, [&] { contents = Pdf::readContents(id); }});
        const auto& statement = stored.first;
        const QString& siteName = stored.second;
        ArchiveEntry entry = costpdf::archiveEntry(owed.docType, statement, id);
        if (entry.siteId.isEmpty()) {
            ArchiveRetry::landed(owed); // a statement without a site is not archived
            return;
        }
        entry.siteName = siteName;
        archiveInTurn([statement, contents] { return Pdf::buildBytes(statement, contents); }, entry,
                      siteName.isEmpty() ? SiteNameOf::readBeside : SiteNameOf::entry);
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
