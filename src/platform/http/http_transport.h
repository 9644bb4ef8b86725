#pragma once

namespace veltaro {

struct HttpRequest;
struct HttpResponse;

// Anything that answers HTTP requests: the network, or the embedded project in-process.
// Kept apart from http_types.h so that a header naming a transport reads no request type.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Throws NetworkError when no answer was had; an HTTP error status is an answer.
    virtual HttpResponse send(const HttpRequest& request) = 0;
};

} // namespace veltaro
