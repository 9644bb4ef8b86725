#include "desktop/screen_registry.h"
#include "desktop/screens/edu/education_status_screen.h"

namespace veltaro {

void registerEduScreens(ScreenRegistry& registry)
{
    registry.add<EducationStatusScreen>(QStringLiteral("EducationStatusScreen"));
}

} // namespace veltaro
