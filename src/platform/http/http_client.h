#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace veltaro {

struct HttpRequest;
struct HttpResponse;
class HttpTransport;

// The one way the program speaks HTTP. Requests to an origin registered
// in-process (the embedded project) go straight to its transport with no
// socket; everything else goes to the network (libcurl: http and https only).
class HttpClient {
public:
    // The embedded project's origin.
    static QUrl embeddedOrigin() { return QUrl(QStringLiteral("http://embedded.veltaro.invalid")); }

    static HttpResponse send(const HttpRequest& request);
    // Largest stored public file (a document PDF) fetched when the caller names no cap.
    static constexpr qint64 kMaxPublicFileBytes = 64LL * 1024 * 1024;

    // GET of a public URL, as stored in rows (photos, PDFs): no headers, redirects only
    // on the same scheme or up to https, at most maxBytes received (else NetworkError).
    // The caller checks the status.
    static HttpResponse get(const QUrl& url, qint64 maxBytes = kMaxPublicFileBytes);

    static void registerLocalOrigin(const QUrl& origin, std::shared_ptr<HttpTransport> transport);
    static void unregisterLocalOrigin(const QUrl& origin);

    // Replaces the network side (tests); nullptr restores libcurl.
    static void setNetworkTransport(std::shared_ptr<HttpTransport> transport);

    // A transport that dispatches through this client, for BackendClient.
    static std::shared_ptr<HttpTransport> transport();

    // scheme://host:port with the scheme's default port filled in; empty when not http(s).
    static QString originKey(const QUrl& url);
};

} // namespace veltaro
