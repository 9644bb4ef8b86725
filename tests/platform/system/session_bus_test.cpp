/*
 * Checks when sessionBusSearchCannotSucceed may report that looking for a D-Bus session bus is
 * pointless. Each case builds its own temporary folder tree and an environment pointing into it,
 * then compares the answer. Any one of an address, a bus socket or a runnable dbus-launch is
 * enough to make the search worthwhile.
 */
#include "platform/system/session_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace veltaro;

namespace {
// A folder holding, as asked, a user bus socket stand-in and a dbus-launch in either of two
// folders: one named to the search, one only on the PATH.
struct BusSetting {
    const char* name;
    bool addressSet;
    bool socketExists;
    bool launcherInFolder;
    bool launcherOnPath;
    bool searchCannotSucceed;
};

void touch(const QString& path, QFileDevice::Permissions permissions)
{
    // The assertion leaves this helper alone, not the test that called it; it needs a void
    // function.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(permissions);
}
} // namespace

TEST(SessionBus, OnlyASearchWithNoAddressNoSocketAndNoLauncherIsSkipped)
{
    // The first case has nothing and expects true; the others each add a single find to it, so a
    // wrong answer points at the one that was overlooked.
    const BusSetting cases[] = {
        {"nothing anywhere", false, false, false, false, true},
        {"an address set", true, false, false, false, false},
        {"the user bus socket", false, true, false, false, false},
        {"dbus-launch in the library's own folder", false, false, true, false, false},
        {"dbus-launch on the PATH", false, false, false, true, false},
    };
    for (const BusSetting& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QDir root(dir.path());
        for (const char* folder : {"runtime", "bin", "path"})
            ASSERT_TRUE(root.mkpath(QLatin1String(folder)));
        const auto executable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (c.socketExists)
            touch(root.filePath(QStringLiteral("runtime/bus")), QFileDevice::ReadOwner);
        if (c.launcherInFolder)
            touch(root.filePath(QStringLiteral("bin/dbus-launch")), executable);
        if (c.launcherOnPath)
            touch(root.filePath(QStringLiteral("path/dbus-launch")), executable);
        // Starts empty rather than from the system environment, so a bus or launcher on the
        // machine running the test cannot change the answer.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        // The launcher's folder comes second, after one that does not exist, so the search must go
        // on past a useless entry.
        environment.insert(QStringLiteral("PATH"),
                           QStringLiteral("/nonexistent:") + root.filePath(QStringLiteral("path")));
        if (c.addressSet)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/run/user/1000/bus"));
        // The bin folder is passed in the list and is not on the PATH, which keeps the two
        // launcher cases apart.
        EXPECT_EQ(sessionBusSearchCannotSucceed(environment, {root.filePath(QStringLiteral("bin"))}),
                  c.searchCannotSucceed);
    }
}

TEST(SessionBus, AFileNamedLikeTheLauncherThatCannotRunDoesNotCount)
{
    test::TempDir dir;
    const QDir root(dir.path());
    // Readable but not executable: the name matches and the file still must not count.
    touch(root.filePath(QStringLiteral("dbus-launch")), QFileDevice::ReadOwner);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), dir.path());
    EXPECT_TRUE(sessionBusSearchCannotSucceed(environment, {}));
}
