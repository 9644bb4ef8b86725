/*
 * Turns bytes arriving on local TCP connections into HttpRequest values and writes the transport's
 * responses back. On the server's thread, arriving data is appended to the connection's buffer,
 * cut into whole requests and queued; a pool thread then calls the transport and posts the result
 * back to the server's thread for writing. Workers hold only copies and a guarded socket pointer,
 * so connections_ and the sockets need no lock. The answering flag keeps each connection to one
 * request in flight, which is what keeps its responses in order.
 */
#include "loopback_server.h"

#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <utility>

namespace veltaro::admin {

namespace {

// A status without an entry still gets a phrase: 503 becomes "Server Error", 304 becomes "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 300: return "Multiple Choices";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    default: return status >= 500 ? "Server Error" : "Status";
    }
}

// Decodes a chunked body; false while incomplete.
bool dechunk(const QByteArray& data, qsizetype from, QByteArray& body, qsizetype& end)
{
    qsizetype pos = from;
    body.clear();
    while (true) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and anything after a semicolon is dropped, so "1A;x=1" gives 26.
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return false;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = data.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            end = trailerEnd + 2;
            return true;
        }
        // The extra 2 is the line break that closes each chunk. With "4\r\nWiki\r\n0\r\n\r\n" from
        // 0, the data starts at 3, 9 bytes are needed, the next size line starts at 9, and end
        // becomes 14.
        if (data.size() < pos + size + 2)
            return false;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

} // namespace

LoopbackServer::LoopbackServer(HttpTransport& transport, QObject* parent) : QObject(parent), transport_(transport)
{
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackServer::accept);
    // Writes wait for one another in the transport; reads never wait for them.
    reads_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    writes_.setMaxThreadCount(4);
}

// Requests still with the transport end first. Open connections are the server's children
// and die after connections_: their last "disconnected" must not reach this object any more.
LoopbackServer::~LoopbackServer()
{
    // Running workers use transport_ and this object, so both must outlive them. Answers they have
    // queued by then are discarded with this object.
    reads_.waitForDone();
    writes_.waitForDone();
    for (QTcpSocket* socket : connections_.keys())
        socket->disconnect(this);
}

// Port 0 lets the system choose a free port, which port() then reports.
bool LoopbackServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

void LoopbackServer::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // A large body comes in slices, between which the other connections are served.
        socket->setReadBufferSize(kReadSlice);
        connections_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            // The socket is still emitting this signal, so its deletion waits for the event loop.
            socket->deleteLater();
        });
    }
}

// A false result leaves the buffer's bytes in place; bad tells a request to refuse from one that
// is merely incomplete.
bool LoopbackServer::takeRequest(QByteArray& buffer, HttpRequest& request, bool& bad)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without a blank line the headers could grow without end; past 65536 bytes the wait is
        // given up.
        bad = buffer.size() > 64 * 1024;
        return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/')) {
        bad = true;
        return false;
    }
    request = HttpRequest{};
    request.method = requestLine[0];
    request.url =
        QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port()) + requestLine[1], QUrl::TolerantMode);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    const qsizetype bodyStart = headerEnd + 4;
    // Chunked coding is looked at first, so a Content-Length sent beside it is ignored.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        qsizetype end = 0;
        if (!dechunk(buffer, bodyStart, request.body, end)) {
            bad = buffer.size() > kMaxRequestBytes;
            return false;
        }
        buffer.remove(0, end);
        return true;
    }
    const qsizetype length = request.header("Content-Length").toLongLong();
    // Judged from the headers alone, so an oversized body is refused before it is collected.
    if (length < 0 || length > kMaxRequestBytes) {
        bad = true;
        return false;
    }
    if (buffer.size() < bodyStart + length) {
        // The body's room once: a large one is not copied again at every piece that arrives.
        buffer.reserve(bodyStart + length);
        return false;
    }
    if (buffer.size() == bodyStart + length) {
        // The body is the rest of the buffer: taken as it is, not copied.
        buffer.remove(0, bodyStart);
        // The exchange leaves the buffer empty, so the caller's next pass finds no headers and
        // stops.
        request.body = std::exchange(buffer, QByteArray());
        return true;
    }
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return true;
}

void LoopbackServer::readFrom(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = *found;
    if (connection.bad) {
        socket->readAll(); // nothing more is read from a connection that is being closed
        return;
    }
    // Straight into the buffer, without a copy of what arrived.
    const qsizetype at = connection.buffer.size();
    const qint64 available = socket->bytesAvailable();
    connection.buffer.resize(at + available);
    // The buffer was grown by what is available and is cut back to what was really read; a failed
    // read returns -1, which counts as 0 bytes.
    connection.buffer.resize(at + std::max<qint64>(0, socket->read(connection.buffer.data() + at, available)));
    HttpRequest request;
    // One arrival may complete several requests, or none. Those parsed before a bad one stay
    // queued and are still answered.
    while (takeRequest(connection.buffer, request, connection.bad)) {
        request.peerAddress = socket->peerAddress().toString();
        connection.waiting.append(request);
    }
    answerNext(socket);
}

void LoopbackServer::answerNext(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end() || found->answering)
        return;
    if (found->waiting.isEmpty()) {
        // Reached only when nothing is waiting or in flight, so the 400 follows the answers to the
        // earlier requests.
        if (found->bad) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the bytes just written have gone out.
            socket->disconnectFromHost();
        }
        return;
    }
    found->answering = true;
    const HttpRequest request = found->waiting.takeFirst();
    const QByteArray method = request.method.toUpper();
    QThreadPool& pool = method == "GET" || method == "HEAD" ? reads_ : writes_;
    // The socket may be deleted while the transport works; the QPointer then turns null instead of
    // dangling.
    pool.start([this, request, to = QPointer<QTcpSocket>(socket)] {
        HttpResponse response;
        try {
            // An exception must not leave the pool's thread, and without an answer the connection
            // would stay marked as answering and never go on.
            response = transport_.send(request);
        } catch (const std::exception&) {
            response.status = 500;
            response.body = QByteArray(R"({"message":"internal error"})");
            response.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        }
        // Written on the server's thread, which owns the sockets; dropped if the server is gone.
        QMetaObject::invokeMethod(
            this, [this, to, request, response] { answered(to, request, response); }, Qt::QueuedConnection);
    });
}

void LoopbackServer::answered(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response)
{
    // A connection closed meanwhile gets no answer; its socket is gone or going.
    const auto found = socket ? connections_.find(socket) : connections_.end();
    if (found == connections_.end())
        return;
    // Cleared before answerNext, which would otherwise return at once and leave the queue
    // standing.
    found->answering = false;
    reply(socket, request, response);
    answerNext(socket);
}

void LoopbackServer::reply(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        // The length is computed below from the body actually sent; passing on the transport's own
        // could give two conflicting values.
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            out += name + ": " + value + "\r\n";
    }
    // These responses end at the headers; body bytes after them would be read by the client as the
    // start of the next response.
    const bool noBody = request.method == "HEAD" || response.status == 204 || response.status == 304;
    out += "Content-Length: " + QByteArray::number(noBody ? 0 : response.body.size()) + "\r\n\r\n";
    if (!noBody)
        out += response.body;
    socket->write(out);
}

} // namespace veltaro::admin
