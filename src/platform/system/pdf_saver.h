#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltaro {

// Writes a finished PDF into a folder the user picks.
class PdfSaver {
public:
    // Asks for a folder ("PDF를 저장할 폴더 선택") and writes the bytes there under `fileName`,
    // replacing a file of that name. Answers the path written, or nothing when cancelled.
    // A failed write throws with a message fit for a toast.
    static std::optional<QString> save(const QByteArray& bytes, const QString& fileName);

    // The file inside `folder` for `fileName` (pathInsideFolder: the name is kept, but it can
    // never leave the folder).
    static QString targetPath(const QString& folder, const QString& fileName);
};

// Writes bytes to `path`, replacing what is there, flushed to disk; throws on failure.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

// Writes bytes into `folder` under `fileName` (kept inside the folder as targetPath does)
// without ever replacing a file: a taken name gets "(1)", "(2)", ... before its extension
// ("report.pdf" -> "report(1).pdf"). Answers the path written; throws on failure.
QString writeFileNumbered(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace veltaro
