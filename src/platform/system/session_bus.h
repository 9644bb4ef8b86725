#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace veltaro {

// Where the D-Bus library looks for dbus-launch before the PATH.
QStringList defaultBusLauncherFolders();

// Whether the D-Bus library, asked for the session bus in `environment`, could only fail
// after forking: no bus address is set, no user bus socket exists, and dbus-launch is in
// none of `launcherFolders` nor on the PATH.
bool sessionBusSearchCannotSucceed(const QProcessEnvironment& environment,
                                   const QStringList& launcherFolders = defaultBusLauncherFolders());

// Qt asks for the session bus when the first label's text changes, to learn whether a screen
// reader listens. Without a bus address the D-Bus library forks the whole process to run
// dbus-launch, and while it copies the process every other thread that touches a new page
// waits; afterwards each page written before the copy costs a copy of its own. Where that
// search can only fail, the address "disabled:" gives the same answer without the fork.
// Call first thing in main, before any thread starts.
void skipSessionBusSearchThatCannotSucceed();

} // namespace veltaro
