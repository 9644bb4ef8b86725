#include "desktop/screen_registry.h"
#include "desktop/screens/archive/doc_archive_screen.h"
#include "desktop/screens/archive/document_calendar_screen.h"
#include "desktop/screens/archive/notice_screen.h"

namespace veltaro {

void registerArchiveScreens(ScreenRegistry& registry)
{
    registry.add<NoticeScreen>(QStringLiteral("NoticeScreen"));
    registry.add<DocumentCalendarScreen>(QStringLiteral("DocumentCalendarScreen"));
    registry.add(QStringLiteral("DocArchiveScreen"), [](const RouteState& state) -> QWidget* {
        return new DocArchiveScreen(state.extra.value(QStringLiteral("editable"), true).toBool());
    });
}

} // namespace veltaro
