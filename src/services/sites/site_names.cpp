/*
 * Supplies site names for display, in bulk from the remembered list of live sites or singly by a
 * read that also finds deleted ones.
 */
#include "services/sites/site_names.h"

#include "models/sites/site.h"
#include "services/sites/site_service.h"

namespace veltaro {

QHash<QString, QString> liveSiteNames()
{
    QHash<QString, QString> names;
    for (const Site& site : SiteService::knownUnfiltered())
        names.insert(site.id, site.name);
    return names;
}

QString siteNameById(const QString& siteId)
{
    const std::optional<Site> site = SiteService::getById(siteId);
    return site ? site->name : QString();
}

} // namespace veltaro
