/*
 * Drives CurlTransport against a small HTTP server in the same process and checks redirects, size
 * limits, connection reuse, repeated sends and timeouts. LoopbackServer runs on the test's thread
 * and picks its behaviour by request path, while sendAsync makes the blocking call on another
 * thread and waits here. failureOf turns the outcome into text, so answers and errors fit one
 * table. The server's counters show what really arrived; the transport's static counters run
 * across instances, so tests compare them before and after.
 */
#include "platform/http/curl_transport.h"
#include "platform/http/http_types.h"
#include "platform/http/network_error.h"
#include "platform/http/network_failure.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <future>

using namespace veltaro;

namespace {

// A minimal HTTP/1.1 server on 127.0.0.1 answering a few fixed paths, one request per connection.
class LoopbackServer : public QObject {
public:
    // Port 0 lets the system pick a free port, which url() then reads back. The sockets belong to
    // the thread that builds the server, so requests are answered only while that thread processes
    // events.
    LoopbackServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                open_.insert(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    // The pointer leaves both sets before the socket is deleted; otherwise a later
                    // socket at the same address could pass for a forgotten one.
                    open_.remove(socket);
                    forgotten_.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    // The open connections are forgotten, as a server restarted or a cut the program did not
    // see leaves them: the next request on one is dropped unapplied and the connection reset.
    void forgetConnections() { forgotten_ = open_; }
    // The next `count` requests are taken whole (and counted), then their connection drops
    // before any answer.
    void dropAnswers(int count) { answersToDrop_ = count; }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    int requestsSeen() const { return requests_; }
    int connectionsSeen() const { return connections_; }

private:
    // Bytes received so far for a request that is still incomplete, by connection. The entry goes
    // once the request is whole, so the next one on a kept connection starts empty.
    QHash<QTcpSocket*, QByteArray> buffers_;
    QSet<QTcpSocket*> open_;
    QSet<QTcpSocket*> forgotten_;
    // Counts requests that arrived whole on a connection not forgotten, including those whose
    // answer is then dropped. Tests read it as how often a write was applied.
    int requests_ = 0;
    int connections_ = 0;
    int answersToDrop_ = 0;
    QTcpServer server_; // last: the connections it leaves behind take themselves off the sets above

    // Collects bytes until one whole request is there, then drops it, answers and keeps the
    // connection, or answers and closes. It may run several times for one request, as TCP can
    // split it anywhere.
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
            // The name is matched in lower case, but the value is cut from the original line so
            // that its case survives. The 9 is the length of "x-custom:".
            if (lower.startsWith("x-custom:"))
                custom = line.trimmed().mid(9).trimmed();
        }
        // Waits for the body as well: 4 is the blank line that ends the headers. With the headers
        // ending at 100 and a length of 20, nothing happens before 124 bytes are in.
        if (buffer.size() < end + 4 + length)
            return;
        // Checked before the count goes up, so a request on a forgotten connection is never seen
        // as applied.
        if (forgotten_.contains(socket)) {
            buffers_.remove(socket);
            socket->abort();
            return;
        }
        ++requests_;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray body = buffer.mid(end + 4, length);
        const QByteArray path = requestLine.value(1);
        // The buffer variable refers to this entry and must not be used after the removal; lines,
        // body and path are copies made before it.
        buffers_.remove(socket);
        // Comes after the count and before the path is looked at, so a dropped answer still counts
        // as a request taken, whatever its path.
        if (answersToDrop_ > 0) {
            --answersToDrop_;
            socket->abort();
            return;
        }
        // Returns before the disconnect at the end and sends no "Connection: close". The length
        // tells the client where the answer stops, so the connection can be used again.
        if (path == "/keep") { // answers and leaves the connection open for the next request
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nkept");
            return;
        }
        if (path == "/swallow") { // taken whole, then the connection drops before any answer
            socket->abort();
            return;
        }
        if (path == "/stall") { // a tenth of the body, then silence with the connection open
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            return;
        }
        if (path == "/headers") { // the request's header lines, names in lower case
            QByteArrayList seen;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                seen << line.left(colon).trimmed().toLower() + ":" + line.mid(colon + 1).trimmed();
            }
            socket->write(response("200 OK", "", method(requestLine) + "\n" + seen.join('\n') + "\n" + body));
        } else {
            socket->write(answer(requestLine.value(0), path, body, custom));
        }
        // Closes only after the pending bytes are written, unlike abort(), which would throw the
        // answer away.
        socket->disconnectFromHost();
    }

    static QByteArray method(const QList<QByteArray>& requestLine) { return requestLine.value(0); }

    // Without the length, the body ends where the connection closes, so the client cannot know the
    // size beforehand and has to count what arrives.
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
        // qCompress puts four bytes of length before the zlib stream; mid(4) removes them, leaving
        // what "deflate" means in HTTP.
        if (path == "/bomb") // 4 KB on the wire, 4 MB once inflated
            return response("200 OK", "Content-Encoding: deflate\r\n", qCompress(QByteArray(4 << 20, '\0'), 9).mid(4),
                            false);
        // The status is the three characters after the ten of "/redirect/". The target comes
        // percent-encoded, so its own characters cannot disturb the request line, and is decoded
        // for the Location header.
        if (path.startsWith("/redirect/")) { // /redirect/307?to=<address>
            const QByteArray status = path.mid(10, 3);
            const QByteArray to = QByteArray::fromPercentEncoding(path.mid(path.indexOf("?to=") + 4));
            return response(status + " Moved", "Location: " + to + "\r\n", "");
        }
        // Other paths echo method, body and the custom header joined by "|", so one comparison
        // covers all three.
        return response("200 OK", "", method + "|" + body + "|" + custom);
    }
};

// Sending directly from the test's thread would block the event loop the server needs, and no
// answer would come. Both arguments are captured by reference, which holds because get() returns
// only when the other thread is done. It also rethrows what send() threw, so callers can catch
// NetworkError here.
HttpResponse sendAsync(CurlTransport& transport, const HttpRequest& request)
{
    auto future = std::async(std::launch::async, [&] { return transport.send(request); });
    EXPECT_TRUE(test::waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return future.get();
}

// Sets nothing but the address: method, redirect policy, repeat policy and size limit keep their
// defaults, and several tests below check exactly those.
HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

// What HttpClient::get sends for a stored photo or PDF.
HttpRequest publicFile(const QUrl& url, qint64 maxBytes = 0)
{
    HttpRequest request = get(url);
    request.redirects = RedirectPolicy::SameSchemeOrUpgrade;
    request.maxResponseBytes = maxBytes;
    return request;
}

// An answer of any status becomes "answered 200" or the like, and a NetworkError becomes its
// message. Other exceptions pass through and fail the test.
QString failureOf(CurlTransport& transport, const HttpRequest& request)
{
    try {
        const HttpResponse response = sendAsync(transport, request);
        return QString("answered %1").arg(response.status);
    } catch (const NetworkError& e) {
        return QString::fromUtf8(e.what());
    }
}

// The limit of 65,536 bytes lies well below the 1,048,576 of "/big", so an oversized body needs
// little data. The total timeout keeps a hanging transfer from holding up the run.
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
    for (const char* url :
         {"file:///etc/passwd", "FILE:///etc/passwd", "file://localhost/etc/passwd", "ftp://example.com/x",
          "gopher://example.com/", "dict://example.com/", "/etc/passwd", "etc/passwd", "", "http:///no-host"}) {
        SCOPED_TRACE(url);
        try {
            // Called on the test's own thread, as no loopback server has to answer. The list mixes
            // other schemes, upper case, paths without a scheme and an address without a host.
            transport.send(get(QUrl(QString::fromUtf8(url))));
            ADD_FAILURE() << "must be refused";
        } catch (const NetworkError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("허용되지 않는 주소")) << e.what();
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
    // The server sends "X-Test"; asking in lower case shows that lookup ignores case.
    EXPECT_EQ(response.header("x-test"), "yes");
    EXPECT_EQ(response.header("Content-Range"), "0-9/57");

    response = sendAsync(transport, get(server.url("/missing")));
    EXPECT_EQ(response.status, 404); // an HTTP error is an answer, not an exception
    EXPECT_EQ(response.body, "nope");

    response = sendAsync(transport, publicFile(server.url("/hop")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_TRUE(response.header("X-Hop").isEmpty()); // only the final answer's headers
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
        // The Hangul makes the byte count differ from the letter count; a length taken in letters
        // would cut the echoed body.
        request.body = R"({"a":"한글"})";
        const HttpResponse response = sendAsync(transport, request);
        EXPECT_EQ(response.body, method + "|" + request.body + "|v1");
    }
    // The server writes "hello" for this path even after HEAD, so the empty body below is the
    // transport's doing.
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
    // These requests carry a limit of 0, which leaves the transport's own 64 KB in force. "/big"
    // gives its size in the headers and "/big-unannounced" does not, so the second can only be
    // caught while bytes arrive.
    for (const Case& c : {Case{"/loop", "허용되지 않는 주소"}, Case{"/big", "너무 큽니다"},
                          Case{"/big-unannounced", "너무 큽니다"}, Case{"/to-file", "허용되지 않는 주소"}}) {
        SCOPED_TRACE(c.path);
        const QString failure = failureOf(transport, publicFile(server.url(QString::fromUtf8(c.path))));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.reason))) << failure.toStdString();
    }
}

TEST(CurlTransport, RequestsOneAfterAnotherShareOneConnection)
{
    LoopbackServer server;
    CurlTransport transport;
    // The count is static and includes connections from earlier tests, so only the difference says
    // something about this one.
    const qint64 before = CurlTransport::connectionsOpened();
    for (int i = 0; i < 5; ++i) {
        // Each from a thread of its own, as the screens' background calls are.
        const HttpResponse response = sendAsync(transport, get(server.url("/keep")));
        EXPECT_EQ(response.body, "kept");
    }
    EXPECT_EQ(server.requestsSeen(), 5);
    EXPECT_EQ(server.connectionsSeen(), 1);
    EXPECT_EQ(CurlTransport::connectionsOpened() - before, 1);

    // An answer with "Connection: close" ends the kept connection; the next request opens one.
    EXPECT_EQ(sendAsync(transport, get(server.url("/hello"))).body, "hello");
    // The first "/hello" still travels on the kept connection and its answer closes it; this one
    // opens the second, hence 2.
    EXPECT_EQ(sendAsync(transport, get(server.url("/hello"))).body, "hello");
    EXPECT_EQ(server.connectionsSeen(), 2);
}

// A kept-alive connection that drops after the server took a request: libcurl would send it
// again on a new connection. A read may go again; a POST or PATCH whose answer was lost may
// have been applied, so it is sent once and fails, and the caller decides.
TEST(CurlTransport, AWriteWhoseConnectionDropsIsSentOnceAndFails)
{
    const struct {
        QByteArray method;
        int sent;
    } cases[] = {{"POST", 1}, {"PATCH", 1}, {"GET", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method.constData());
        LoopbackServer server;
        CurlTransport transport;
        // Opens the connection that the next request reuses. Without it the request would go out
        // on a fresh connection, which is not the case under test.
        ASSERT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
        HttpRequest write = get(server.url("/swallow"));
        write.method = c.method;
        if (c.method != "GET")
            write.body = R"({"name":"한 번만"})";
        EXPECT_EQ(failureOf(transport, write).toStdString(),
                  networkFailureText(NetworkFailure::unreachable).toStdString());
        // The 1 taken off is the "/keep" request that opened the connection. "/swallow" drops the
        // repeated GET too, so even that one ends as unreachable.
        EXPECT_EQ(server.requestsSeen() - 1, c.sent);
        // The next request goes through as before, on a new connection.
        EXPECT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
    }
}

// The kept connection forgotten by the server (the first request after a cut the program did
// not see), or the answer lost after the server applied the request. Only a write marked
// idempotent goes again, once, on a new connection; "저장" pressed after a failure goes out
// on a connection opened after it and is answered.
TEST(CurlTransport, AWriteGoesAgainOnlyWhereApplyingItTwiceChangesNothing)
{
    enum class Cut { forgotten, answerLost, answerLostTwice };
    const QString answered = QStringLiteral("answered 200");
    const QString unreachable = networkFailureText(NetworkFailure::unreachable);
    // In "save by id, answer lost" the first POST is counted and dropped, the repeat is counted
    // and answered: 2 applied, 1 sent again. With the connection forgotten, the first never counts
    // and the repeat arrives on a new connection: 1 and 1. An insert is not repeated, so it stays
    // at 0 or 1 applied.
    const struct {
        const char* name;
        Cut cut;
        QByteArray method;
        RepeatPolicy repeat;
        QString says;
        int applied; // requests the server took whole
        int sentAgain;
    } cases[] = {
        {"insert, connection forgotten", Cut::forgotten, "POST", RepeatPolicy::UnsentOnly, unreachable, 0, 0},
        {"update, connection forgotten", Cut::forgotten, "PATCH", RepeatPolicy::UnsentOnly, unreachable, 0, 0},
        {"save by id, connection forgotten", Cut::forgotten, "POST", RepeatPolicy::Idempotent, answered, 1, 1},
        {"insert, answer lost", Cut::answerLost, "POST", RepeatPolicy::UnsentOnly, unreachable, 1, 0},
        {"save by id, answer lost", Cut::answerLost, "POST", RepeatPolicy::Idempotent, answered, 2, 1},
        {"save by id, answer lost twice", Cut::answerLostTwice, "POST", RepeatPolicy::Idempotent, unreachable, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        CurlTransport transport;
        ASSERT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
        // Has to follow the first request, because it marks the connections open at this moment;
        // before it there would be none to forget.
        if (c.cut == Cut::forgotten)
            server.forgetConnections();
        else
            server.dropAnswers(c.cut == Cut::answerLost ? 1 : 2);
        // Read after the opening request, so the differences below cover the write alone.
        const int requests = server.requestsSeen();
        const qint64 sentAgain = CurlTransport::requestsSentAgain();
        HttpRequest write = get(server.url("/keep"));
        write.method = c.method;
        write.body = R"({"id":"log-1","work_name":"한 번만"})";
        write.repeat = c.repeat;
        EXPECT_EQ(failureOf(transport, write).toStdString(), c.says.toStdString());
        EXPECT_EQ(server.requestsSeen() - requests, c.applied);
        EXPECT_EQ(CurlTransport::requestsSentAgain() - sentAgain, c.sentAgain);

        // Read after the first press, so a reconnect made during that press is not counted for the
        // second.
        const int connections = server.connectionsSeen();
        // Without permission to repeat, a second press on a dead connection would fail visibly
        // instead of being rescued by a repeat.
        write.repeat = RepeatPolicy::UnsentOnly;
        EXPECT_EQ(failureOf(transport, write).toStdString(), answered.toStdString()) << "the next press";
        // After an answered write the connection is healthy and may be kept, so a new one is
        // required only after a failure.
        if (c.says != answered)
            EXPECT_EQ(server.connectionsSeen(), connections + 1) << "on a connection opened after the failure";
    }
}

// A failure on any connection may be a cut the others have not shown yet: none opened before
// it carries a request after it.
TEST(CurlTransport, NoRequestGoesOutOnAConnectionOpenedBeforeATransportFailure)
{
    LoopbackServer server;
    CurlTransport transport = smallTransport();
    ASSERT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
    ASSERT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
    // Confirms that the two requests shared a connection; otherwise the 2 expected after the
    // failure would prove nothing.
    ASSERT_EQ(server.connectionsSeen(), 1);

    // Listening and closing again yields a port where nothing answers, so connecting to it is
    // refused. The failure thus happens at another address than the kept connection's.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_THROW(sendAsync(transport, get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)))), NetworkError);

    EXPECT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
    EXPECT_EQ(server.connectionsSeen(), 2);
    EXPECT_EQ(sendAsync(transport, get(server.url("/keep"))).body, "kept");
    EXPECT_EQ(server.connectionsSeen(), 2) << "kept again once the failure is behind";
}

// Nothing of a request whose connection was refused reached the server: a read or a write
// is tried once more, not again and again.
TEST(CurlTransport, ARefusedConnectionIsTriedOnceMore)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    CurlTransport transport = smallTransport();
    // Neither request sets a repeat policy: the default still allows a repeat when nothing was
    // sent, for POST as well as for GET.
    for (const QByteArray method : {"GET", "POST"}) {
        SCOPED_TRACE(method.constData());
        HttpRequest request = get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        request.method = method;
        if (method == "POST")
            request.body = R"({"name":"새 공지"})";
        const qint64 sentAgain = CurlTransport::requestsSentAgain();
        EXPECT_EQ(failureOf(transport, request).toStdString(),
                  networkFailureText(NetworkFailure::unreachable).toStdString());
        // The repeat is refused as well, so the caller gets the usual message after two attempts,
        // one of them counted here.
        EXPECT_EQ(CurlTransport::requestsSentAgain() - sentAgain, 1);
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

TEST(CurlTransport, BackendCallsNeverFollowARedirect)
{
    // Two servers on different ports, so a request that followed the redirect would show up in the
    // second one's count.
    LoopbackServer server, elsewhere;
    CurlTransport transport = smallTransport();
    for (const char* status : {"301", "302", "303", "307", "308"}) {
        // The request keeps the default redirect policy. 307 and 308 matter most here, since a
        // client following them would send the method and body again.
        HttpRequest signIn = get(server.url(QString("/redirect/%1?to=").arg(status)
                                            + QUrl::toPercentEncoding(elsewhere.url("/headers").toString())));
        signIn.method = "POST";
        signIn.setHeader("apikey", "project-key");
        signIn.body = R"({"email":"a@b","password":"secret"})";
        const HttpResponse response = sendAsync(transport, signIn);
        EXPECT_EQ(response.status, QByteArray(status).toInt()) << "the answer itself, for the caller to judge";
    }
    EXPECT_EQ(elsewhere.requestsSeen(), 0) << "neither the password nor the key went anywhere else";
}

TEST(CurlTransport, PublicFilesFollowOnTheSameSchemeAndLeaveHeadersWithTheirHost)
{
    LoopbackServer server, elsewhere;
    CurlTransport transport = smallTransport();
    auto via = [&](const char* status, const QUrl& to) {
        HttpRequest request =
            publicFile(server.url(QString("/redirect/%1?to=").arg(status) + QUrl::toPercentEncoding(to.toString())));
        request.setHeader("X-Custom", "credential");
        return request;
    };
    // Redirected to the same host and port, the request keeps its own header, which "/headers"
    // lists in the body it returns.
    const HttpResponse sameHost = sendAsync(transport, via("302", server.url("/headers")));
    EXPECT_TRUE(sameHost.body.contains("x-custom:credential")) << sameHost.body.constData();

    QUrl withUser = elsewhere.url("/headers");
    // A name and password in a redirect address would normally turn into an Authorization header;
    // the check below expects none to arrive.
    withUser.setUserInfo("user:password");
    const HttpResponse otherHost = sendAsync(transport, via("307", withUser));
    EXPECT_EQ(otherHost.status, 200);
    EXPECT_FALSE(otherHost.body.contains("x-custom")) << otherHost.body.constData();
    EXPECT_FALSE(otherHost.body.toLower().contains("authorization")) << otherHost.body.constData();

    // From http a move to https is allowed, but not the way back, and writing the scheme in
    // capitals changes nothing. A target without a host is refused even when its scheme is fine.
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } moves[] = {
        {"http://a.example/x", "http://b.example/y", true},   {"http://a.example/x", "https://b.example/y", true},
        {"https://a.example/x", "https://a.example/y", true}, {"https://a.example/x", "http://a.example/y", false},
        {"https://a.example/x", "HTTP://a.example/y", false}, {"http://a.example/x", "ftp://a.example/y", false},
        {"http://a.example/x", "file:///etc/passwd", false},  {"http://a.example/x", "http:///no-host", false},
    };
    for (const auto& move : moves)
        EXPECT_EQ(CurlTransport::mayRedirect(QUrl(move.from), QUrl(move.to)), move.allowed)
            << move.from << " -> " << move.to;
}

TEST(CurlTransport, HeadersThatCouldEndTheirLineAreRefusedBeforeSending)
{
    LoopbackServer server;
    CurlTransport transport = smallTransport();
    // Covers line breaks in the value and in the name, a lone line feed, a zero byte and a space
    // in the name. The explicit 7 is needed for the zero byte: without it the literal would end
    // after "v1".
    const HttpHeaders attempts[] = {
        {{"X-Custom", "v1\r\nX-Evil: 1"}},
        {{"X-Custom", "v1\nX-Evil: 1"}},
        {{"X-Custom", QByteArray("v1\0rest", 7)}},
        {{"X-Evil: 1\r\nX-Custom", "v1"}},
        {{"Bad Name", "v1"}},
    };
    for (const HttpHeaders& headers : attempts) {
        HttpRequest request = get(server.url("/echo"));
        request.headers = headers;
        const QString failure = failureOf(transport, request);
        EXPECT_TRUE(failure.contains("헤더")) << failure.toStdString();
        EXPECT_FALSE(failure.contains("v1")) << "a header value is never repeated: it may be a credential";
    }
    // Zero requests shows the refusal came before anything was sent, not as an error answer from
    // the server.
    EXPECT_EQ(server.requestsSeen(), 0);
    // A tab is a control character but cannot end the line, so it stays allowed within a value.
    HttpRequest tab = get(server.url("/echo"));
    tab.setHeader("X-Custom", "a\tb");
    EXPECT_EQ(sendAsync(transport, tab).status, 200);
}

TEST(CurlTransport, TheCallersCapStopsTheTransferWhileItArrives)
{
    LoopbackServer server;
    CurlTransport transport; // allows 200 MB
    EXPECT_EQ(sendAsync(transport, publicFile(server.url("/bomb"))).body.size(), 4 << 20) << "inflated as sent";
    for (const char* path : {"/bomb", "/big", "/big-unannounced"}) {
        // About 4 KB of "/bomb" cross the wire, below the 64 KB limit, so only counting the
        // inflated bytes can stop it. The transport itself would allow far more; the request's own
        // limit decides.
        const QString failure = failureOf(transport, publicFile(server.url(path), 64 * 1024));
        EXPECT_TRUE(failure.contains("너무 큽니다")) << path << " " << failure.toStdString();
    }
    // A limit of 2,097,152 bytes lets the 1,048,576 through whole, so the limit stops only what
    // exceeds it.
    EXPECT_EQ(sendAsync(transport, publicFile(server.url("/big"), 2 << 20)).body.size(), 1 << 20);
}

TEST(CurlTransport, ATransferThatStallsBelowTheLowSpeedIsAbandoned)
{
    LoopbackServer server;
    CurlTransport::Options options;
    options.lowSpeedSeconds = 1; // 30 in the program
    CurlTransport transport(options);
    // The test shortens the wait, so the values the program runs with are checked here separately.
    EXPECT_EQ(CurlTransport::Options{}.lowSpeedBytesPerSecond, 1024);
    EXPECT_EQ(CurlTransport::Options{}.lowSpeedSeconds, 30);
    // Ten of the announced 100 bytes arrive and the connection stays open, so neither an end of
    // data nor a disconnect finishes the transfer. The speed falls below 1024 bytes a second and
    // after about a second the transport gives up.
    const QString failure = failureOf(transport, get(server.url("/stall")));
    EXPECT_TRUE(failure.contains("시간이 초과")) << failure.toStdString();
}
