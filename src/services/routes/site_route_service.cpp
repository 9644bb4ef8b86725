/*
 * Stores route drawings, their images and the icons of a site through the shared backend client.
 * An image goes up first through uploadImage, and the URL and key it returns are then written into
 * a drawing or icon row by separate calls. Duplicating reads a row and hands a renamed copy to
 * create, so both paths share one insert.
 */
#include "services/routes/site_route_service.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "platform/image/scaled_image.h"
#include "services/kit/object_key.h"
#include "services/kit/row_writes.h"

#include <QJsonArray>

namespace veltaro {

namespace {
// Column names shared by the queries of both services.
const QString kId = QStringLiteral("id");
const QString kSiteId = QStringLiteral("site_id");
} // namespace

QList<SiteRoute> SiteRouteService::listBySite(const QString& siteId)
{
    return recordsOf<SiteRoute>(Backend::client()
                                    .from(table)
                                    .select()
                                    .eq(kSiteId, siteId)
                                    .order(QStringLiteral("updated_at"), false, NullsOrder::Last)
                                    .execute());
}

SiteRoute SiteRouteService::create(const SiteRoute& route)
{
    auto& db = Backend::client();
    QJsonObject row = route.toInsert();
    // A creator already set is kept, which is how a duplicate stays credited to the source's
    // creator.
    if (!route.createdBy) {
        const std::optional<AuthUser> user = db.auth().currentUser();
        row.insert(QStringLiteral("created_by"), user ? QJsonValue(user->id) : QJsonValue());
    }
    return SiteRoute::fromMap(db.from(table).insert(row).select().single());
}

void SiteRouteService::update(const QString& id, const QJsonObject& values)
{
    QJsonObject row = values;
    // Inserted after the caller's values, so an updated_at among them is replaced by the current
    // time.
    row.insert(QStringLiteral("updated_at"), isoWithOffset(Clock::instance().now()));
    RowWrites::update(table, id, row);
}

void SiteRouteService::remove(const QString& id) { Backend::client().from(table).remove().eq(kId, id).execute(); }

SiteRoute SiteRouteService::duplicate(const QString& id)
{
    const SiteRoute source = SiteRoute::fromMap(Backend::client().from(table).select().eq(kId, id).single());
    SiteRoute copy = source;
    // The copy must not carry the source's id into the insert, since it is to become a row of its
    // own.
    copy.id.clear();
    const QString name = source.name.trimmed();
    // Trimming only decides whether the name is blank. "Gate " keeps its space and becomes "Gate
    // (복사)", while "   " becomes "(복사)".
    copy.name = name.isEmpty() ? QStringLiteral("(복사)") : source.name + QStringLiteral(" (복사)");
    return create(copy);
}

QString SiteRouteService::objectPath(const QString& siteId, const QString& kind, const QString& fileName,
                                     qint64 epochMs, const QString& randomPart)
{
    // With kind "k", site "s1", time 1700000000000, random part "ab" and file "plan.png" the key
    // is "k/s1/1700000000000_ab.png".
    return kind + QLatin1Char('/') + siteId + QLatin1Char('/') + QString::number(epochMs) + QLatin1Char('_')
           + randomPart + QLatin1Char('.') + plainExtension(fileName);
}

SiteRouteService::StoredImage SiteRouteService::uploadImage(const QString& siteId, const QString& kind,
                                                            const QString& fileName, const QByteArray& bytes)
{
    // Whatever is stored here is drawn as a picture in every drawing of the site.
    requireDecodableImage(bytes, fileName);
    const QString key =
        objectPath(siteId, kind, fileName, Clock::instance().now().toMSecsSinceEpoch(), randomObjectKeyPart());
    const StorageBucket images = Backend::client().storage().from(bucket);
    // The content type is derived from the key, so it agrees with the extension chosen there and
    // not with the raw file name.
    images.upload(key, bytes, contentTypeForKey(key), QStringLiteral("3600"), true);
    // Reached only when the upload did not throw, so a returned URL and key belong to stored
    // bytes.
    return {images.getPublicUrl(key), key};
}

// ---- SiteRouteIconService ----

QList<SiteRouteIcon> SiteRouteIconService::listBySite(const QString& siteId)
{
    return recordsOf<SiteRouteIcon>(
        Backend::client().from(table).select().eq(kSiteId, siteId).order(QStringLiteral("name"), true).execute());
}

SiteRouteIcon SiteRouteIconService::add(const QString& siteId, const QString& name, const QString& url,
                                        const QString& path)
{
    // Only records where the picture is; url and path must come from an upload made beforehand.
    const QJsonObject row{{kSiteId, siteId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("url"), url},
                          {QStringLiteral("path"), path}};
    return SiteRouteIcon::fromMap(Backend::client().from(table).insert(row).select().single());
}

void SiteRouteIconService::remove(const QString& id) { Backend::client().from(table).remove().eq(kId, id).execute(); }

} // namespace veltaro
