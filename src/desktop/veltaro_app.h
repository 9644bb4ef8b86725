#pragma once

#include "platform/config/backend_config.h"

class QApplication;

namespace veltaro {

class AppWindow;

// Sets the Korean locale whatever the system's, and loads Qt's Korean texts of
// its standard dialogs and context menus.
void installKoreanLocale(QApplication& app);

// The application root: puts the routed pages into the window under the theme.
class VeltaroApp {
public:
    VeltaroApp(AppWindow& window, const BackendConfig& config);
    AppWindow& window() { return window_; }

private:
    AppWindow& window_;
};

// The program's start-up, in order; returns the process exit code.
int runVeltaro(int argc, char** argv);

} // namespace veltaro
