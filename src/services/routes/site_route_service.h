#pragma once

#include "models/routes/site_route.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

// Route drawings (`site_routes`) and their images in the bucket `site-routes`. Rows are
// deleted outright; no stored object is ever removed (a duplicate shares its source's).
// Nothing here catches: failures reach the caller.
class SiteRouteService {
public:
    static inline const QString table = QStringLiteral("site_routes");
    static inline const QString bucket = QStringLiteral("site-routes");

    struct StoredImage {
        QString url;
        QString path;
    };

    // Every drawing of the site, most recently updated first (never updated ones last).
    static QList<SiteRoute> listBySite(const QString& siteId);
    // Inserts the drawing; without created_by it is the signed-in user (null when signed out).
    static SiteRoute create(const SiteRoute& route);
    // Writes the columns and updated_at (now, with its offset). Throws when no row matched,
    // so a drawing deleted meanwhile is never reported as saved.
    static void update(const QString& id, const QJsonObject& values);
    static void remove(const QString& id);
    // A copy named "<name> (복사)" ("(복사)" for a blank name) sharing the source's images,
    // layout and creator. Throws when the source is not found.
    static SiteRoute duplicate(const QString& id);
    // Stores the bytes at "<kind>/<site id>/<epoch ms>_<32 hex digits>.<extension>", replacing
    // what is there. The random part keeps the public URL from being guessed from the site id.
    static StoredImage uploadImage(const QString& siteId, const QString& kind, const QString& fileName,
                                   const QByteArray& bytes);

    // The object key uploadImage uses. The extension is what follows the file name's last
    // "." when it is only ASCII letters and digits (case kept), else "png".
    static QString objectPath(const QString& siteId, const QString& kind, const QString& fileName, qint64 epochMs,
                              const QString& randomPart);
};

// The site's icon palette (`site_route_icons`). Failures reach the caller.
class SiteRouteIconService {
public:
    static inline const QString table = QStringLiteral("site_route_icons");

    // By name, ascending.
    static QList<SiteRouteIcon> listBySite(const QString& siteId);
    static SiteRouteIcon add(const QString& siteId, const QString& name, const QString& url, const QString& path);
    // The stored picture stays: drawings that placed it keep showing it.
    static void remove(const QString& id);
};

} // namespace veltaro
