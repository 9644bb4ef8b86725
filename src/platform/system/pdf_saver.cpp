#include "platform/system/pdf_saver.h"

#include "platform/async/user_errors.h"
#include "platform/system/file_names.h"
#include "platform/system/system_services.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

namespace veltaro {

QString PdfSaver::targetPath(const QString& folder, const QString& fileName)
{
    return pathInsideFolder(folder, fileName);
}

std::optional<QString> PdfSaver::save(const QByteArray& bytes, const QString& fileName)
{
    const QString folder = SystemServices::instance().chooseFolder(nullptr, QStringLiteral("PDF를 저장할 폴더 선택"));
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = targetPath(folder, fileName);
    writeFileReplacing(path, bytes);
    return QDir::toNativeSeparators(path);
}

void writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwFileFailure(file, errno, true);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throwFileFailure(file, errno, true);
}

QString writeFileNumbered(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    const QString first = PdfSaver::targetPath(folder, fileName);
    const QFileInfo info(first);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    // NewOnly fails for a taken name, so a file appearing meanwhile is never replaced.
    for (int n = 0; n < 10000; ++n) {
        const QString path =
            n == 0 ? first : PdfSaver::targetPath(folder, QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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
