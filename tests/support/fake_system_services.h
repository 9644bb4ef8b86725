#pragma once

#include "platform/system/system_services.h"

#include <QList>
#include <QUrl>

namespace veltaro::test {

// Answers dialogs with prepared values and records what the program asked for.
class FakeSystemServices : public SystemServices {
public:
    QStringList filesToOpen;
    QString folderToChoose;
    QString saveTarget;
    QString downloads;
    QString documents;
    QString temp;

    QList<QUrl> opened;
    QStringList clipboard;
    QStringList dialogTitles;
    QStringList startFolders;  // of each single-file dialog

    QStringList openFiles(QWidget*, const QString& title, const QStringList&) override
    {
        dialogTitles << title;
        return filesToOpen;
    }
    QString openFile(QWidget*, const QString& title, const QStringList&, const QString& startFolder = {}) override
    {
        dialogTitles << title;
        startFolders << startFolder;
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
        return true;
    }
    void copyToClipboard(const QString& text) override { clipboard << text; }
    QString downloadsFolder() override { return downloads; }
    QString documentsFolder() override { return documents; }
    QString tempFolder() override { return temp; }
};

// Installs a fake for the scope of a test and restores the desktop services after it.
class ScopedFakeSystemServices {
public:
    ScopedFakeSystemServices() : fake_(std::make_shared<FakeSystemServices>()) { SystemServices::setInstance(fake_); }
    ~ScopedFakeSystemServices() { SystemServices::setInstance(nullptr); }
    FakeSystemServices* operator->() { return fake_.get(); }
    FakeSystemServices& operator*() { return *fake_; }

private:
    std::shared_ptr<FakeSystemServices> fake_;
};

} // namespace veltaro::test
