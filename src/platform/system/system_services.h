#pragma once

#include "platform/files/user_folders.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QWidget;

namespace veltaro {

// What the desktop offers outside the window: file and folder dialogs, opening a
// file with its own application, the clipboard and known folders. Screens call
// SystemServices::instance(); the desktop program installs its own at start-up, tests a fake,
// with setInstance(), which also hands the folders to what is below the desktop (UserFolders).
class SystemServices : public UserFolders {
public:
    // Extensions without dots ("pdf", "png"); empty means any file. Empty answer: cancelled.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    // Starts in `startFolder` when given, else where the platform's dialog chooses.
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& extensions,
                             const QString& startFolder = {}) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                             const QStringList& extensions) = 0;
    // A local file or an http(s) address, opened with its associated application.
    virtual bool openExternally(const QUrl& target) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
    // downloadsFolder(): UserFolders'.
    // The user's documents folder; "" when there is none.
    virtual QString documentsFolder() = 0;
    virtual QString tempFolder() = 0;

    // The installed services; the desktop ones when none were installed.
    static SystemServices& instance();
    // Replaces the process-wide services and installs them as the UserFolders; nullptr
    // restores the desktop ones and leaves no UserFolders installed.
    static void setInstance(std::shared_ptr<SystemServices> services);
};

class DesktopSystemServices final : public SystemServices {
public:
    QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) override;
    QString openFile(QWidget* parent, const QString& title, const QStringList& extensions,
                     const QString& startFolder = {}) override;
    QString chooseFolder(QWidget* parent, const QString& title) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                     const QStringList& extensions) override;
    bool openExternally(const QUrl& target) override;
    void copyToClipboard(const QString& text) override;
    QString downloadsFolder() override;
    QString documentsFolder() override;
    QString tempFolder() override;

    static QString nameFilter(const QStringList& extensions);
};

} // namespace veltaro
