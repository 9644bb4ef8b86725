#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace veltaro {

// A .env file that cannot be used; the message is Korean and names the file.
class EnvFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// KEY=VALUE lines, blank lines and # comments; values may be wrapped in single or
// double quotes. Any other line is an error naming its line number.
class EnvFile {
public:
    static EnvFile parse(const QString& text, const QString& fileName);
    static EnvFile load(const QString& path);

    QString fileName() const { return fileName_; }
    bool contains(const QString& key) const { return values_.contains(key); }
    QString value(const QString& key, const QString& fallback = {}) const { return values_.value(key, fallback); }
    // Throws EnvFileError naming the file and the first key that is missing or empty.
    void require(const QStringList& keys) const;

private:
    QString fileName_;
    QMap<QString, QString> values_;
};

} // namespace veltaro
