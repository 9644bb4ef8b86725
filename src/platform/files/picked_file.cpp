/*
 * Turns paths into in-memory files, one entry per path in the same order, even for a path that
 * cannot be opened.
 */
#include "platform/files/picked_file.h"

#include <QFile>
#include <QFileInfo>

namespace veltaro {

PickedFile PickedFile::read(const QString& path)
{
    const QFileInfo info(path);
    PickedFile picked{info.fileName(), info.size(), std::nullopt};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        picked.bytes = file.readAll();
        // The file may have changed since info.size(), so size follows the bytes read.
        picked.size = picked.bytes->size();
    }
    return picked;
}

QList<PickedFile> PickedFile::readAll(const QStringList& paths)
{
    QList<PickedFile> files;
    files.reserve(paths.size());
    for (const QString& path : paths)
        files.append(read(path));
    return files;
}

} // namespace veltaro
