/*
 * Builds the page that holds three screens in a stack under a shared header and tab bar. A tap on
 * the bar and a call from code both go through showTab, which moves the bar and the stack
 * together. One index serves the labels, the bar and the stack, so all three must keep the same
 * order.
 */
#include "desktop/screens/workplan/work_plan_permit_tab.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/pending_page.h"
#include "desktop/screen_registry.h"
#include "desktop/screens/routes/site_route_tab.h"
#include "desktop/screens/workplan/work_plan_tab.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

// Position is the tab index: 0 shows the work plans, 1 the permits, 2 the route editor. A
// reordered label needs the same move among the addWidget calls on the stack.
const QStringList WorkPlanPermitTab::tabLabels{QStringLiteral("작업계획서"), QStringLiteral("작업허가서"),
                                               QStringLiteral("현장경로 설정")};

namespace {
// The permit list is a screen of its own ("/desktop/permit"); until it is built, the pending page.
QWidget* permitTab()
{
    const QString screen = QStringLiteral("WorkPermitTab");
    const ScreenRegistry& registry = ScreenRegistry::all();
    // The screen is looked up by name once, while the page is being constructed, so a factory
    // registered later does not replace the pending page in an open tab.
    if (registry.contains(screen))
        return registry.factory(screen)(RouteState{});
    return new PendingPage(screen, {}, QStringLiteral("/desktop/workplan"));
}
} // namespace

WorkPlanPermitTab::WorkPlanPermitTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workPlanPermitTab"));
    auto* band = new QFrame;
    setRole(band, "wpPageBand");
    auto* header = new QHBoxLayout(band);
    header->setContentsMargins(12, 10, 16, 10);
    header->setSpacing(4);
    back_ = iconButton(
        kitIcon(KitIcon::chevronLeft, Qt::white, 24), QStringLiteral("양식 목록"),
        [this] {
            // The router is looked up at the click, not in the constructor, where this widget may
            // not yet sit under one; with no router the click does nothing.
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(FormPageShell::formsAddress);
        },
        24);
    back_->setObjectName(QStringLiteral("backButton"));
    setRole(back_, "onDarkButton");
    header->addWidget(back_);
    header->addWidget(styledLabel(QStringLiteral("작업 계획서/허가서"), "wpPageTitle"), 1);

    stack_ = new QStackedWidget;
    stack_->addWidget(new WorkPlanTab);
    stack_->addWidget(permitTab());
    stack_->addWidget(new SiteRouteTab);
    tabBar_ = new SubTabBar(tabLabels, 0, [this](int index) { showTab(index); });
    tabBar_->setKeepsPages(true); // the route editor stays as typed under the other tabs
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addWidget(tabBar_);
    layout->addWidget(divider);
    // Stretch 1 gives the stack all the spare height, while the header, bar and divider above keep
    // theirs.
    layout->addWidget(stack_, 1);
}

void WorkPlanPermitTab::showTab(int index)
{
    // With three pages, 0 to 2 pass; -1 or 3 returns before either widget changes, so the bar and
    // the stack cannot drift apart.
    if (index < 0 || index >= stack_->count())
        return;
    tabBar_->setCurrent(index);
    stack_->setCurrentIndex(index);
}

int WorkPlanPermitTab::currentTab() const { return stack_->currentIndex(); }

QWidget* WorkPlanPermitTab::tab(int index) const { return stack_->widget(index); }

} // namespace veltaro

#include "moc_work_plan_permit_tab.cpp"
