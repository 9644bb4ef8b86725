/*
 * Builds storage keys for attachments, with both public key builders sharing objectKey() and
 * differing only in how the random number is written: base 36 for notices, hex for site files.
 */
#include "services/archive/attachment_key.h"

namespace veltaro {

namespace {
bool isLowerAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Owner n1, time 5, random text 2s and "Plan.PDF" give "n1/5_2s.pdf"; with "plan.한글" the key ends
// at "2s", without a dot.
QString objectKey(const QString& ownerId, qint64 epochMs, const QString& randomText, const QString& fileName)
{
    QString key = ownerId + QLatin1Char('/') + QString::number(epochMs) + QLatin1Char('_') + randomText;
    const QString extension = storableExtension(fileName);
    if (!extension.isEmpty())
        key += QLatin1Char('.') + extension;
    return key;
}
} // namespace

QString storableExtension(const QString& fileName)
{
    // Without any "." the whole name counts as its extension (README gives "readme").
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // One unsuitable character rejects the whole extension: "a.p-d" gives "" here but "pd" in
    // cleanedExtension().
    for (const QChar c : extension)
        if (!isLowerAsciiLetterOrDigit(c))
            return {};
    return extension;
}

QString cleanedExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    QString cleaned;
    // Only the test uses the lower-cased character; the original is appended, so "a.X-ls" gives
    // "Xls".
    for (const QChar c : fileName.mid(dot + 1))
        if (isLowerAsciiLetterOrDigit(c.toLower()))
            cleaned += c;
    return cleaned;
}

QString toBase36(quint32 n) { return QString::number(n, 36); }

QString noticeObjectKey(const QString& noticeId, qint64 epochMs, quint32 random, const QString& fileName)
{
    return objectKey(noticeId, epochMs, toBase36(random), fileName);
}

QString siteFileObjectKey(const QString& postId, qint64 epochMs, quint32 random, const QString& fileName)
{
    return objectKey(postId, epochMs, QString::number(random, 16), fileName);
}

} // namespace veltaro
