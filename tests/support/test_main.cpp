#include <gtest/gtest.h>

#include "platform/async/async.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELTARO-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("veltaro-tests"));
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // Widgets are styled as in the program, so tests see what a user sees.
    veltaro::AppTheme::apply(app);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // A save a test left running may still draw its PDF: let it end while fonts exist.
    veltaro::waitForBackgroundWork();
    return code;
}
