#pragma once

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"

namespace veltaro::test {

// The shell's pages routed on their own, without the sidebar around them: a page under test
// is reached by its path as the sidebar would, and nothing else is built.
inline RouteTable shellRoutesAlone()
{
    RouteTable table;
    table.outside = desktopRoutes().shell;
    return table;
}

} // namespace veltaro::test
