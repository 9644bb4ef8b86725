#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace veltaro::test {

// What the fake system services answer to dialogs and what they recorded of the program's
// asks. Tests read and set it through ScopedFakeSystemServices, without the services' header.
struct FakeSystemState {
    QStringList filesToOpen;
    QString folderToChoose;
    QString saveTarget;
    QString downloads;
    QString documents;
    QString temp;
    bool opensExternally = true; // what opening a file with its application answers

    QList<QUrl> opened;
    QStringList clipboard;
    QStringList dialogTitles;
    QStringList startFolders; // of each single-file dialog
};

class FakeSystemServices;

// Installs a fake for the scope of a test and restores the desktop services after it.
class ScopedFakeSystemServices {
public:
    ScopedFakeSystemServices();
    ~ScopedFakeSystemServices();
    ScopedFakeSystemServices(const ScopedFakeSystemServices&) = delete;
    ScopedFakeSystemServices& operator=(const ScopedFakeSystemServices&) = delete;

    FakeSystemState* operator->();
    FakeSystemState& operator*();

private:
    std::shared_ptr<FakeSystemServices> fake_;
};

} // namespace veltaro::test
