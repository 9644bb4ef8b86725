#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `site_routes`: a route drawing of a site, kept as a re-editable layout and as a
// finished image (the one work plans embed).
struct SiteRoute {
    QString id; // "" until stored
    std::optional<QString> siteId;
    QString name;
    std::optional<QString> baseImageUrl;
    std::optional<QString> baseImagePath;
    std::optional<QString> resultImageUrl;
    std::optional<QString> resultImagePath;
    QJsonObject layout; // see RouteLayout
    std::optional<QString> createdBy;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Tolerant: a missing or null key gives none ("" for the name), an unreadable timestamp
    // none, the layout goes through RouteLayout::decode.
    static SiteRoute fromMap(const QJsonObject& row);
    // id, created_at and updated_at are never sent; site_id and created_by only when set.
    QJsonObject toInsert() const;

    bool hasResultImage() const { return resultImageUrl && !resultImageUrl->isEmpty(); }
};

// One icon of a site's palette (`site_route_icons`), shared by every drawing of the site.
struct SiteRouteIcon {
    QString id;
    QString name;
    QString url;

    static SiteRouteIcon fromMap(const QJsonObject& row);
};

} // namespace veltaro
