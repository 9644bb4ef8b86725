/*
 * Judges from the environment whether a session bus could be found, and sets the address
 * "disabled:" only when all three ways to one are missing. The folder search, the dearest check,
 * runs last.
 */
#include "platform/system/session_bus.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltaro {

namespace {
const char* const busAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

bool userBusSocketExists(const QProcessEnvironment& environment)
{
    // Without the empty test an unset variable would look for "bus" in the current directory.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

bool busLauncherInstalled(const QProcessEnvironment& environment, const QStringList& launcherFolders)
{
    // Empty PATH entries are dropped, and an unset PATH adds none.
    const QStringList folders =
        launcherFolders + environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Given no folder at all, the search would look in this process's PATH instead.
    return !folders.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), folders).isEmpty();
}
} // namespace

QStringList defaultBusLauncherFolders() { return {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")}; }

bool sessionBusSearchCannotSucceed(const QProcessEnvironment& environment, const QStringList& launcherFolders)
{
    // An address that is set but empty still counts as set and is left alone.
    return !environment.contains(QString::fromLatin1(busAddressVariable)) && !userBusSocketExists(environment)
           && !busLauncherInstalled(environment, launcherFolders);
}

void skipSessionBusSearchThatCannotSucceed()
{
    if (sessionBusSearchCannotSucceed(QProcessEnvironment::systemEnvironment()))
        qputenv(busAddressVariable, "disabled:");
}

} // namespace veltaro
