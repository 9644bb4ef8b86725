#include "platform/system/pdf_saver.h"

#include "platform/system/file_names.h"
#include "platform/system/system_services.h"

#include <QDebug>
#include <QDir>
#include <QFile>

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("파일을 쓰지 못했습니다: %1 (%2)").arg(path, file.errorString()).toStdString());
}

} // namespace veltaro
