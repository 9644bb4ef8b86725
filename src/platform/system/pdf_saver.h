#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltaro {

// Writes a finished PDF into a folder the user picks.
class PdfSaver {
public:
    // Asks for a folder ("PDF를 저장할 폴더 선택") and writes the bytes there under `fileName`
    // (pathInsideFolder), replacing a file of that name. Answers the path written, or nothing
    // when cancelled. A failed write throws with a message fit for a toast.
    static std::optional<QString> save(const QByteArray& bytes, const QString& fileName);
};

} // namespace veltaro
