/*
 * Frames the risk assessment tabs: a header with a back button, a tab bar, and a body that holds
 * the chosen tab. A tab is found by its index in tabScreens and made by buildTab() through the
 * screen registry, so this code needs none of the tab classes. Both the constructor and the tab
 * bar go through showTab(), which keeps current_, the bar and the body in step.
 */
#include "desktop/screens/risk/risk_assessment_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screen_registry.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

// Shares its order with tabScreens: index 3 is the library's label here and RaLibraryTab there. A
// tab added or moved in one list must be in the other too.
const QStringList RiskAssessmentScreen::tabLabels{
    QStringLiteral("수시 위험성평가"),     QStringLiteral("최초 위험성평가"), QStringLiteral("정기 위험성평가"),
    QStringLiteral("위험요인 라이브러리"), QStringLiteral("공종 관리"),
};

const QStringList RiskAssessmentScreen::tabScreens{
    QStringLiteral("RaSusiTab"),    QStringLiteral("RaInitialTab"),  QStringLiteral("RaRegularTab"),
    QStringLiteral("RaLibraryTab"), QStringLiteral("RaWorkTypeTab"),
};

namespace {
// Tabs are registered like screens (risk_screens.cpp); one not registered yet is pending.
QWidget* buildTab(const QString& screen)
{
    const ScreenRegistry& registry = ScreenRegistry::all();
    if (registry.contains(screen))
        return registry.factory(screen)(RouteState{});
    return new PendingPage(screen, {}, QStringLiteral("/desktop/risk"));
}
} // namespace

RiskAssessmentScreen::RiskAssessmentScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("riskAssessmentScreen"));
    back_ = iconButton(
        kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("양식 목록"),
        [this] {
            // Looked up at the click, when the screen has its place in the window; without a
            // router the click does nothing.
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(FormPageShell::formsAddress);
        },
        24);
    back_->setObjectName(QStringLiteral("backButton"));
    auto* title = new QLabel(QStringLiteral("위험성평가"));
    setRole(title, "formHeading");
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 0);
    header->setSpacing(4);
    header->addWidget(back_);
    header->addWidget(title, 1);

    tabBar_ = new SubTabBar(tabLabels, 0, [this](int index) { showTab(index); });
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(8);
    layout->addWidget(tabBar_);
    layout->addWidget(divider);
    layout->addLayout(body_, 1);
    // Needs tabBar_ and body_, and so comes last.
    showTab(0);
}

void RiskAssessmentScreen::showTab(int index)
{
    // An index outside tabScreens leaves the current tab in place.
    if (index < 0 || index >= tabScreens.size())
        return;
    // Even the current tab is built again: every visit starts afresh.
    if (tab_)
        tab_->deleteLater();
    current_ = index;
    tabBar_->setCurrent(index);
    tab_ = buildTab(tabScreens[index]);
    body_->addWidget(tab_, 1);
}

} // namespace veltaro

#include "moc_risk_assessment_screen.cpp"
