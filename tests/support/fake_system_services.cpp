/*
 * Stands in for the desktop's dialogs, clipboard, standard folders and external opening. The fake
 * is both the service that the program calls and the plain state that a test reads, so a value set
 * through the scope's operators is what the next call answers. The scope's constructor hands the
 * fake to SystemServices and its destructor hands over null.
 */
#include "support/fake_system_services.h"

#include "platform/system/system_services.h"

namespace veltaro::test {

// Answers dialogs with prepared values and records what the program asked for.
class FakeSystemServices final : public SystemServices, public FakeSystemState {
public:
    QStringList openFiles(QWidget*, const QString& title, const QStringList&) override
    {
        dialogTitles << title;
        return filesToOpen;
    }
    QString openFile(QWidget*, const QString& title, const QStringList&, const QString& startFolder = {}) override
    {
        dialogTitles << title;
        startFolders << startFolder;
        // value(0) gives a null string when the test has set no file, where first() would assert.
        return filesToOpen.value(0);
    }
    QString chooseFolder(QWidget*, const QString& title) override
    {
        dialogTitles << title;
        return folderToChoose;
    }
    QString saveFile(QWidget*, const QString& title, const QString&, const QStringList&) override
    {
        dialogTitles << title;
        return saveTarget;
    }
    bool openExternally(const QUrl& target) override
    {
        opened << target;
        return opensExternally;
    }
    void copyToClipboard(const QString& text) override { clipboard << text; }
    QString downloadsFolder() override { return downloads; }
    QString documentsFolder() override { return documents; }
    QString tempFolder() override { return temp; }
};

ScopedFakeSystemServices::ScopedFakeSystemServices() : fake_(std::make_shared<FakeSystemServices>())
{
    SystemServices::setInstance(fake_);
}

ScopedFakeSystemServices::~ScopedFakeSystemServices() { SystemServices::setInstance(nullptr); }

// The conversion to the base needs the complete FakeSystemServices, which the header only
// declares.
FakeSystemState* ScopedFakeSystemServices::operator->() { return fake_.get(); }

FakeSystemState& ScopedFakeSystemServices::operator*() { return *fake_; }

} // namespace veltaro::test
