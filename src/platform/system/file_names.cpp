/*
 * Makes file names acceptable by two independent routes: one replaces refused characters with a
 * chosen text, the other keeps a name directly under a given folder.
 */
#include "platform/system/file_names.h"

#include <QDebug>
#include <QDir>

namespace veltaro {

namespace {
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }
} // namespace

QString cleanFileName(const QString& name, const QString& replacement)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (refused.contains(c) || isControl(c))
            cleaned += replacement;
        else
            cleaned += c;
    }
    return cleaned;
}

QString pathInsideFolder(const QString& folder, const QString& fileName)
{
    QString name = fileName;
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || isControl(c))
            c = QLatin1Char('_');
    // Prefixing turns ".." into "_..", an ordinary name; otherwise cleanPath() below would resolve
    // it to the parent folder. A name like "../x" has already become ".._x".
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(QLatin1Char('_'));
    if (name != fileName)
        qWarning().noquote() << "파일 이름을 폴더 안에 머물도록 바꿈:" << fileName << "->" << name;
    return QDir::cleanPath(QDir(folder).absolutePath() + QLatin1Char('/') + name);
}

} // namespace veltaro
