#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace veltaro {

class HttpTransport;
struct HttpRequest;
struct HttpResponse;

// Where one backend project answers and how every request to it starts:
// the base URL, the project's public key and the transport.
class BackendEndpoint {
public:
    BackendEndpoint(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpTransport> transport);

    const QUrl& baseUrl() const { return baseUrl_; }
    const QString& anonKey() const { return anonKey_; }

    // The base URL joined with an already percent-encoded relative path ("rest/v1/sites")
    // and an already encoded query.
    QUrl url(const QString& encodedPath, const QByteArray& encodedQuery = {}) const;

    // A request carrying the key headers; authorised with the public key until
    // authorize() puts a user's token in.
    HttpRequest request(const QByteArray& method, const QUrl& url) const;
    static void authorize(HttpRequest& request, const QString& bearerToken);

    HttpResponse send(const HttpRequest& request) const;

    // One path segment, percent-encoded ("a b" -> "a%20b").
    static QString encodeSegment(const QString& segment);

private:
    QUrl baseUrl_;
    QString anonKey_;
    std::shared_ptr<HttpTransport> transport_;
};

} // namespace veltaro
