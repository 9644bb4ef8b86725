/*
 * Holds the process-wide UserFolders behind a mutex and turns a missing provider or an empty
 * answer into one exception.
 */
#include "platform/files/user_folders.h"

#include <QMutex>

#include <stdexcept>

namespace veltaro {

namespace {
QMutex installedMutex;
std::shared_ptr<UserFolders> installedFolders;
} // namespace

QString UserFolders::currentDownloads()
{
    std::shared_ptr<UserFolders> folders;
    {
        QMutexLocker lock(&installedMutex);
        // This copy keeps the object alive if install() replaces it while downloadsFolder() runs
        // outside the lock.
        folders = installedFolders;
    }
    const QString folder = folders ? folders->downloadsFolder() : QString();
    if (folder.isEmpty())
        throw std::runtime_error("다운로드 폴더를 찾을 수 없습니다");
    return folder;
}

void UserFolders::install(std::shared_ptr<UserFolders> folders)
{
    QMutexLocker lock(&installedMutex);
    installedFolders = std::move(folders);
}

} // namespace veltaro
