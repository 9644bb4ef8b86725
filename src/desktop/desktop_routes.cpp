/*
 * Maps the program's desktop addresses to the pages that answer them, and reads from an opened
 * address what its page needs. No widget is made while the table is put together: a page spec
 * holds a function that runs later, with the RouteState of the address being opened, and makes the
 * page inside that state's host. The screen registry, however, is asked while the table is
 * written, so a screen has to be registered before desktopRoutes() runs or its route keeps the
 * pending page. Order in the table is part of its meaning, since the first matching route wins.
 */
#include "desktop/desktop_routes.h"

#include "desktop/form_page_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screen_registry.h"
#include "desktop/screens/home/desktop_placeholder_screen.h"
#include "models/sites/site.h"

namespace veltaro {

namespace {
// Leaves the identity unset, so the matched path decides whether an open page is kept; a route
// that needs a finer rule sets it afterwards, as heatIndexRoute() does.
RouteDef route(const QString& path, PageSpec page, QList<RouteDef> children = {})
{
    return RouteDef{path, std::move(page), std::move(children), {}};
}

// A path without ":id" yields an empty id here, not a missing key, so this belongs on routes that
// declare the parameter.
QVariantMap idArgument(const RouteState& state) { return {{QStringLiteral("id"), state.param(QStringLiteral("id"))}}; }

// Serves both "/new" and "/:id" of the cost editor. "/desktop/shc/7" without a query gives round
// "총괄분" and id "7"; "/desktop/shc/new" gives the round alone.
QVariantMap costArguments(const RouteState& state)
{
    QVariantMap args{{QStringLiteral("round"), costRound(state)}};
    // The key is left out for a new statement, which keeps "no id" distinct from an empty one.
    if (state.pathParameters.contains(QStringLiteral("id")))
        args.insert(QStringLiteral("id"), state.param(QStringLiteral("id")));
    return args;
}

// Goes through heatIndexTarget(), so an empty site or an unreadable date leaves its key out.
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

// Turns the caller's in-memory objects into text. A Site has to be tested for first and shown by
// its name, because toString() gives an empty string for a type it cannot convert.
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
    // Both specs are settled when the table is made; which of the two builds is decided anew each
    // time the address is opened, from what that caller handed over.
    const PageSpec editor = page(screen, editorArguments);
    const PageSpec tab = page(QStringLiteral("WorkPlanPermitTab"));
    return {
        [editor, tab](const RouteState& state) { return carriesSite(state) ? editor.build(state) : tab.build(state); },
        screen, editor.style};
}

RouteDef heatIndexRoute()
{
    RouteDef def =
        route(QStringLiteral("/desktop/heatindex"), page(QStringLiteral("HeatIndexWriteScreen"), heatIndexArguments));
    // The matched path is the same for every site and date, so without this rule a go() to another
    // site would keep the editor already open.
    def.identity = heatIndexIdentity;
    return def;
}

// A statement's four pages replace one another: none stays open under another, so the
// first page, shown again, reads what is stored rather than keeping the form as it was left.
QList<RouteDef> costRoutes(const QString& base, const QString& prefix)
{
    // Each path is absolute, so each page is a route chain of its own. "/new" must stay ahead of
    // "/:id", which would otherwise match it and open the editor with the id "new".
    return {
        route(base, page(prefix + QStringLiteral("ListScreen"))),
        route(base + QStringLiteral("/new"), page(prefix + QStringLiteral("WriteScreen"), costArguments)),
        route(base + QStringLiteral("/:id/detail"), page(prefix + QStringLiteral("DetailScreen"), idArgument)),
        route(base + QStringLiteral("/:id/proof"), page(prefix + QStringLiteral("ProofScreen"), idArgument)),
        route(base + QStringLiteral("/:id/photos"), page(prefix + QStringLiteral("PhotoScreen"), idArgument)),
        route(base + QStringLiteral("/:id"), page(prefix + QStringLiteral("WriteScreen"), costArguments)),
    };
}
} // namespace

PageSpec pending(const QString& screen, PageArguments arguments)
{
    // The name and the arguments function are copied into the factory, which outlives this call.
    return {[screen, arguments](const RouteState& state) -> QWidget* {
                // An empty std::function throws when called, so a route without arguments gets an
                // empty map instead.
                return new PendingPage(screen, arguments ? arguments(state) : QVariantMap(), state.location,
                                       state.host);
            },
            screen};
}

// The arguments reach only the pending page. A registered screen's factory is given the whole
// RouteState and reads its parameters from there, so a change to an arguments function does not
// alter a built screen.
PageSpec page(const QString& screen, PageArguments arguments)
{
    const ScreenRegistry& registry = ScreenRegistry::all();
    return registry.contains(screen) ? built(registry.factory(screen), registry.style(screen))
                                     : pending(screen, std::move(arguments));
}

// The empty screen name is what makes RouteDef::pending() answer false.
PageSpec built(PageFactory factory, StyleScope style) { return {std::move(factory), {}, style}; }

PageSpec placeholder(const QString& title)
{
    return {[title](const RouteState& state) -> QWidget* { return new DesktopPlaceholderScreen(title, state.host); },
            {}};
}

// Keeps the content's pending name and style, so a framed screen that is not built yet still
// counts as pending and a built one keeps its own style rules.
PageSpec framed(const QString& title, PageSpec content)
{
    const PageFactory inner = content.build;
    return {[title, inner](const RouteState& state) -> QWidget* {
                // The inner page is made first, with the host as its parent, and then handed to
                // the frame.
                return new FormPageShell(title, inner(state), state.host);
            },
            content.pendingScreen, content.style};
}

QString costRound(const RouteState& state) { return state.query(QStringLiteral("round")).value_or(defaultCostRound); }

HeatIndexTarget heatIndexTarget(const RouteState& state)
{
    HeatIndexTarget target;
    const QString site = state.query(QStringLiteral("site")).value_or(QString());
    if (!site.isEmpty())
        target.site = site;
    // A missing date becomes an empty string, which parses to an invalid QDate just as
    // "2024-02-30" does; both leave the target without a date.
    const QDate date =
        QDate::fromString(state.query(QStringLiteral("date")).value_or(QString()), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        target.date = date;
    const QString log = state.query(QStringLiteral("log")).value_or(QString());
    if (!log.isEmpty())
        target.log = log;
    return target;
}

QString heatIndexIdentity(const RouteState& state)
{
    const std::optional<QString> site = state.query(QStringLiteral("site"));
    const std::optional<QString> date = state.query(QStringLiteral("date"));
    // An empty site counts as absent here, so "?site=" alone still names the new editor.
    if ((!site || site->isEmpty()) && !date)
        return QStringLiteral("heatindex-new");
    const auto textOf = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("null")); };
    // Uses the query text as given, with "null" for an absent part: "?site=A" gives
    // "heatindex-A-null". The log takes no part, so addresses that differ only in it share one
    // identity. Both values go into one arg() call, which keeps a "%2" inside a site from being
    // replaced by the date.
    return QStringLiteral("heatindex-%1-%2").arg(textOf(site), textOf(date));
}

// A missing key yields an invalid QVariant, which converts to nothing, so the answer is false
// without a separate check.
bool carriesSite(const RouteState& state) { return state.extra.value(QStringLiteral("site")).canConvert<Site>(); }

RouteTable desktopRoutes()
{
    RouteTable table;
    // Sidebar::signOut() goes to this path by its literal text, so the two must change together.
    table.outside = {route(QStringLiteral("/login"), page(QStringLiteral("LoginScreen")))};

    auto& shell = table.shell;
    // Nesting decides what lies under a page: "/desktop/files/7/edit" opens the list, the detail
    // and the editor as one chain. Among siblings "new" comes before ":id", or it would be taken
    // for an id.
    shell = {
        route(QStringLiteral("/desktop"), page(QStringLiteral("DesktopHomeScreen"))),
        route(QStringLiteral("/desktop/users"), page(QStringLiteral("UserManagementScreen"))),
        route(QStringLiteral("/desktop/sites"), page(QStringLiteral("SiteListScreen")),
              {
                  route(QStringLiteral("new"), page(QStringLiteral("SiteWriteScreen"))),
                  route(QStringLiteral(":id"), page(QStringLiteral("SiteWriteScreen"), idArgument)),
              }),
        route(QStringLiteral("/desktop/forms"), page(QStringLiteral("DesktopFormsScreen"))),
        route(QStringLiteral("/desktop/approval-settings"), page(QStringLiteral("ManagerApprovalSettingsScreen"))),
        route(QStringLiteral("/desktop/risk"), page(QStringLiteral("RiskAssessmentScreen"))),
        route(QStringLiteral("/desktop/tbm"), framed(QStringLiteral("TBM 일지"), page(QStringLiteral("RaTbmTab")))),
        route(QStringLiteral("/desktop/dailycheck"), page(QStringLiteral("DailyCheckTab"))),
        route(QStringLiteral("/desktop/meeting"),
              framed(QStringLiteral("위험성평가 회의록"), page(QStringLiteral("RaMeetingTab")))),
        route(QStringLiteral("/desktop/council"),
              framed(QStringLiteral("안전보건협의체 회의록"), page(QStringLiteral("SafetyCouncilTab")))),
        route(QStringLiteral("/desktop/ppe"),
              framed(QStringLiteral("근로자 정보 및 보호구 지급대장"), page(QStringLiteral("PpeLedgerTab")))),
        route(QStringLiteral("/desktop/permit"),
              framed(QStringLiteral("작업허가서"), page(QStringLiteral("WorkPermitTab")))),
        route(QStringLiteral("/desktop/photosheet"),
              framed(QStringLiteral("사진대지"), page(QStringLiteral("PhotoSheetTab")))),
        route(QStringLiteral("/desktop/workplan"), page(QStringLiteral("WorkPlanPermitTab")),
              {
                  route(QStringLiteral("write"), siteEditor(QStringLiteral("WorkPlanWrite"))),
                  route(QStringLiteral("permit-write"), siteEditor(QStringLiteral("WorkPermitWrite"))),
              }),
        route(QStringLiteral("/desktop/action-reports"), page(QStringLiteral("ActionReportScreen"))),
        route(QStringLiteral("/desktop/heatindex/list"), page(QStringLiteral("HeatIndexListScreen"))),
        heatIndexRoute(),
        route(QStringLiteral("/desktop/notices"), page(QStringLiteral("NoticeScreen"))),
        route(QStringLiteral("/desktop/monitoring"), page(QStringLiteral("SystemMonitorScreen"))),
        route(QStringLiteral("/desktop/files"), page(QStringLiteral("SiteFileScreen")),
              {
                  route(QStringLiteral("new"), page(QStringLiteral("SiteFileWriteScreen"))),
                  route(QStringLiteral(":id"), page(QStringLiteral("SiteFileDetailScreen"), idArgument),
                        {route(QStringLiteral("edit"), page(QStringLiteral("SiteFileWriteScreen"), idArgument))}),
              }),
        route(QStringLiteral("/desktop/calendar"), page(QStringLiteral("DocumentCalendarScreen"))),
        route(QStringLiteral("/desktop/doc-archive"), page(QStringLiteral("DocArchiveScreen"),
                                                           [](const RouteState&) {
                                                               return QVariantMap{{QStringLiteral("editable"), true}};
                                                           })),
        route(QStringLiteral("/desktop/workers"), placeholder(QStringLiteral("작업자 관리"))),
        route(QStringLiteral("/desktop/worklog"), page(QStringLiteral("SafetyWorkLogListScreen")),
              {
                  route(QStringLiteral("new"), page(QStringLiteral("SafetyWorkLogWriteScreen"))),
                  route(QStringLiteral(":id"), page(QStringLiteral("SafetyWorkLogDetailScreen"), idArgument),
                        {route(QStringLiteral("edit"), page(QStringLiteral("SafetyWorkLogWriteScreen"), idArgument))}),
              }),
    };
    // The prefix is joined to each page's ending, as in "SafetyHealthCostListScreen"; the result
    // must equal the registered name exactly, or the route falls back to the pending page.
    shell += costRoutes(QStringLiteral("/desktop/shc"), QStringLiteral("SafetyHealthCost"));
    shell += costRoutes(QStringLiteral("/desktop/env"), QStringLiteral("EnvCost"));
    // The "workers", "status" and "new" paths under "/desktop/edu" have to precede
    // "/desktop/edu/:id", which matches them too.
    shell += {
        route(QStringLiteral("/desktop/edu"), page(QStringLiteral("EducationLogListScreen"))),
        route(QStringLiteral("/desktop/edu/workers"), page(QStringLiteral("WorkerProfileTabScreen"))),
        route(QStringLiteral("/desktop/edu/status"), page(QStringLiteral("EducationStatusScreen"))),
        route(QStringLiteral("/desktop/qr"), page(QStringLiteral("QrCodeScreen"))),
        route(QStringLiteral("/desktop/qr-store"), page(QStringLiteral("QrStoreScreen"))),
        route(QStringLiteral("/desktop/edu/new"), page(QStringLiteral("EducationLogWriteScreen"))),
        route(QStringLiteral("/desktop/edu/:id"), page(QStringLiteral("EducationLogWriteScreen"), idArgument),
              {route(QStringLiteral("photos"), page(QStringLiteral("EducationLogPhotoScreen"), idArgument))}),
        route(QStringLiteral("/desktop/settings"), placeholder(QStringLiteral("설정·관리"))),
    };
    return table;
}

} // namespace veltaro
