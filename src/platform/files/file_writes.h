#pragma once

#include <QByteArray>
#include <QString>

namespace veltaro {

// Writes of finished documents into a folder. A failure throws with a message fit for a toast.

// Writes bytes to `path`, replacing what is there, flushed to disk.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

// Writes bytes into `folder` under `fileName` (kept inside the folder by pathInsideFolder)
// without ever replacing a file: a taken name gets "(1)", "(2)", ... before its extension
// ("report.pdf" -> "report(1).pdf"). Answers the path written.
QString writeFileNumbered(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace veltaro
