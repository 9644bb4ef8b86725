#include "desktop/veltaro_app.h"

#include "constants/qr/webform.h"
#include "desktop/app_window.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/accounts/login_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/startup_probe.h"
#include "platform/async/async.h"
#include "platform/backend/backend_connection.h"
#include "platform/embedded/embedded_project.h"
#include "platform/pdf/pdf_fonts.h"
#include "platform/system/freed_memory.h"
#include "platform/system/session_bus.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/admin/auto_log_service.h"
#include "services/archive/archive_retry.h"
#include "services/daily/safety_work_log_auto_attendance.h"
#include "services/home/home_start.h"
#include "services/sites/site_scope.h"
#include "theme/app_style_sheet.h"
#include "theme/app_theme.h"
#include "widgets/svg_icon.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>

namespace veltaro {

void installKoreanLocale(QApplication& app)
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase", "qt"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(korean, QLatin1String(name), QStringLiteral("_"), dir))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

VeltaroApp::VeltaroApp(AppWindow& window, const BackendConfig&, std::shared_ptr<ShellSession> session,
                       DesktopRouter::SignedIn isSignedIn)
    : window_(window)
{
    if (!session)
        session = std::make_shared<FixedShellSession>();
    if (!isSignedIn)
        isSignedIn = [] { return false; };
    router_ = std::make_unique<DesktopRouter>(desktopRoutes(), std::move(isSignedIn));
    router_->setShellFactory(DesktopShell::factory(std::move(session)));
    window_.setCentralWidget(router_->view());
    router_->start();
}

// The window owns the view and outlives the router.
VeltaroApp::~VeltaroApp() = default;

namespace {
FirstRunSetup firstRunOf(const std::shared_ptr<EmbeddedProject>& project)
{
    FirstRunSetup setup;
    setup.needed = [project] { return !project->hasAccounts(); };
    setup.createAdministrator = [project](const QString& id, const QString& name, const QString& password) {
        project->createFirstAdministrator(id, name, password);
    };
    return setup;
}
} // namespace

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VELTARO"));
    QCoreApplication::setApplicationName(QStringLiteral("veltaro"));
}

namespace {
// A failure to open the data folder, told apart from a bad .env.
class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpenedBackend {
    BackendConfig config;
    std::shared_ptr<EmbeddedProject> embedded;
};

OpenedBackend openBackend(const BackendConfig& config)
{
    OpenedBackend opened;
    opened.config = config;
    try {
        opened.embedded = connectBackend(opened.config);
    } catch (const std::exception& error) {
        throw DataFolderError(error.what());
    }
    return opened;
}

// The images of the home of the account that signed in last (of both homes when unknown).
void prepareHome()
{
    const std::optional<DesktopRole> role = HomeStart::lastRole();
    DesktopShell::prepare(role);
    if (role != DesktopRole::siteManager)
        DesktopHomeScreen::prepare();
}

// Made on the worker and kept for the main thread: the window's rules and the first page's.
void makeStartRules(bool signedIn)
{
    appStyleSheetRules(StyleScope::window);
    if (signedIn) {
        appStyleSheetRules(StyleScope::sidebar);
        appStyleSheetRules(StyleScope::homePage);
    } else {
        appStyleSheetRules(StyleScope::signInPage);
    }
}

// A remembered sign-in takes its profile, and what its home shows, here, beside the
// connection to the display.
void restoreSignIn()
{
    try {
        HomeStart::restore();
    } catch (const std::exception& error) {
        // Unreachable backend with a restored sign-in: go on without a profile.
        qWarning().noquote() << "AuthService.init 실패:" << QString::fromUtf8(error.what());
    }
}

// The worker's part of a start, each answer given as soon as the main thread may need it.
// A bad .env is reported where the start waits for the backend.
OpenedBackend startOnWorker(const BackendConfigInputs& inputs, std::promise<bool>& signedInBefore)
{
    std::optional<BackendConfig> config;
    std::exception_ptr badConfig;
    try {
        config = resolveBackendConfig(inputs);
    } catch (...) {
        badConfig = std::current_exception();
    }
    // A remembered sign-in opens the home page; a start without one, the sign-in page.
    const bool signedIn = config && QFileInfo::exists(sessionFileFor(*config));
    // The screens' font lookup, told before the main thread uses a font. Qt reads the font
    // configuration at the first text anyway; read here with the Latin coverage declared, the
    // first page's labels take one face each where they would otherwise take two.
    pdf::prepareFontLookup();
    signedInBefore.set_value(signedIn);
    makeStartRules(signedIn);
    if (badConfig)
        std::rethrow_exception(badConfig);
    OpenedBackend opened = openBackend(*config);
    // Archive runs a killed or disconnected run left owed; the home's automatic run files them.
    ArchiveRetry::setLedgerFile(owedArchivesFileFor(*config));
    restoreSignIn();
    return opened;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

// The window is shown only when its first page is built: mapped earlier, it shows black
// (or an empty shell) until the backend is open and the page is made. What needs no other
// part runs beside the connection to the display: a worker has the font configuration read,
// makes the style sheet's rules, opens the backend (reading its schema) and restores a
// remembered sign-in; the fonts then register and are listed, and the images of the page
// this start shows are made, while the locale is installed, the window made and the
// window's rules set.
int runVeltaro(int argc, char** argv)
{
    // The thread that first asks Qt for its thread data becomes Qt's main thread: this one,
    // before any worker starts.
    QThread::currentThread();
    returnLargeBlocksWhenFreed();
    shareHeapsAmongThreads();
    skipSessionBusSearchThatCannotSucceed();
    setApplicationIdentity();
    // One worker: a second one beside it slowed the connection to the display more than
    // it gained.
    std::promise<bool> signedInBefore;
    std::future<OpenedBackend> opening =
        std::async(std::launch::async, startOnWorker, BackendConfigInputs::fromProcess(argumentsOf(argc, argv)),
                   std::ref(signedInBefore));
    QApplication app(argc, argv);
    const bool signedIn = signedInBefore.get_future().get();
    iconRatio(); // read here, where the screens are known, for the worker that draws the icons
    std::future<QString> fonts = std::async(std::launch::async, AppTheme::ensureFontsListed);
    // The images of the page this start will most likely show.
    std::future<void> firstPageImages = std::async(std::launch::async, signedIn ? prepareHome : LoginScreen::prepare);
    installKoreanLocale(app);
    AppTheme::applyWhileFontsRegister(app);

    AppWindow window;
    window.prepare();
    // Before any text is laid out, a message box's included.
    const auto fontsIn = [&fonts] {
        if (fonts.valid())
            fonts.get();
    };
    const QString windowRules = appStyleSheetRules(StyleScope::window);

    BackendConfig config;
    std::shared_ptr<EmbeddedProject> embedded;
    try {
        OpenedBackend opened = opening.get();
        config = opened.config;
        embedded = opened.embedded;
    } catch (const EnvFileError& error) {
        fontsIn();
        AppTheme::setStyleRules(app, windowRules);
        QMessageBox::critical(nullptr, QStringLiteral("설정 오류"), QString::fromUtf8(error.what()));
        return 2;
    } catch (const DataFolderError& error) {
        fontsIn();
        AppTheme::setStyleRules(app, windowRules);
        QMessageBox::critical(nullptr, QStringLiteral("데이터 폴더 오류"), QString::fromUtf8(error.what()));
        return 3;
    }
    if (embedded)
        FirstRunSetup::install(firstRunOf(embedded));
    WebFormHosts::setCurrent(WebFormHosts::fromConfig(config));

    SiteScope::ensureLoaded();
    // The dialogs and the person's folders, also for the documents written into Downloads.
    SystemServices::setInstance(std::make_shared<DesktopSystemServices>());
    // Before the first home page, which runs the registered jobs.
    HomeJobs::setAutoLog(std::make_shared<AutoLogServiceJob>());
    HomeJobs::setAutoAttendance(std::make_shared<SafetyWorkLogAutoAttendance>());
    // Each page sets its own rules besides.
    AppTheme::setStyleRules(app, windowRules);
    fontsIn();
    VeltaroApp root(window, config, std::make_shared<LiveShellSession>(), [] { return AuthService::isLoggedIn(); });
    installStartupProbe(root.router().currentPage());
    window.showAndFocus();
    const int code = app.exec();
    waitForBackgroundWork();
    return code;
}

} // namespace veltaro
