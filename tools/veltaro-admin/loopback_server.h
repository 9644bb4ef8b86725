#pragma once

#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace veltaro {
class HttpTransport;
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::admin {

// HTTP/1.1 on 127.0.0.1 only, handing each request to a transport (keep-alive,
// Content-Length and chunked bodies). Meant for tests and diagnostics, not the internet.
class LoopbackServer : public QObject {
public:
    LoopbackServer(HttpTransport& transport, QObject* parent = nullptr);
    ~LoopbackServer() override;

    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

private:
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;

    void accept();
    void readFrom(QTcpSocket* socket);
    // Consumes one complete request from buffer, or returns false when more bytes are needed.
    bool takeRequest(QByteArray& buffer, HttpRequest& request, bool& bad);
    void reply(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);

    HttpTransport& transport_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace veltaro::admin
