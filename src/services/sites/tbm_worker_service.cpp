/*
 * Lists a site's undeleted attendees, adds new ones and stores their signatures; ordering is done
 * here by sortRoster and not asked of the server.
 */
#include "services/sites/tbm_worker_service.h"

#include "platform/backend/backend_client.h"

#include <algorithm>

namespace veltaro {

namespace {
PostgrestQuery roster() { return Backend::client().from(QStringLiteral("tbm_workers")); }
} // namespace

// Compares work types first and names only on a tie: no type with name B comes before type A with
// name A. Being stable, the sort keeps the incoming order of entries equal in both.
void TbmWorkerService::sortRoster(QList<TbmWorker>& workers)
{
    std::stable_sort(workers.begin(), workers.end(), [](const TbmWorker& a, const TbmWorker& b) {
        const int byType = QString::compare(a.workType.value_or(QString()), b.workType.value_or(QString()));
        return byType != 0 ? byType < 0 : QString::compare(a.name, b.name) < 0;
    });
}

QList<TbmWorker> TbmWorkerService::list(const QString& siteId)
{
    PostgrestQuery query = roster();
    query.select().isNull(QStringLiteral("deleted_at")).eq(QStringLiteral("site_id"), siteId);
    QList<TbmWorker> workers;
    for (const QJsonValue& row : query.execute())
        workers << TbmWorker::fromMap(row.toObject());
    sortRoster(workers);
    return workers;
}

TbmWorker TbmWorkerService::add(const TbmWorker& worker)
{
    // Selecting after the insert returns the stored row, which is how the new id reaches the
    // caller.
    return TbmWorker::fromMap(roster().insert(worker.toInsert()).select().single());
}

void TbmWorkerService::setSignature(const QString& id, const QString& signatureBase64)
{
    roster().update({{QStringLiteral("signature"), signatureBase64}}).eq(QStringLiteral("id"), id).execute();
}

} // namespace veltaro
