#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
