#pragma once

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_scope.h"
#include "support/embedded_backend.h"
#include "support/memory_preferences.h"
#include "support/pinned_clock.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QDate>
#include <QThreadPool>

#include <memory>

namespace veltaro::test {

// The program as a person uses it, on the embedded project: signed in as the administrator
// with one site, the router's shell shown at 1440 x 900, the clock at 09:00 of `today`.
struct RoutedProgram {
    EmbeddedBackend backend;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    SiteRef site;

    explicit RoutedProgram(QDate today = QDate(2025, 3, 7))
    {
        pinTickingClock(QDateTime(today, QTime(9, 0)));
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        // The transport's request log grows with every request; it is not the program's.
        backend.recordRequests(false);
        site = saveSite(QStringLiteral("한빛 신축공사"));
        router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        router.view()->resize(1440, 900);
        router.view()->show();
        router.start();
        settle();
    }
    ~RoutedProgram()
    {
        router.view()->hide();
        settle();
        QThreadPool::globalInstance()->waitForDone(30000);
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
        unpinClock();
    }
    RoutedProgram(const RoutedProgram&) = delete;
    RoutedProgram& operator=(const RoutedProgram&) = delete;
};

} // namespace veltaro::test
