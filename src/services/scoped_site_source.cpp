/*
 * Supplies the list of sites through a replaceable loader, falling back to a backend read. That
 * read combines the signed-in profile, the sites not marked deleted and the stored selection. The
 * installed loader is shared between threads, so both load and set reach it under one mutex.
 */
#include "services/scoped_site_source.h"

#include "models/profile.h"
#include "platform/backend/backend_client.h"
#include "services/site_scope.h"

#include <QJsonArray>
#include <QMutex>

namespace veltaro {

namespace {
QMutex loaderMutex;

ScopedSiteSource::Loader& installed()
{
    static ScopedSiteSource::Loader loader;
    return loader;
}

std::optional<Profile> signedInProfile(BackendClient& db)
{
    const std::optional<AuthUser> user = db.auth().currentUser();
    if (!user)
        return std::nullopt;
    const std::optional<QJsonObject> row =
        db.from(QStringLiteral("profiles")).select().eq(QStringLiteral("id"), user->id).maybeSingle();
    return row ? std::optional<Profile>(Profile::fromJson(*row)) : std::nullopt;
}

QList<Site> loadFromBackend()
{
    auto& db = Backend::client();
    const std::optional<Profile> profile = signedInProfile(db);
    QList<Site> sites;
    const QJsonArray rows = db.from(QStringLiteral("sites")).select().isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"), false).execute();
    for (const QJsonValue& row : rows)
        sites.append(Site::fromJson(row.toObject()));
    // The selection has to be loaded before selected() is read in the next line.
    SiteScope::ensureLoaded();
    return scopedSites(profile, sites, SiteScope::selected());
}
} // namespace

QList<Site> ScopedSiteSource::load()
{
    Loader loader;
    {
        // The loader is copied under the lock and run after it, so a slow request does not block
        // set, and a loader may itself call set without deadlocking.
        QMutexLocker lock(&loaderMutex);
        loader = installed();
    }
    return loader ? loader() : loadFromBackend();
}

void ScopedSiteSource::set(Loader loader)
{
    QMutexLocker lock(&loaderMutex);
    installed() = std::move(loader);
}

} // namespace veltaro
