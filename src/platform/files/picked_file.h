#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// A file the user picked, read into memory right after picking: its name (no folder),
// its size in bytes and its content, or no content when it could not be read.
struct PickedFile {
    QString name;
    qint64 size = 0;
    std::optional<QByteArray> bytes;

    static PickedFile read(const QString& path);
    static QList<PickedFile> readAll(const QStringList& paths);
};

} // namespace veltaro
