/*
 * Registers the archive pages under the names the router looks up. Screens with a plain
 * constructor are added by type; those that need route parameters, query values or extras get a
 * factory that unpacks the RouteState and passes its host on. The style scope is set ahead of the
 * screens it is meant for, so the order of the calls matters.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/archive/doc_archive_screen.h"
#include "desktop/screens/archive/document_calendar_screen.h"
#include "desktop/screens/archive/notice_screen.h"
#include "desktop/screens/archive/site_file_detail_screen.h"
#include "desktop/screens/archive/site_file_screen.h"
#include "desktop/screens/archive/site_file_write_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerArchiveScreens(ScreenRegistry& registry)
{
    // The notice board reads only its own part's rules: a page reads its sheet at every visit.
    registry.setStyle(StyleScope::notices);
    registry.add<NoticeScreen>(QStringLiteral("NoticeScreen"));
    registry.setStyle(StyleScope::archive);
    registry.add<SiteFileScreen>(QStringLiteral("SiteFileScreen"));
    registry.add(QStringLiteral("SiteFileDetailScreen"), [](const RouteState& state) -> QWidget* {
        return new SiteFileDetailScreen(state.param(QStringLiteral("id")), state.host);
    });
    // "new" reads the list's "site" and "cat"; ":id/edit" edits that post.
    registry.add(QStringLiteral("SiteFileWriteScreen"), [](const RouteState& state) -> QWidget* {
        // An id selects editing and leaves site and category empty; without one the screen starts
        // a new post from the two query values.
        const QString id = state.param(QStringLiteral("id"));
        if (!id.isEmpty())
            return new SiteFileWriteScreen(id, std::nullopt, std::nullopt, state.host);
        return new SiteFileWriteScreen(std::nullopt, state.query(QStringLiteral("site")),
                                       state.query(QStringLiteral("cat")), state.host);
    });
    registry.add<DocumentCalendarScreen>(QStringLiteral("DocumentCalendarScreen"));
    registry.add(QStringLiteral("DocArchiveScreen"), [](const RouteState& state) -> QWidget* {
        // A route that does not pass "editable" opens the archive as editable.
        return new DocArchiveScreen(state.extra.value(QStringLiteral("editable"), true).toBool(), state.host);
    });
}

} // namespace veltaro
