#include "platform/backend/session_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace veltaro {

namespace {

constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

[[noreturn]] void fail(const QString& path)
{
    throw std::runtime_error(QStringLiteral("로그인 정보를 저장할 수 없습니다: %1").arg(path).toStdString());
}

// Every folder this creates is owner-only; folders that already exist are left as they are.
void ensureFolder(const QString& folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path); path = QFileInfo(path).path())
        missing.prepend(path);
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, kOwnerFolder) && !QFileInfo(path).isDir())
            fail(path);
    }
}

} // namespace

std::optional<QJsonObject> SessionStore::load() const
{
    if (filePath_.isEmpty())
        return std::nullopt;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

void SessionStore::save(const QJsonObject& session) const
{
    if (filePath_.isEmpty())
        return;
    ensureFolder(QFileInfo(filePath_).absolutePath());
    // Written beside the target and renamed over it, so a crash never leaves half a file;
    // the temporary file is created owner-only, never readable by others even briefly.
    const QString temporary = filePath_ + QStringLiteral(".tmp");
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
        fail(filePath_);
    const QByteArray bytes = QJsonDocument(session).toJson(QJsonDocument::Compact);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(QFileInfo(temporary).filesystemAbsoluteFilePath(),
                                QFileInfo(filePath_).filesystemAbsoluteFilePath(), error);
    if (!written || error) {
        QFile::remove(temporary);
        fail(filePath_);
    }
    QFile::setPermissions(filePath_, kOwnerFile);
}

void SessionStore::clear() const
{
    if (!filePath_.isEmpty())
        QFile::remove(filePath_);
}

} // namespace veltaro
