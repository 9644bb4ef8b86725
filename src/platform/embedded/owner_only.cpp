/*
 * Tightens file rights so that the owner alone gets in, both on a tree that already exists and on
 * folders about to be made. The walk takes the root first, then whatever lies below it, and resets
 * the rights that differ; a missing root is no error. The path maker steps down from a base folder
 * and stops at the first segment it can't make or enter.
 */
#include "platform/embedded/owner_only.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace veltaro::embedded {

namespace {

constexpr QFileDevice::Permissions kFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFile = QFile::ReadOwner | QFile::WriteOwner;

// Qt reports the user bits twice (as user and owner); only the owner bits are compared.
constexpr QFileDevice::Permissions kOwnerAndOthers = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

void restrict(const QFileInfo& info)
{
    if (info.isSymLink())
        return; // never follow a link out of the folder
    const QFileDevice::Permissions wanted = info.isDir() ? kFolder : kFile;
    if ((info.permissions() & kOwnerAndOthers) != wanted)
        QFile::setPermissions(info.filePath(), wanted);
}

} // namespace

void makeOwnerOnly(const QString& path)
{
    const QFileInfo root(path);
    if (!root.exists())
        return;
    restrict(root);
    if (!root.isDir() || root.isSymLink())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        restrict(it.fileInfo());
    }
}

bool makeOwnerOnlyPath(const QString& base, const QString& folder)
{
    const QString relative = QDir(base).relativeFilePath(folder);
    QDir dir(base);
    // The rights go into the mkdir call itself, so a new folder is not open to others even
    // briefly. Base /a and folder /a/b/c visit b, then c.
    for (const QString& segment : relative.split('/', Qt::SkipEmptyParts)) {
        if (!dir.exists(segment) && !dir.mkdir(segment, kFolder))
            return false;
        if (!dir.cd(segment))
            return false;
    }
    return true;
}

} // namespace veltaro::embedded
