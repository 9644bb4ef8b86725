#pragma once

#include "desktop/desktop_router.h"

#include <QDate>

#include <optional>

namespace veltaro {

// The route table of the whole program, in matching order. Routes name their screens;
// a screen its area has registered (ScreenRegistry) is built, any other is pending.
RouteTable desktopRoutes();

// Page specs the table is written with.
using PageArguments = std::function<QVariantMap(const RouteState&)>;
// The registered screen of that name, else its pending page.
PageSpec page(const QString& screen, PageArguments arguments = {});
// A page that is built: the factory makes it.
PageSpec built(PageFactory factory, StyleScope style = defaultPageStyle());
PageSpec pending(const QString& screen, PageArguments arguments = {});
PageSpec placeholder(const QString& title);
// The forms-grid frame (title, back to the grid) around another page.
PageSpec framed(const QString& title, PageSpec content);

// What the routes read from an address, shared by the table and the screens it opens.
inline const QString defaultCostRound = QStringLiteral("총괄분");
// The cost editor's round: query key "round", "총괄분" when absent.
QString costRound(const RouteState& state);

struct HeatIndexTarget {
    std::optional<QString> site; // none when absent or empty
    std::optional<QDate> date;   // none when absent or not a date
    std::optional<QString> log;  // the day's log when the opener knows it ("log=")
};
HeatIndexTarget heatIndexTarget(const RouteState& state);
// "heatindex-<site>-<date>" when either is given, else "heatindex-new": another site or
// date opens a fresh editor rather than reusing the open one.
QString heatIndexIdentity(const RouteState& state);

// Whether the caller handed over the "site" the work plan and permit editors need.
bool carriesSite(const RouteState& state);

} // namespace veltaro
