/*
 * Gives the worker-profile screens the site they work on and its QR token, through an instance
 * that can be replaced. getScoped chooses the site and scopedSiteIds builds on that choice;
 * ensureQrToken reads the stored token and turns to rotateQrToken when there is none. The
 * installed instance sits in one shared slot, read and replaced atomically.
 */
#include "services/worker_site_access.h"

#include "platform/backend/backend_client.h"
#include "services/site_scope.h"
#include "services/site_service.h"

#include <atomic>
#include <stdexcept>

namespace veltaro {

namespace {
// A function-local static exists from its first use, whatever order other statics are built in.
// Reach it only through the atomic load and store.
std::shared_ptr<WorkerSiteAccess>& slot()
{
    static std::shared_ptr<WorkerSiteAccess> access;
    return access;
}

PostgrestQuery sites() { return Backend::client().from(QStringLiteral("sites")); }
} // namespace

WorkerSiteAccess& WorkerSiteAccess::instance()
{
    static BackendWorkerSiteAccess backend;
    const std::shared_ptr<WorkerSiteAccess> set = std::atomic_load(&slot());
    return set ? *set : backend;
}

void WorkerSiteAccess::setInstance(std::shared_ptr<WorkerSiteAccess> access)
{
    std::atomic_store(&slot(), std::move(access));
}

QList<Site> BackendWorkerSiteAccess::getScoped()
{
    PostgrestQuery query = sites();
    // Newest first, because the fallback below takes the first row.
    query.select().isNull(QStringLiteral("deleted_at")).order(QStringLiteral("created_at"), false);
    QList<Site> all;
    for (const QJsonValue& row : query.execute())
        all << Site::fromJson(row.toObject());
    // A selection counts only if it is among the sites just read. With C, B, A newest first,
    // selecting A gives A; no selection, or one that is deleted or unreadable, gives C.
    const std::optional<QString> selected = SiteScope::selected();
    for (const Site& site : all)
        if (selected && site.id == *selected)
            return {site};
    return all.isEmpty() ? QList<Site>{} : QList<Site>{all.first()};
}

QStringList BackendWorkerSiteAccess::scopedSiteIds()
{
    QStringList ids;
    for (const Site& site : getScoped())
        ids << site.id;
    return ids;
}

QString BackendWorkerSiteAccess::ensureQrToken(const QString& siteId)
{
    PostgrestQuery query = sites();
    query.select(QStringLiteral("qr_token")).eq(QStringLiteral("id"), siteId);
    const std::optional<QJsonObject> row = query.maybeSingle();
    // A missing row, a null token and an empty one all become an empty string and lead to a new
    // token. For a missing row, rotateQrToken then throws.
    const QString stored = row ? row->value(QStringLiteral("qr_token")).toString() : QString();
    return stored.isEmpty() ? rotateQrToken(siteId) : stored;
}

QString BackendWorkerSiteAccess::rotateQrToken(const QString& siteId)
{
    const QString token = SiteService::newQrToken();
    // Asking for the id back makes the update answer the rows it changed, so an empty array means
    // that no row took the token.
    const QJsonArray changed = sites()
                                   .update({{QStringLiteral("qr_token"), token}})
                                   .eq(QStringLiteral("id"), siteId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    // A token that no row took would show a QR that leads nowhere.
    if (changed.isEmpty())
        throw std::runtime_error(SiteService::noRowChangedMessage.toStdString());
    return token;
}

} // namespace veltaro
