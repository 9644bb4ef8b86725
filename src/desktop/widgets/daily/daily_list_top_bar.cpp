/*
 * Lays out the heading row of a daily list page from widgets the caller supplies, plus a back and
 * a refresh button of its own. The bar takes ownership of the supplied widgets through its layout;
 * siteDropdown and newButton may be null and then leave no gap.
 */
#include "desktop/widgets/daily/daily_list_top_bar.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/daily/auto_mode_pill.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace veltaro {

QWidget* dailyListTopBar(QWidget* page, const QString& title, QWidget* siteDropdown, AutoModePill* pill,
                         std::function<void()> onRefresh, QWidget* newButton)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 10, 16, 8);
    row->setSpacing(8);
    // The router is looked up from the page at the click, not when the bar is built; without one
    // the click does nothing.
    row->addWidget(iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QStringLiteral("양식 목록"), [page] {
        if (DesktopRouter* router = DesktopRouter::of(page))
            router->go(QStringLiteral("/desktop/forms"));
    }));
    row->addWidget(styledLabel(title, "dailyPageTitle"));
    if (siteDropdown)
        row->addWidget(siteDropdown);
    row->addWidget(pill);
    row->addStretch(1);
    row->addWidget(
        iconButton(kitIcon(KitIcon::refresh, AppColors::text), QStringLiteral("새로고침"), std::move(onRefresh)));
    if (newButton)
        row->addWidget(newButton);
    return bar;
}

} // namespace veltaro
