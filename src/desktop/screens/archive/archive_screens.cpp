#include "desktop/screen_registry.h"
#include "desktop/screens/archive/notice_screen.h"

namespace veltaro {

void registerArchiveScreens(ScreenRegistry& registry)
{
    registry.add<NoticeScreen>(QStringLiteral("NoticeScreen"));
}

} // namespace veltaro
