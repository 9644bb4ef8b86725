/*
 * Registers the work-plan and work-permit pages under their route names. The two tabs are
 * registered by type alone, while each editor gets a factory that unpacks the route's `extra` map
 * into constructor arguments and passes a close callback that pops the router.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/workplan/work_permit_tab.h"
#include "desktop/screens/workplan/work_permit_write.h"
#include "desktop/screens/workplan/work_plan_permit_tab.h"
#include "desktop/screens/workplan/work_plan_write.h"
#include "models/sites/site.h"
#include "theme/style_scope.h"

#include <QPointer>

namespace veltaro {

void registerWorkplanScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::workplan);
    registry.add<WorkPlanPermitTab>(QStringLiteral("WorkPlanPermitTab"));
    registry.add(QStringLiteral("WorkPlanWrite"), [](const RouteState& state) -> QWidget* {
        const QVariant log = state.extra.value(QStringLiteral("log"));
        const QVariant type = state.extra.value(QStringLiteral("type"));
        // The close callback can outlive the router; the guarded pointer then reads null and the
        // pop is skipped.
        QPointer<DesktopRouter> router = state.router;
        // An absent "log" or "type" fails canConvert and becomes nullopt or null, and an absent
        // "site" a default Site. The kind is looked up again by its key because the constructor
        // takes a pointer, and the copy taken out of the variant dies with this statement.
        return new WorkPlanWrite(
            state.extra.value(QStringLiteral("site")).value<Site>(),
            log.canConvert<WorkPlanLog>() ? std::optional(log.value<WorkPlanLog>()) : std::nullopt,
            type.canConvert<WorkPlanType>() ? WorkPlanType::byKey(type.value<WorkPlanType>().key) : nullptr,
            [router] {
                if (router)
                    router->pop();
            },
            state.host);
    });
    registry.add<WorkPermitTab>(QStringLiteral("WorkPermitTab"));
    registry.add(QStringLiteral("WorkPermitWrite"), [](const RouteState& state) -> QWidget* {
        const QVariant log = state.extra.value(QStringLiteral("log"));
        QPointer<DesktopRouter> router = state.router;
        return new WorkPermitWrite(
            state.extra.value(QStringLiteral("site")).value<Site>(),
            log.canConvert<WorkPermitLog>() ? std::optional(log.value<WorkPermitLog>()) : std::nullopt,
            [router] {
                if (router)
                    router->pop();
            },
            state.host);
    });
}

} // namespace veltaro
