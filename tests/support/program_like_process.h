#pragma once

#include "platform/system/freed_memory.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <optional>

namespace veltaro::test {

// A test or benchmark process set up as the program sets itself up. Made before the
// QApplication:
// - the heap as the program sets it, so what is measured of memory is the program's: with
//   the library's defaults, heaps per thread and a moving mapping threshold leave more
//   pages behind;
// - the offscreen platform unless another is named;
// - settings (the remembered site), caches and remembered sign-ins in a home of its own,
//   never the user's: ctest runs many programs at once.
class ProgramLikeProcess {
public:
    explicit ProgramLikeProcess(const QString& name) : name_(name)
    {
        returnLargeBlocksWhenFreed();
        shareHeapsAmongThreads();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        home_.emplace(QDir::tempPath() + QStringLiteral("/%1-home-XXXXXX").arg(name));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(variable, QDir(home_->path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }

    // Once the QApplication is made: its names, the Korean locale, and widgets styled as in
    // the program, so what is driven is what a user sees.
    void styleLikeTheProgram(QApplication& app) const
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELTARO-tests"));
        QCoreApplication::setApplicationName(name_);
        QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
        AppTheme::apply(app);
    }

private:
    QString name_;
    std::optional<QTemporaryDir> home_;
};

} // namespace veltaro::test
