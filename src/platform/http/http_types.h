#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <stdexcept>

namespace veltaro {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Case-insensitive header lookup; empty when absent.
QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return findHeader(headers, name); }
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return findHeader(headers, name); }
    bool ok() const { return status >= 200 && status < 300; }
};

// The request never reached an answer: refused scheme, DNS, TLS, timeout, too large.
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Anything that answers HTTP requests: the network, or the embedded project in-process.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Throws NetworkError when no answer was had; an HTTP error status is an answer.
    virtual HttpResponse send(const HttpRequest& request) = 0;
};

} // namespace veltaro
