#pragma once

#include <QString>

namespace veltaro {

// Role of an account. Workers use the mobile and web forms; this program treats every
// role other than admin as a site manager.
enum class UserRole { admin, siteManager, worker };

// "hq_manager" is an older name of the site manager; any unknown text reads as worker.
UserRole userRoleFromString(const QString& text);
QString userRoleWireValue(UserRole role);
// The label role pickers show.
QString userRoleLabel(UserRole role);

} // namespace veltaro
