#include "desktop/screen_registry.h"

namespace veltaro {

void registerCostScreens(ScreenRegistry& registry)
{
    (void)registry;
}

} // namespace veltaro
