/*
 * Holds a test's site fixture over state shared by the whole process: the site scope, the clock
 * and the signed-in account. The constructor clears the scope and installs the clock before it
 * signs in, so the sign-in already runs under both.
 */
#include "support/sample_sites.h"

#include "models/sites/site.h"
#include "services/archive/archive_rebuild.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "support/ticking_clock.h"

namespace veltaro::test {

SampleSites::SampleSites(std::optional<QDateTime> now, const QString& adminName) : clockPinned_(now.has_value())
{
    SiteScope::resetForTesting();
    if (now)
        Clock::setInstance(std::make_shared<TickingClock>(*now));
    backend.signInAsNewUser(QString::fromLatin1(adminEmail), adminName, QStringLiteral("admin"));
}

SampleSites::~SampleSites()
{
    // Only a clock installed by this constructor is taken out; without `now`, whatever clock is
    // set stays.
    if (clockPinned_)
        Clock::setInstance(nullptr);
    SiteScope::resetForTesting();
}

SiteRef SampleSites::addSite(const QString& name) { return saveSite(name); }

SiteRef SampleSites::addSite(const SiteSaveArgs& args) { return saveSite(args); }

QString SampleSites::addManager(const QString& email, const QString& displayName, const QString& siteId)
{
    return backend.createUser(email, displayName, QStringLiteral("site_manager"), siteId);
}

void SampleSites::signInAdmin() { backend.signIn(QString::fromLatin1(adminEmail)); }

// The sites are read at this call, before the run is built.
std::unique_ptr<RebuildRun> rebuildRunOfVisibleSites() { return std::make_unique<RebuildRun>(SiteService::getAll()); }

} // namespace veltaro::test
