/*
 * Makes stored text usable as a file name. pathInsideFolder() runs cleanFileName() first and
 * fitFileName() second, then joins the result to the folder. Separators are replaced by then, so
 * the name is a single path component.
 */
#include "platform/files/file_names.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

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

QString fitFileName(const QString& name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // For "report(1).pdf" this keeps "(1).pdf"; either part may be absent, and then less or
    // nothing is kept.
    static const QRegularExpression tail(QStringLiteral("(\\(\\d+\\))?(\\.[^.\\s]{1,16})?$"));
    const QString kept = tail.match(name).captured(0);
    QString base = name.left(name.size() - kept.size());
    const qsizetype room = maxBytes - kept.toUtf8().size();
    // A Hangul syllable takes 3 bytes: 100 of them before ".pdf" have room for 251, so 83 stay
    // (249 bytes). A surrogate pair is chopped as one.
    while (!base.isEmpty() && base.toUtf8().size() > room)
        base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
    return base + kept;
}

QString pathInsideFolder(const QString& folder, const QString& fileName)
{
    QString name = fitFileName(cleanFileName(fileName));
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(QLatin1Char('_'));
    if (name != fileName)
        qWarning().noquote() << "파일 이름을 저장할 수 있게 바꿈:" << fileName << "->" << name;
    return QDir::cleanPath(QDir(folder).absolutePath() + QLatin1Char('/') + name);
}

} // namespace veltaro
