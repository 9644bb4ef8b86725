#pragma once

#include "platform/http/http_transport.h"

#include <QtGlobal>

class QUrl;

namespace veltaro {

struct HttpRequest;
struct HttpResponse;

// HTTP and HTTPS over libcurl. TLS is always verified; any other scheme (file:, ftp:, ...)
// is refused before anything is opened, and so is a header with a control character.
// Redirects are followed only as the request's RedirectPolicy allows; a transfer slower
// than lowSpeedBytesPerSecond for lowSpeedSeconds is abandoned. Connections are kept open
// and reused between requests (HTTP keep-alive; HTTP/2 where a TLS server offers it), but
// none opened before a transport failure is used after it. A request whose connection gave
// out (refused, dropped, unanswered) goes once more, on a new connection, when none of it
// reached the server whole or the caller marked it RepeatPolicy::Idempotent; any other
// write fails, and is never applied twice.
class CurlTransport final : public HttpTransport {
public:
    struct Options {
        int connectTimeoutMs = 15'000;
        int totalTimeoutMs = 180'000;
        int lowSpeedBytesPerSecond = 1024;
        int lowSpeedSeconds = 30;
        int maxRedirects = 5;
        qint64 maxResponseBytes = 200LL * 1024 * 1024; // a request may ask for less, never more
    };

    CurlTransport();
    explicit CurlTransport(Options options);

    HttpResponse send(const HttpRequest& request) override;

    // True for the schemes this transport will fetch (http, https).
    static bool isSupportedUrl(const QUrl& url);
    // Whether a file may move from one address to the other: same scheme, or http to https.
    static bool mayRedirect(const QUrl& from, const QUrl& to);
    // New connections made by every transport of the process so far: requests one after
    // another to one host reuse the connection the last one left open.
    static qint64 connectionsOpened();
    // Requests every transport of the process sent a second time, their connection having
    // given out.
    static qint64 requestsSentAgain();

private:
    struct Hop; // one request of a chain of redirects
    HttpResponse sendHop(const Hop& hop, const HttpRequest& request, QUrl* location);

    Options options_;
};

} // namespace veltaro
