#pragma once

#include "desktop/desktop_router.h"
#include "platform/config/backend_config.h"

#include <memory>

class QApplication;

namespace veltaro {

class AppWindow;
class ShellSession;

// The names the program files its settings under. No display name: Qt would add it to
// every window title on its way to the window system ("… — VELTARO").
void setApplicationIdentity();

// Sets the Korean locale whatever the system's, and loads Qt's Korean texts of
// its standard dialogs and context menus.
void installKoreanLocale(QApplication& app);

// The application root: puts the routed pages into the window under the theme.
// Until the backend session is wired in, nobody is signed in and the shell has no profile.
class VeltaroApp {
public:
    VeltaroApp(AppWindow& window, const BackendConfig& config, std::shared_ptr<ShellSession> session = nullptr,
               DesktopRouter::SignedIn isSignedIn = nullptr);
    ~VeltaroApp();
    AppWindow& window() { return window_; }
    DesktopRouter& router() { return *router_; }

private:
    AppWindow& window_;
    std::unique_ptr<DesktopRouter> router_;
};

// The program's start-up, in order; returns the process exit code.
int runVeltaro(int argc, char** argv);

} // namespace veltaro
