/*
 * Stores work permits with their checks, risks and managers in the backend, and archives a printed
 * copy on request. Reads turn rows straight into records. Each write bumps the shared revision
 * counter after its backend call has returned, so a write that throws leaves the counter as it
 * was. The editor goes through save(), which puts the permit and its three child lists into one
 * DocumentSave, runs it, and builds the archived PDF from the child rows in the answer.
 */
#include "services/workplan/work_permit_service.h"

#include "platform/async/together.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/workplan/work_permit_pdf.h"

#include "platform/backend/backend_client.h"
#include "services/kit/row_writes.h"

namespace veltaro {

namespace {
// Record is deduced from the rows, so the three public replace functions differ only in the list
// they pass, and the bump cannot be forgotten in one of them.
template <typename Record>
void replace(const QString& permitId, const QList<Record>& rows)
{
    replaceChildRecords(permitId, rows);
    WorkPermitService::revision().bump();
}
} // namespace

QList<WorkPermitLog> WorkPermitService::listLogs(const std::optional<QString>& siteId)
{
    return recordsOf<WorkPermitLog>(liveSiteRows(WorkPermitLog::table, siteId, QStringLiteral("permit_date")));
}

WorkPermitLog WorkPermitService::createLog(const WorkPermitLog& log)
{
    // Selecting after the insert asks for the stored row, so the record returned carries the
    // stored id and not the one in `log`.
    const WorkPermitLog created =
        WorkPermitLog::fromMap(Backend::client().from(WorkPermitLog::table).insert(log.toInsert()).select().single());
    revision().bump();
    return created;
}

void WorkPermitService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(WorkPermitLog::table, id, values);
    revision().bump();
}

void WorkPermitService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(WorkPermitLog::table, id);
    revision().bump();
}

QList<WorkPermitCheck> WorkPermitService::listChecks(const QString& permitId)
{
    return childRecords<WorkPermitCheck>(permitId);
}

QList<WorkPermitRisk> WorkPermitService::listRisks(const QString& permitId)
{
    return childRecords<WorkPermitRisk>(permitId);
}

QList<WorkPermitManager> WorkPermitService::listManagers(const QString& permitId)
{
    return childRecords<WorkPermitManager>(permitId);
}

WorkPermitChildren WorkPermitService::children(const QString& permitId)
{
    WorkPermitChildren children;
    // Each task fills a different member, so they need no lock. They hold `children` by reference,
    // so all three must be done before it is returned.
    runTogether({[&] { children.managers = listManagers(permitId); }, [&] { children.risks = listRisks(permitId); },
                 [&] { children.checks = listChecks(permitId); }});
    return children;
}

QString WorkPermitService::save(const EnsureId& ensureId, const WorkPermitForm& form, bool archive)
{
    // The id must be settled first, because the permit and the child rows of this save all refer
    // to it.
    const QString permitId = ensureId(newRowId);
    DocumentSave save;
    // Both the update columns and a full insert are given, since the permit may not exist yet. The
    // id travels as its own argument, so the record is built with an empty one.
    save.put(WorkPermitLog::table, permitId, form.updateValues(), form.record(QString()).toInsert());
    // The returned numbers are kept because records() needs them to find each list's rows in the
    // single answer.
    const int managers = save.replaceRecords(permitId, form.managerRecords());
    const int risks = save.replaceRecords(permitId, form.riskRecords());
    const int checks = save.replaceRecords(permitId, form.checkRecords());
    const QJsonArray answer = save.run();
    WorkPermitChildren stored;
    stored.managers = DocumentSave::records<WorkPermitManager>(answer, managers);
    stored.risks = DocumentSave::records<WorkPermitRisk>(answer, risks);
    stored.checks = DocumentSave::records<WorkPermitCheck>(answer, checks);
    // Bumped before archiving, so open lists need not wait for the PDF.
    revision().bump();
    if (archive) {
        const WorkPermitLog log = form.record(permitId);
        // The PDF is built inside the callable, so a throw there counts as an archive failure and
        // the save still stands.
        archiveNow(
            [&] {
                return WorkPermitPdf::buildBytes(log, stored.checks, stored.managers, stored.risks, form.signatures());
            },
            WorkPermitPdf::archiveEntry(log));
    }
    return permitId;
}

void WorkPermitService::replaceChecks(const QString& permitId, const QList<WorkPermitCheck>& rows)
{
    replace(permitId, rows);
}

void WorkPermitService::replaceRisks(const QString& permitId, const QList<WorkPermitRisk>& rows)
{
    replace(permitId, rows);
}

void WorkPermitService::replaceManagers(const QString& permitId, const QList<WorkPermitManager>& rows)
{
    replace(permitId, rows);
}

RevisionCounter& WorkPermitService::revision() { return RevisionCounter::shared<WorkPermitService>(); }

} // namespace veltaro
