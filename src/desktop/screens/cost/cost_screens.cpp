/*
 * Connects the two cost ledgers to their services and PDF builders, and registers the cost pages
 * by name. The list screens differ only in the CostListSetup they pass to CostListScreen, whose
 * callbacks then do the listing, copying and building. Pages that need values from the address are
 * made by small factories that read the RouteState when the page is opened.
 */
#include "desktop/desktop_routes.h"
#include "desktop/screen_registry.h"
#include "desktop/screens/cost/action_report_screen.h"
#include "desktop/screens/cost/cost_attachment_pages.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/cost_list_screen.h"
#include "desktop/screens/cost/env_cost_write_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "models/cost/cost_money.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "theme/style_scope.h"

namespace veltaro {

namespace {
// A page of one stored statement, named by the address.
template <typename Screen>
PageFactory statementPage()
{
    // The id is passed on without a test for empty, unlike in writeScreen, so this factory suits
    // only addresses that name a statement.
    return
        [](const RouteState& state) -> QWidget* { return new Screen(state.param(QStringLiteral("id")), state.host); };
}

template <typename Screen>
PageFactory writeScreen()
{
    // One factory serves both new and stored statements: an empty id becomes nullopt, which the
    // editor treats as a new statement, while the round is taken from the route in both cases.
    return [](const RouteState& state) -> QWidget* {
        const QString id = state.param(QStringLiteral("id"));
        return new Screen(id.isEmpty() ? std::nullopt : std::optional(id), costRound(state), state.host);
    };
}
} // namespace

// The copy callback reduces the stored copy to its month, which the list compares with the month
// after the original to choose its message.
SafetyHealthCostListScreen::SafetyHealthCostListScreen(QWidget* parent)
    : CostListScreen(
        {.docName = SafetyHealthCostPdf::docName,
         .base = QStringLiteral("/desktop/shc"),
         .revision = &SafetyHealthCostService::revision(),
         .list = [](const QStringList& ids) { return SafetyHealthCostService::list(ids); },
         .deleteQuestion =
             [](const SafetyHealthCost& s) {
                 // An absent project name becomes an empty string, so the month alone then
                 // identifies the statement in the question.
                 return s.yearMonth + QLatin1Char(' ') + s.projectName.value_or(QString())
                        + QStringLiteral(" 항목을 삭제할까요?");
             },
         .copy = [](const SafetyHealthCost& s) { return SafetyHealthCostService::copyToNextMonth(s).yearMonth; },
         .pdf = [](const SafetyHealthCost& s) { return SafetyHealthCostPdf::buildBytes(s, s.id); }},
        parent)
{
}

// Has the same wiring as the other ledger, except that its delete question names the month and not
// the project.
EnvCostListScreen::EnvCostListScreen(QWidget* parent)
    : CostListScreen(
        {.docName = EnvCostPdf::docName,
         .base = QStringLiteral("/desktop/env"),
         .revision = &EnvironmentalCostService::revision(),
         .list = [](const QStringList& ids) { return EnvironmentalCostService::list(ids); },
         .deleteQuestion =
             [](const EnvironmentalCost& s) {
                 const QString label = costmoney::monthLabel(s.yearMonth);
                 // When no label can be made from the stored month, the raw value is shown, so the
                 // question still says which statement is meant.
                 return (label.isEmpty() ? s.yearMonth : label) + QStringLiteral(" 환경관리비를 삭제할까요?");
             },
         .copy = [](const EnvironmentalCost& s) { return EnvironmentalCostService::copyToNextMonth(s).yearMonth; },
         .pdf = [](const EnvironmentalCost& s) { return EnvCostPdf::buildBytes(s, s.id); }},
        parent)
{
}

void registerCostScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::cost);
    registry.add<ActionReportScreen>(QStringLiteral("ActionReportScreen"));
    registry.add<SafetyHealthCostListScreen>(QStringLiteral("SafetyHealthCostListScreen"));
    registry.add<EnvCostListScreen>(QStringLiteral("EnvCostListScreen"));
    // The write screens take an optional id and a round besides the parent, so they go in through
    // a factory instead of by type as the lists above do.
    registry.add(QStringLiteral("SafetyHealthCostWriteScreen"), writeScreen<SafetyHealthCostWriteScreen>());
    registry.add(QStringLiteral("EnvCostWriteScreen"), writeScreen<EnvCostWriteScreen>());
    // These pages are built from a statement's id alone and take no round.
    registry.add(QStringLiteral("SafetyHealthCostDetailScreen"), statementPage<SafetyHealthCostDetailScreen>());
    registry.add(QStringLiteral("EnvCostDetailScreen"), statementPage<EnvCostDetailScreen>());
    registry.add(QStringLiteral("SafetyHealthCostProofScreen"), statementPage<SafetyHealthCostProofScreen>());
    registry.add(QStringLiteral("EnvCostProofScreen"), statementPage<EnvCostProofScreen>());
    registry.add(QStringLiteral("SafetyHealthCostPhotoScreen"), statementPage<SafetyHealthCostPhotoScreen>());
    registry.add(QStringLiteral("EnvCostPhotoScreen"), statementPage<EnvCostPhotoScreen>());
}

} // namespace veltaro
