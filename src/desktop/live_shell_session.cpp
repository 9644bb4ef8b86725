/*
 * Answers each session call by forwarding it to the static account and site services, so the
 * object holds no state of its own.
 */
#include "desktop/live_shell_session.h"

#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_service.h"

namespace veltaro {

std::optional<Profile> LiveShellSession::currentProfile() const { return AuthService::currentProfile(); }
QList<Site> LiveShellSession::listSites() const { return SiteService::knownUnfiltered(); }
void LiveShellSession::signOut() { AuthService::signOut(); }

} // namespace veltaro
