/*
 * Registers the photo sheet tab by name, setting the core style scope before adding it.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/photosheet/photo_sheet_tab.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerPhotoSheetScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::core);
    registry.add<PhotoSheetTab>(QStringLiteral("PhotoSheetTab"));
}

} // namespace veltaro
