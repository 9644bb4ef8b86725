#include "platform/files/file_names.h"

namespace veltaro {

QString safeFileName(const QString& text)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString cleaned = text;
    for (QChar& c : cleaned)
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    return cleaned;
}

} // namespace veltaro
