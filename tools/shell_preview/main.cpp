// veltaro_shell_preview OUTPUT_DIR: writes shell-*.png, the shell of each role at 1440 x 900
// over sample sites (and over none), and screen-*.png, every built screen and dialog over a
// sample project, so their look can be checked and compared between builds.
#include "desktop/app_window.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/veltaro_app.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/config/preference_store.h"
#include "platform/pdf/pdf_fonts.h"
#include "screen_gallery.h"
#include "theme/app_theme.h"
#include "theme/style_scope.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

using namespace veltaro;

namespace {
class MemoryStore final : public PreferenceStore {
public:
    std::optional<QString> text(const QString&) const override { return std::nullopt; }
    void setText(const QString&, const QString&) override {}
    void remove(const QString&) override {}
};

Site sampleSite(const QString& id, const QString& name)
{
    Site site;
    site.id = id;
    site.name = name;
    return site;
}

Profile sampleProfile(UserRole role, const QString& name)
{
    Profile profile;
    profile.id = QStringLiteral("u-") + name;
    profile.displayName = name;
    profile.role = role;
    profile.siteId = QStringLiteral("s1");
    profile.isActive = true;
    return profile;
}

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

const QList<Site> sampleSites{
    sampleSite(QStringLiteral("s3"), QStringLiteral("판교 제2테크노밸리 업무시설 신축공사 현장")),
    sampleSite(QStringLiteral("s2"), QStringLiteral("수원 물류센터")),
    sampleSite(QStringLiteral("s1"), QStringLiteral("세종 행정타운"))};

void render(const Profile& profile, const QString& address, const QString& file, const QList<Site>& sites = sampleSites)
{
    auto session = std::make_shared<FixedShellSession>(profile, sites);
    DesktopRouter router(desktopRoutes(), [] { return true; });
    router.setShellFactory(DesktopShell::factory(session));
    AppWindow window;
    window.setCentralWidget(router.view());
    window.resize(AppWindow::openingSize);
    window.show();
    router.go(address);
    settle(600);
    window.grab().save(file);
    SiteScope::resetForTesting();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pdf::prepareFontLookup(); // as the program does: one face of the family for every script
    QApplication app(argc, argv);
    installKoreanLocale(app);
    // As in the program: the window's rules, each page its own.
    AppTheme::apply(app, StyleScope::window);
    PreferenceStore::setInstance(std::make_shared<MemoryStore>());
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    render(sampleProfile(UserRole::admin, QStringLiteral("김관리")), QStringLiteral("/desktop/sites/new"),
           out.filePath(QStringLiteral("shell-developer.png")));
    render(sampleProfile(UserRole::siteManager, QStringLiteral("박현장 소장님의 아주 긴 이름")),
           QStringLiteral("/desktop/forms"), out.filePath(QStringLiteral("shell-site-manager.png")));
    render(sampleProfile(UserRole::admin, QStringLiteral("김관리")), QStringLiteral("/desktop/tbm"),
           out.filePath(QStringLiteral("shell-form-page.png")));
    render(sampleProfile(UserRole::admin, QStringLiteral("김관리")), QStringLiteral("/desktop/nowhere"),
           out.filePath(QStringLiteral("shell-no-sites.png")), {});
    renderScreenGallery(out);
    return 0;
}
