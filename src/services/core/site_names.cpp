/*
 * Builds a hash from site id to site name; if an id came twice, the later name would stay.
 */
#include "services/core/site_names.h"

#include "services/core/site_service.h"

namespace veltaro {

QHash<QString, QString> liveSiteNames()
{
    QHash<QString, QString> names;
    for (const Site& site : SiteService::knownUnfiltered())
        names.insert(site.id, site.name);
    return names;
}

} // namespace veltaro
