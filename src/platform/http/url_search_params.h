#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace veltaro {

// An ordered list of query parameters with the semantics and the byte-exact
// serialisation of the web platform's URLSearchParams, so requests built here
// match what browser and Node clients send.
class UrlSearchParams {
public:
    void append(const QString& name, const QString& value);
    // Replaces the first parameter of that name in place and drops the others;
    // appends when there is none.
    void set(const QString& name, const QString& value);
    std::optional<QString> get(const QString& name) const;
    const QList<QPair<QString, QString>>& entries() const { return entries_; }

    // application/x-www-form-urlencoded: space as '+', everything but
    // ASCII letters, digits and "*-._" percent-encoded as UTF-8.
    QByteArray toEncoded() const;
    static QByteArray encodeComponent(const QString& text);

private:
    QList<QPair<QString, QString>> entries_;
};

} // namespace veltaro
