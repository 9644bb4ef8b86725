/*
 * Writes whole byte arrays to files, either over an existing one or under the first free numbered
 * name. Both functions check the flush as well as the write, because buffered bytes may fail only
 * there.
 */
#include "platform/files/file_writes.h"

#include "platform/async/user_errors.h"
#include "platform/files/file_names.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

namespace veltaro {

void writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Cleared so that a failed open does not report the code of an earlier call.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwFileFailure(file, errno, true);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throwFileFailure(file, errno, true);
}

QString writeFileNumbered(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    const QString first = pathInsideFolder(folder, fileName);
    const QFileInfo info(first);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    // NewOnly fails for a taken name, so a file appearing meanwhile is never replaced.
    for (int n = 0; n < 10000; ++n) {
        // Goes through pathInsideFolder() again because the number makes the name longer: a name
        // already at 255 bytes is cut before its "(1).pdf".
        const QString path =
            n == 0 ? first : pathInsideFolder(folder, QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing path means the name is taken, so the next number is tried. Otherwise, as
            // with a missing folder, another name would not help.
            if (QFileInfo::exists(path))
                continue;
            throwFileFailure(file, errno, true);
        }
        if (file.write(bytes) != bytes.size() || !file.flush())
            throwFileFailure(file, errno, true);
        return path;
    }
    qWarning().noquote() << "같은 이름의 파일이 너무 많음:" << first;
    throw std::runtime_error("같은 이름의 파일이 너무 많습니다");
}

} // namespace veltaro
