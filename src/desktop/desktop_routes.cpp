#include "desktop/desktop_routes.h"

#include "desktop/form_page_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screens/desktop_forms_screen.h"
#include "desktop/screens/desktop_home_screen.h"
#include "desktop/screens/desktop_placeholder_screen.h"
#include "desktop/screens/manager_approval_settings_screen.h"
#include "desktop/screens/photo_sheet_tab.h"
#include "desktop/screens/site_list_screen.h"
#include "desktop/screens/site_write_screen.h"
#include "desktop/screens/worker_profile_tab_screen.h"
#include "models/site.h"
#include "screens/login_screen.h"

namespace veltaro {

namespace {
RouteDef route(const QString& path, PageSpec page, QList<RouteDef> children = {})
{
    return RouteDef{path, std::move(page), std::move(children), {}};
}

// A built screen that needs nothing from the address.
template <typename Screen>
PageSpec screen()
{
    return {[](const RouteState&) -> QWidget* { return new Screen; }, {}};
}

QVariantMap idArgument(const RouteState& state) { return {{QStringLiteral("id"), state.param(QStringLiteral("id"))}}; }

QVariantMap costArguments(const RouteState& state)
{
    QVariantMap args{{QStringLiteral("round"), costRound(state)}};
    if (state.pathParameters.contains(QStringLiteral("id")))
        args.insert(QStringLiteral("id"), state.param(QStringLiteral("id")));
    return args;
}

QVariantMap heatIndexArguments(const RouteState& state)
{
    const HeatIndexTarget target = heatIndexTarget(state);
    QVariantMap args;
    if (target.site)
        args.insert(QStringLiteral("site"), *target.site);
    if (target.date)
        args.insert(QStringLiteral("date"), target.date->toString(Qt::ISODate));
    return args;
}

QVariantMap editorArguments(const RouteState& state)
{
    QVariantMap args;
    for (auto it = state.extra.cbegin(); it != state.extra.cend(); ++it) {
        const QVariant& value = it.value();
        args.insert(it.key(), value.canConvert<Site>() ? value.value<Site>().name : value.toString());
    }
    return args;
}

// The work plan and permit editors need a site from the caller; without one the
// address shows the plan and permit tab instead.
PageSpec siteEditor(const QString& screen)
{
    const PageSpec editor = pending(screen, editorArguments);
    const PageSpec tab = pending(QStringLiteral("WorkPlanPermitTab"));
    return {[editor, tab](const RouteState& state) { return carriesSite(state) ? editor.build(state) : tab.build(state); },
            screen};
}

PageSpec photoSheetPage()
{
    return {[](const RouteState&) -> QWidget* { return new PhotoSheetTab; }, {}};
}

RouteDef heatIndexRoute()
{
    RouteDef def = route(QStringLiteral("/desktop/heatindex"), pending(QStringLiteral("HeatIndexWriteScreen"), heatIndexArguments));
    def.identity = heatIndexIdentity;
    return def;
}

QList<RouteDef> costRoutes(const QString& base, const QString& prefix)
{
    return {
        route(base, pending(prefix + QStringLiteral("ListScreen"))),
        route(base + QStringLiteral("/new"), pending(prefix + QStringLiteral("WriteScreen"), costArguments)),
        route(base + QStringLiteral("/:id"), pending(prefix + QStringLiteral("WriteScreen"), costArguments),
              {
                  route(QStringLiteral("detail"), pending(prefix + QStringLiteral("DetailScreen"), idArgument)),
                  route(QStringLiteral("proof"), pending(prefix + QStringLiteral("ProofScreen"), idArgument)),
                  route(QStringLiteral("photos"), pending(prefix + QStringLiteral("PhotoScreen"), idArgument)),
              }),
    };
}
} // namespace

PageSpec pending(const QString& screen, PageArguments arguments)
{
    return {[screen, arguments](const RouteState& state) -> QWidget* {
                return new PendingPage(screen, arguments ? arguments(state) : QVariantMap(), state.location);
            },
            screen};
}

PageSpec built(PageFactory factory)
{
    return {std::move(factory), {}};
}

PageSpec placeholder(const QString& title)
{
    return {[title](const RouteState&) -> QWidget* { return new DesktopPlaceholderScreen(title); }, {}};
}

PageSpec framed(const QString& title, PageSpec content)
{
    const PageFactory inner = content.build;
    return {[title, inner](const RouteState& state) -> QWidget* { return new FormPageShell(title, inner(state)); },
            content.pendingScreen};
}

QString costRound(const RouteState& state) { return state.query(QStringLiteral("round")).value_or(defaultCostRound); }

HeatIndexTarget heatIndexTarget(const RouteState& state)
{
    HeatIndexTarget target;
    const QString site = state.query(QStringLiteral("site")).value_or(QString());
    if (!site.isEmpty())
        target.site = site;
    const QDate date = QDate::fromString(state.query(QStringLiteral("date")).value_or(QString()), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        target.date = date;
    return target;
}

QString heatIndexIdentity(const RouteState& state)
{
    const std::optional<QString> site = state.query(QStringLiteral("site"));
    const std::optional<QString> date = state.query(QStringLiteral("date"));
    if ((!site || site->isEmpty()) && !date)
        return QStringLiteral("heatindex-new");
    const auto textOf = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("null")); };
    return QStringLiteral("heatindex-%1-%2").arg(textOf(site), textOf(date));
}

bool carriesSite(const RouteState& state)
{
    return state.extra.value(QStringLiteral("site")).canConvert<Site>();
}

RouteTable desktopRoutes()
{
    RouteTable table;
    table.outside = {route(QStringLiteral("/login"), built([](const RouteState&) -> QWidget* { return new LoginScreen; }))};

    auto& shell = table.shell;
    shell = {
        route(QStringLiteral("/desktop"), built([](const RouteState&) -> QWidget* { return new DesktopHomeScreen; })),
        route(QStringLiteral("/desktop/users"), pending(QStringLiteral("UserManagementScreen"))),
        route(QStringLiteral("/desktop/sites"), built([](const RouteState&) -> QWidget* { return new SiteListScreen; }),
              {
                  route(QStringLiteral("new"),
                        built([](const RouteState&) -> QWidget* { return new SiteWriteScreen(std::nullopt); })),
                  route(QStringLiteral(":id"), built([](const RouteState& state) -> QWidget* {
                            return new SiteWriteScreen(state.param(QStringLiteral("id")));
                        })),
              }),
        route(QStringLiteral("/desktop/forms"), built([](const RouteState&) -> QWidget* { return new DesktopFormsScreen; })),
        route(QStringLiteral("/desktop/approval-settings"),
              built([](const RouteState&) -> QWidget* { return new ManagerApprovalSettingsScreen; })),
        route(QStringLiteral("/desktop/risk"), pending(QStringLiteral("RiskAssessmentScreen"))),
        route(QStringLiteral("/desktop/tbm"), framed(QStringLiteral("TBM 일지"), pending(QStringLiteral("RaTbmTab")))),
        route(QStringLiteral("/desktop/dailycheck"), pending(QStringLiteral("DailyCheckTab"))),
        route(QStringLiteral("/desktop/meeting"),
              framed(QStringLiteral("위험성평가 회의록"), pending(QStringLiteral("RaMeetingTab")))),
        route(QStringLiteral("/desktop/council"),
              framed(QStringLiteral("안전보건협의체 회의록"), pending(QStringLiteral("SafetyCouncilTab")))),
        route(QStringLiteral("/desktop/ppe"),
              framed(QStringLiteral("근로자 정보 및 보호구 지급대장"), pending(QStringLiteral("PpeLedgerTab")))),
        route(QStringLiteral("/desktop/permit"), framed(QStringLiteral("작업허가서"), pending(QStringLiteral("WorkPermitTab")))),
        route(QStringLiteral("/desktop/photosheet"), framed(QStringLiteral("사진대지"), photoSheetPage())),
        route(QStringLiteral("/desktop/workplan"), pending(QStringLiteral("WorkPlanPermitTab")),
              {
                  route(QStringLiteral("write"), siteEditor(QStringLiteral("WorkPlanWrite"))),
                  route(QStringLiteral("permit-write"), siteEditor(QStringLiteral("WorkPermitWrite"))),
              }),
        route(QStringLiteral("/desktop/action-reports"), pending(QStringLiteral("ActionReportScreen"))),
        route(QStringLiteral("/desktop/heatindex/list"), pending(QStringLiteral("HeatIndexListScreen"))),
        heatIndexRoute(),
        route(QStringLiteral("/desktop/notices"), pending(QStringLiteral("NoticeScreen"))),
        route(QStringLiteral("/desktop/monitoring"), pending(QStringLiteral("SystemMonitorScreen"))),
        route(QStringLiteral("/desktop/files"), pending(QStringLiteral("SiteFileScreen")),
              {
                  route(QStringLiteral("new"), pending(QStringLiteral("SiteFileWriteScreen"))),
                  route(QStringLiteral(":id"), pending(QStringLiteral("SiteFileDetailScreen"), idArgument),
                        {route(QStringLiteral("edit"), pending(QStringLiteral("SiteFileWriteScreen"), idArgument))}),
              }),
        route(QStringLiteral("/desktop/calendar"), pending(QStringLiteral("DocumentCalendarScreen"))),
        route(QStringLiteral("/desktop/doc-archive"),
              pending(QStringLiteral("DocArchiveScreen"),
                      [](const RouteState&) { return QVariantMap{{QStringLiteral("editable"), true}}; })),
        route(QStringLiteral("/desktop/workers"), placeholder(QStringLiteral("작업자 관리"))),
        route(QStringLiteral("/desktop/worklog"), pending(QStringLiteral("SafetyWorkLogListScreen")),
              {
                  route(QStringLiteral("new"), pending(QStringLiteral("SafetyWorkLogWriteScreen"))),
                  route(QStringLiteral(":id"), pending(QStringLiteral("SafetyWorkLogDetailScreen"), idArgument),
                        {route(QStringLiteral("edit"), pending(QStringLiteral("SafetyWorkLogWriteScreen"), idArgument))}),
              }),
    };
    shell += costRoutes(QStringLiteral("/desktop/shc"), QStringLiteral("SafetyHealthCost"));
    shell += costRoutes(QStringLiteral("/desktop/env"), QStringLiteral("EnvCost"));
    shell += {
        route(QStringLiteral("/desktop/edu"), pending(QStringLiteral("EducationLogListScreen"))),
        route(QStringLiteral("/desktop/edu/workers"), screen<WorkerProfileTabScreen>()),
        route(QStringLiteral("/desktop/edu/status"), pending(QStringLiteral("EducationStatusScreen"))),
        route(QStringLiteral("/desktop/qr"), pending(QStringLiteral("QrCodeScreen"))),
        route(QStringLiteral("/desktop/qr-store"), pending(QStringLiteral("QrStoreScreen"))),
        route(QStringLiteral("/desktop/edu/new"), pending(QStringLiteral("EducationLogWriteScreen"))),
        route(QStringLiteral("/desktop/edu/:id"), pending(QStringLiteral("EducationLogWriteScreen"), idArgument),
              {route(QStringLiteral("photos"), pending(QStringLiteral("EducationLogPhotoScreen"), idArgument))}),
        route(QStringLiteral("/desktop/settings"), placeholder(QStringLiteral("설정·관리"))),
    };
    return table;
}

} // namespace veltaro
