/*
 * Translates roles between the enum, the stored text and the label on screen through one table,
 * which needs a row for each enum member.
 */
#include "models/accounts/user_role.h"

namespace veltaro {

namespace {
struct RoleName {
    UserRole role;
    const char* wire;
    const char* label;
};

constexpr RoleName roleNames[] = {
    {UserRole::admin, "admin", "개발자"}, // as the sidebar names the administrator
    {UserRole::siteManager, "site_manager", "현장관리자"},
    {UserRole::worker, "worker", "현장근로자"},
};

const RoleName& nameOf(UserRole role)
{
    for (const RoleName& name : roleNames)
        if (name.role == role)
            return name;
    // Reached for a value without a table row. The index relies on worker staying third.
    return roleNames[2];
}
} // namespace

UserRole userRoleFromString(const QString& text)
{
    // The table has no row for this name, so it is tested separately; writing the role back gives
    // "site_manager".
    if (text == QLatin1String("hq_manager"))
        return UserRole::siteManager;
    for (const RoleName& name : roleNames)
        if (text == QLatin1String(name.wire))
            return name.role;
    return UserRole::worker;
}

QString userRoleWireValue(UserRole role) { return QString::fromLatin1(nameOf(role).wire); }
QString userRoleLabel(UserRole role) { return QString::fromUtf8(nameOf(role).label); }

} // namespace veltaro
