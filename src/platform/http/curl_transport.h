#pragma once

#include "platform/http/http_types.h"

namespace veltaro {

// HTTP and HTTPS over libcurl. TLS is always verified; any other scheme
// (file:, ftp:, ...) is refused before anything is opened.
class CurlTransport final : public HttpTransport {
public:
    struct Options {
        int connectTimeoutMs = 15'000;
        int totalTimeoutMs = 180'000;
        int maxRedirects = 5;
        qint64 maxResponseBytes = 200LL * 1024 * 1024;
    };

    CurlTransport();
    explicit CurlTransport(Options options);

    HttpResponse send(const HttpRequest& request) override;

    // True for the schemes this transport will fetch (http, https).
    static bool isSupportedUrl(const QUrl& url);

private:
    Options options_;
};

} // namespace veltaro
