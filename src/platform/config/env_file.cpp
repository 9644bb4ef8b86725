/*
 * Reads .env text line by line into a key map and stops with an error at the first line it cannot
 * use. Loading only adds reading the file; whether particular keys are present is a separate check
 * that the caller asks for.
 */
#include "platform/config/env_file.h"

#include <QFile>

namespace veltaro {

namespace {
// Removes one pair of matching quotes; a lone quote or a mismatched pair stays as written.
// Trimming comes first, so spaces inside the quotes survive.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

std::string utf8(const QString& s) { return s.toStdString(); }
} // namespace

EnvFile EnvFile::parse(const QString& text, const QString& fileName)
{
    EnvFile env;
    env.fileName_ = fileName;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Splits at the first '=', so A=b=c gives key A and value b=c, while a line that starts
        // with '=' has no key and is rejected.
        const qsizetype eq = trimmed.indexOf(u'=');
        const QString key = eq > 0 ? trimmed.left(eq).trimmed() : QString();
        if (key.isEmpty() || key.contains(u' '))
            throw EnvFileError(
                utf8(QStringLiteral("설정 파일 %1의 %2번째 줄을 읽을 수 없습니다. KEY=VALUE 형식이어야 합니다.")
                         .arg(fileName)
                         .arg(i + 1)));
        // A repeated key keeps its last value.
        env.values_.insert(key, unquote(trimmed.mid(eq + 1)));
    }
    return env;
}

EnvFile EnvFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EnvFileError(utf8(QStringLiteral("설정 파일 %1을 열 수 없습니다: %2").arg(path, file.errorString())));
    return parse(QString::fromUtf8(file.readAll()), path);
}

void EnvFile::require(const QStringList& keys) const
{
    for (const QString& key : keys) {
        if (value(key).isEmpty())
            throw EnvFileError(utf8(QStringLiteral("설정 파일 %1에 %2 값이 없습니다.").arg(fileName_, key)));
    }
}

} // namespace veltaro
