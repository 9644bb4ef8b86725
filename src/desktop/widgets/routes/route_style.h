#pragma once

#include <QString>

namespace veltaro {

// The look of the route tab and editor, by object name and the "routeRole" property, built
// from the theme's colour roles. Set once on each page's root.
QString routesStyleSheet();

} // namespace veltaro
