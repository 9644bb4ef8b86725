#include "platform/http/curl_transport.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>

using namespace veltaro;

namespace {

// A minimal HTTP/1.1 server on 127.0.0.1 answering a few fixed paths, one request per connection.
class LoopbackServer : public QObject {
public:
    LoopbackServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    int requestsSeen() const { return requests_; }

private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int requests_ = 0;

    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        QByteArray custom;
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:"))
                length = lower.mid(15).trimmed().toLongLong();
            if (lower.startsWith("x-custom:"))
                custom = line.trimmed().mid(9).trimmed();
        }
        if (buffer.size() < end + 4 + length)
            return;
        ++requests_;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray body = buffer.mid(end + 4, length);
        buffers_.remove(socket);
        socket->write(answer(requestLine.value(0), requestLine.value(1), body, custom));
        socket->disconnectFromHost();
    }

    static QByteArray response(const QByteArray& status, const QByteArray& headers, const QByteArray& body,
                               bool withLength = true)
    {
        QByteArray out = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers;
        if (withLength)
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return out + "\r\n" + body;
    }

    QByteArray answer(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                      const QByteArray& custom) const
    {
        if (path == "/hello")
            return response("200 OK", "X-Test: yes\r\nContent-Range: 0-9/57\r\n", "hello");
        if (path == "/hop")
            return response("302 Found", "Location: /hello\r\nX-Hop: 1\r\n", "");
        if (path == "/loop")
            return response("302 Found", "Location: /loop\r\n", "");
        if (path == "/to-file")
            return response("302 Found", "Location: file:///etc/passwd\r\n", "");
        if (path == "/missing")
            return response("404 Not Found", "", "nope");
        if (path == "/big")
            return response("200 OK", "", QByteArray(1 << 20, 'x'));
        if (path == "/big-unannounced")
            return response("200 OK", "", QByteArray(1 << 20, 'x'), false);
        return response("200 OK", "", method + "|" + body + "|" + custom);
    }
};

HttpResponse sendAsync(CurlTransport& transport, const HttpRequest& request)
{
    auto future = std::async(std::launch::async, [&] { return transport.send(request); });
    EXPECT_TRUE(test::waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return future.get();
}

HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

CurlTransport smallTransport()
{
    CurlTransport::Options options;
    options.maxResponseBytes = 64 * 1024;
    options.totalTimeoutMs = 10'000;
    return CurlTransport(options);
}

} // namespace

TEST(CurlTransport, RefusesEverySchemeButHttpAndHttps)
{
    CurlTransport transport;
    for (const char* url : {"file:///etc/passwd", "FILE:///etc/passwd", "file://localhost/etc/passwd",
                            "ftp://example.com/x", "gopher://example.com/", "dict://example.com/", "/etc/passwd",
                            "etc/passwd", "", "http:///no-host"}) {
        SCOPED_TRACE(url);
        try {
            transport.send(get(QUrl(QString::fromUtf8(url))));
            ADD_FAILURE() << "must be refused";
        } catch (const NetworkError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("지원하지 않는 주소")) << e.what();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains("root:"));
        }
    }
}

TEST(CurlTransport, GetsFromALoopbackServer)
{
    LoopbackServer server;
    CurlTransport transport = smallTransport();

    HttpResponse response = sendAsync(transport, get(server.url("/hello")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.header("x-test"), "yes");
    EXPECT_EQ(response.header("Content-Range"), "0-9/57");

    response = sendAsync(transport, get(server.url("/missing")));
    EXPECT_EQ(response.status, 404);  // an HTTP error is an answer, not an exception
    EXPECT_EQ(response.body, "nope");

    response = sendAsync(transport, get(server.url("/hop")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_TRUE(response.header("X-Hop").isEmpty());  // only the final answer's headers
}

TEST(CurlTransport, SendsMethodHeadersAndBody)
{
    LoopbackServer server;
    CurlTransport transport = smallTransport();
    for (const QByteArray method : {"POST", "PATCH", "PUT", "DELETE"}) {
        HttpRequest request = get(server.url("/echo"));
        request.method = method;
        request.setHeader("X-Custom", "v1");
        request.setHeader("Content-Type", "application/json");
        request.body = R"({"a":"한글"})";
        const HttpResponse response = sendAsync(transport, request);
        EXPECT_EQ(response.body, method + "|" + request.body + "|v1");
    }
    HttpRequest head = get(server.url("/hello"));
    head.method = "HEAD";
    const HttpResponse response = sendAsync(transport, head);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.isEmpty());
}

TEST(CurlTransport, RedirectLoopsOversizedBodiesAndRedirectsToFilesFail)
{
    LoopbackServer server;
    CurlTransport transport = smallTransport();
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c : {Case{"/loop", "여러 번 옮겨졌습니다"}, Case{"/big", "너무 큽니다"},
                          Case{"/big-unannounced", "너무 큽니다"}, Case{"/to-file", "허용되지 않는 주소"}}) {
        SCOPED_TRACE(c.path);
        try {
            sendAsync(transport, get(server.url(QString::fromUtf8(c.path))));
            ADD_FAILURE() << "must fail";
        } catch (const NetworkError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.reason))) << e.what();
        }
    }
}

TEST(CurlTransport, UnreachableServerIsANetworkError)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    CurlTransport transport = smallTransport();
    EXPECT_THROW(transport.send(get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)))), NetworkError);
}
