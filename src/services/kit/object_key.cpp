/*
 * Makes the pieces of a storage key and derives a content type from a finished one, working on
 * names alone without opening a file.
 */
#include "services/kit/object_key.h"

#include <QByteArray>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include <algorithm>

#include <array>

namespace veltaro {

QString randomObjectKeyPart()
{
    // Four words of 4 bytes are 16 bytes, and hex writes two digits for each: 32 characters.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

namespace {
bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

QString plainExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1);
    // all_of is true for an empty range, so "photo." needs the isEmpty test to reach "png";
    // "a.tar.gz" gives "gz".
    if (ext.isEmpty() || !std::all_of(ext.cbegin(), ext.cend(), isAsciiLetterOrDigit))
        return QStringLiteral("png");
    return ext;
}

QString contentTypeForKey(const QString& key)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(key, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

} // namespace veltaro
