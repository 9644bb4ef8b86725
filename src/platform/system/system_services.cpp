/*
 * Keeps one process-wide SystemServices in a slot behind a mutex and implements the desktop
 * version on Qt's dialogs, clipboard and standard paths. The slot starts with the desktop version,
 * built on first access, and setInstance swaps what it holds.
 */
#include "platform/system/system_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMutex>
#include <QStandardPaths>

namespace veltaro {

namespace {
QMutex servicesMutex;
std::shared_ptr<SystemServices>& servicesSlot()
{
    static std::shared_ptr<SystemServices> services = std::make_shared<DesktopSystemServices>();
    return services;
}

QString ensureFolder(const QString& path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}
} // namespace

SystemServices& SystemServices::instance()
{
    QMutexLocker lock(&servicesMutex);
    // The lock covers reading the slot, not using the object: the reference holds no share in it,
    // so it must not be kept across setInstance.
    return *servicesSlot();
}

void SystemServices::setInstance(std::shared_ptr<SystemServices> services)
{
    // Must come before the move below, which leaves `services` null.
    UserFolders::install(services);
    QMutexLocker lock(&servicesMutex);
    servicesSlot() = services ? std::move(services) : std::make_shared<DesktopSystemServices>();
}

// {"pdf", "png"} becomes "PDF/PNG (*.pdf *.png)"; an empty list gives an empty filter, so the
// dialog shows any file.
QString DesktopSystemServices::nameFilter(const QStringList& extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("%1 (%2)").arg(extensions.join(u'/').toUpper(), patterns.join(u' '));
}

QStringList DesktopSystemServices::openFiles(QWidget* parent, const QString& title, const QStringList& extensions)
{
    return QFileDialog::getOpenFileNames(parent, title, QString(), nameFilter(extensions));
}

QString DesktopSystemServices::openFile(QWidget* parent, const QString& title, const QStringList& extensions,
                                        const QString& startFolder)
{
    return QFileDialog::getOpenFileName(parent, title, startFolder, nameFilter(extensions));
}

QString DesktopSystemServices::chooseFolder(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title);
}

QString DesktopSystemServices::saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                        const QStringList& extensions)
{
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, nameFilter(extensions));
}

bool DesktopSystemServices::openExternally(const QUrl& target)
{
    // Other schemes, such as mailto, are refused here and never reach the system's handlers.
    const QString scheme = target.scheme().toLower();
    if (!target.isLocalFile() && scheme != u"http" && scheme != u"https")
        return false;
    return QDesktopServices::openUrl(target);
}

void DesktopSystemServices::copyToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString DesktopSystemServices::downloadsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A system that names no downloads folder falls back to the documents folder; if that is
    // unknown too, the answer is "".
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return ensureFolder(path);
}

QString DesktopSystemServices::documentsFolder()
{
    // Unlike downloadsFolder, this creates nothing: a folder that is named but missing is answered
    // as "".
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !path.isEmpty() && QDir(path).exists() ? path : QString();
}

QString DesktopSystemServices::tempFolder() { return ensureFolder(QDir::tempPath()); }

} // namespace veltaro
