#include "desktop/veltaro_app.h"

#include "constants/webform.h"
#include "desktop/app_window.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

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

VeltaroApp::VeltaroApp(AppWindow& window, const BackendConfig&) : window_(window)
{
    auto* page = new QLabel(QStringLiteral("VELTARO"));
    page->setObjectName(QStringLiteral("page"));
    page->setAlignment(Qt::AlignCenter);
    window_.setCentralWidget(page);
}

int runVeltaro(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELTARO"));
    QCoreApplication::setApplicationName(QStringLiteral("veltaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("VELTARO"));
    installKoreanLocale(app);
    AppTheme::apply(app);

    AppWindow window;
    window.prepare();
    window.showAndFocus();

    BackendConfig config;
    try {
        config = resolveBackendConfig(BackendConfigInputs::fromProcess(QCoreApplication::arguments()));
    } catch (const EnvFileError& error) {
        QMessageBox::critical(&window, QStringLiteral("설정 오류"), QString::fromUtf8(error.what()));
        return 2;
    }

    WebFormHosts::setCurrent(WebFormHosts::fromConfig(config));
    VeltaroApp root(window, config);
    return app.exec();
}

} // namespace veltaro
