#pragma once

#include "services/sites/site_scope.h"

#include <QList>
#include <QString>

namespace veltaro {

// One entry of a role's menu.
struct DesktopMenuItem {
    QString label;
    QString icon; // file name under ":/icons/" without ".svg"
    QString route;
};

// The menu of each role, in order. The home page's shortcuts read the same table.
const QList<DesktopMenuItem>& desktopRoleMenu(DesktopRole role);

} // namespace veltaro
