#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QThreadPool>

class QTcpSocket;

namespace veltaro {
class HttpTransport;
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::admin {

// HTTP/1.1 on 127.0.0.1 only, handing each request to a transport (keep-alive,
// Content-Length and chunked bodies). Meant for tests and diagnostics, not the internet.
// Requests are answered on worker threads, reads (GET, HEAD) on threads of their own, so a
// long write holds up no other connection; one connection's requests are answered in order.
class LoopbackServer : public QObject {
public:
    LoopbackServer(HttpTransport& transport, QObject* parent = nullptr);
    ~LoopbackServer() override;

    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

private:
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;
    static constexpr qint64 kReadSlice = 1024 * 1024;

    // What one connection sent and has not been answered yet.
    struct Connection {
        QByteArray buffer;
        QList<HttpRequest> waiting;
        bool answering = false; // a request of it is with the transport
        bool bad = false;       // closed with 400 once the requests before are answered
    };

    void accept();
    void readFrom(QTcpSocket* socket);
    // Hands the connection's next request to a worker, unless one of it is there already.
    void answerNext(QTcpSocket* socket);
    void answered(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);
    // Consumes one complete request from buffer, or returns false when more bytes are needed.
    bool takeRequest(QByteArray& buffer, HttpRequest& request, bool& bad);
    void reply(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);

    HttpTransport& transport_;
    QTcpServer server_;
    QHash<QTcpSocket*, Connection> connections_;
    QThreadPool reads_;
    QThreadPool writes_;
};

} // namespace veltaro::admin
