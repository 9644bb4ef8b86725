/*
 * Turns saved records into references that keep their own copy of the record.
 */
#include "support/site_ref.h"

#include "models/sites/site.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_service.h"

#include <stdexcept>

namespace veltaro::test {

// Copies of a SiteRef share this one const record; assigning to `id` or `name` later leaves it
// unchanged.
SiteRef::SiteRef(const Site& site) : id(site.id), name(site.name), record_(std::make_shared<const Site>(site)) {}

const Site& SiteRef::record() const
{
    // Reached also through the conversion to Site, so a default SiteRef throws there too.
    if (!record_)
        throw std::logic_error("SiteRef holds no site");
    return *record_;
}

SiteRef saveSite(const QString& name) { return saveSite(SiteSaveArgs{.name = name}); }

SiteRef saveSite(const SiteSaveArgs& args) { return SiteRef(SiteService::save(args)); }

void deleteSite(const QString& id) { SiteService::softDelete(id); }

} // namespace veltaro::test
