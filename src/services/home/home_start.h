#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace veltaro {

enum class DesktopRole;
struct HomeStats;
struct SiteManagerDashboardData;

// The sign-in of the login page and the restore of a remembered one, each reading what the home
// shows in the same round trip as the profile, so the home is painted two round trips after
// "로그인" (or a start) whatever the account:
// the token, then the profile with its site's boards embedded (the site manager's home)
// beside the site list and the administrator's counts. An account that signed in here
// before and was not an administrator then is spared the administrator's reads; one whose
// role changed since reads what its home lacks once the home is shown.
class HomeStart {
public:
    // AuthService::signIn with the home's reads beside the profile read; throws what it throws.
    static void signIn(const QString& id, const QString& password);
    // AuthService::init (a remembered sign-in) with the same reads beside the profile read.
    static void restore();

    // What the last sign-in or restore read for the home of the account signed in now, each
    // taken once; none when it was not read (a failed read, another role) or belongs to
    // another account. The home reads for itself then.
    static std::optional<HomeStats> takeStats();
    static std::optional<SiteManagerDashboardData> takeDashboard(const QDate& memoToday, const QDate& memoTomorrow);
    // Forgets what was read (sign-out, tests).
    static void forget();
    // The role of the account that signed in here last, which a remembered sign-in is; none
    // when unknown. A start draws that home's images ahead while the backend opens.
    static std::optional<DesktopRole> lastRole();
};

} // namespace veltaro
