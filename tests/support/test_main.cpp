#include <gtest/gtest.h>

#include "platform/async/async.h"
#include "platform/system/freed_memory.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // The heap is set up as the program sets it, so what tests measure of memory is the
    // program's: with the library's defaults, heaps per thread and a moving mapping
    // threshold leave more pages behind.
    veltaro::returnLargeBlocksWhenFreed();
    veltaro::shareHeapsAmongThreads();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest runs many test programs at once: each keeps its settings (the remembered site),
    // caches and remembered sign-ins in a home of its own, never the user's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/veltaro-test-home-XXXXXX"));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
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
