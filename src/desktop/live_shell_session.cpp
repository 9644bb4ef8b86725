#include "desktop/live_shell_session.h"

#include "models/core/profile.h"
#include "models/core/site.h"
#include "services/core/auth_service.h"
#include "services/core/site_service.h"

namespace veltaro {

std::optional<Profile> LiveShellSession::currentProfile() const { return AuthService::currentProfile(); }
QList<Site> LiveShellSession::listSites() const { return SiteService::knownUnfiltered(); }
void LiveShellSession::signOut() { AuthService::signOut(); }

} // namespace veltaro
