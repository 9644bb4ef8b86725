#pragma once

#include "desktop/desktop_router.h"

#include <QHash>
#include <QString>

#include <type_traits>

namespace veltaro {

// The screens that are built, by class name. Each area of the program registers its own
// screens; the route table names screens only, so a route whose screen is registered
// shows it, and one whose screen is not shows the pending page.
class ScreenRegistry {
public:
    // The style rules of the screens added after it (theme/app_style_sheet.h): each area's
    // registration names its own first.
    void setStyle(StyleScope style) { style_ = style; }
    void add(const QString& screen, PageFactory factory) { screens_.insert(screen, {std::move(factory), style_}); }
    // A screen that needs nothing from the address.
    template <typename Screen>
    void add(const QString& screen)
    {
        add(screen, [](const RouteState& state) -> QWidget* {
            if constexpr (std::is_constructible_v<Screen, QWidget*>)
                return new Screen(state.host);
            else
                return new Screen;
        });
    }
    bool contains(const QString& screen) const { return screens_.contains(screen); }
    PageFactory factory(const QString& screen) const { return screens_.value(screen).factory; }
    StyleScope style(const QString& screen) const { return screens_.value(screen).style; }

    // Every area's screens.
    static const ScreenRegistry& all();

private:
    struct Screen {
        PageFactory factory;
        StyleScope style = defaultPageStyle();
    };
    QHash<QString, Screen> screens_;
    StyleScope style_ = defaultPageStyle();
};

// One registration function per area; each lives beside that area's screens.
void registerAccountsScreens(ScreenRegistry& registry);
void registerHomeScreens(ScreenRegistry& registry);
void registerPhotoSheetScreens(ScreenRegistry& registry);
void registerSitesScreens(ScreenRegistry& registry);
void registerTbmScreens(ScreenRegistry& registry);
void registerArchiveScreens(ScreenRegistry& registry);
void registerRiskScreens(ScreenRegistry& registry);
void registerQrScreens(ScreenRegistry& registry);
void registerCostScreens(ScreenRegistry& registry);
void registerAdminScreens(ScreenRegistry& registry);
void registerEduScreens(ScreenRegistry& registry);
void registerWorkplanScreens(ScreenRegistry& registry);
void registerHeatScreens(ScreenRegistry& registry);
void registerDailyScreens(ScreenRegistry& registry);

} // namespace veltaro
