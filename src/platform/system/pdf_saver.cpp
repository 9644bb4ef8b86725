/*
 * Asks the installed SystemServices for a folder, joins the name to it with pathInsideFolder and
 * writes the bytes there; an empty folder means the dialog was cancelled and nothing is written.
 */
#include "platform/system/pdf_saver.h"

#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"

#include <QDir>

namespace veltaro {

std::optional<QString> PdfSaver::save(const QByteArray& bytes, const QString& fileName)
{
    const QString folder = SystemServices::instance().chooseFolder(nullptr, QStringLiteral("PDF를 저장할 폴더 선택"));
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = pathInsideFolder(folder, fileName);
    writeFileReplacing(path, bytes);
    return QDir::toNativeSeparators(path);
}

} // namespace veltaro
