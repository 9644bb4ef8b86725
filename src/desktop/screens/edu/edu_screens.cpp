/*
 * Registers the education screens by name under the education style, two by type alone and two
 * through factories that pass on the route's id and host.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/edu/education_log_list_screen.h"
#include "desktop/screens/edu/education_log_photo_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/edu/education_status_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerEduScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::edu);
    registry.add<EducationLogListScreen>(QStringLiteral("EducationLogListScreen"));
    registry.add(QStringLiteral("EducationLogWriteScreen"), [](const RouteState& state) -> QWidget* {
        // An empty id becomes none for the editor, whereas the photo screen below takes its id
        // just as it comes.
        const QString id = state.param(QStringLiteral("id"));
        return new EducationLogWriteScreen(id.isEmpty() ? std::nullopt : std::optional(id), state.host);
    });
    registry.add(QStringLiteral("EducationLogPhotoScreen"), [](const RouteState& state) -> QWidget* {
        return new EducationLogPhotoScreen(state.param(QStringLiteral("id")), state.host);
    });
    registry.add<EducationStatusScreen>(QStringLiteral("EducationStatusScreen"));
}

} // namespace veltaro
