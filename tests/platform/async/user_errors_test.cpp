/*
 * Provokes failures in the transport, server, storage and file layers and checks the sentence
 * userErrorText gives for each. The network cases talk to loopback sockets opened by the test, and
 * the file cases rely on how Linux treats certain paths. Each case is a function run by failureOf,
 * which catches what it throws so that the loop can compare the text and scan it for leaked
 * English. A second table checks isRefusedForRights, which tells missing rights from other
 * failures.
 */
#include "platform/async/user_errors.h"
#include "platform/backend/backend_errors.h"
#include "platform/files/file_writes.h"
#include "platform/http/curl_transport.h"
#include "platform/http/http_types.h"
#include "platform/http/network_failure.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace veltaro {
namespace {

// The exception_ptr keeps the exception alive after the catch block ends. A null result means that
// act did not fail, which the loop below treats as a test failure.
std::exception_ptr failureOf(const std::function<void()>& act)
{
    try {
        act();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

HttpRequest get(const QString& url)
{
    HttpRequest request;
    request.url = QUrl(url);
    return request;
}

// Accepts one connection and answers it in plain text, whatever was asked: a TLS client
// reads no handshake.
class PlainTextPeer {
public:
    // The socket is already listening when the constructor returns, so a client can connect at
    // once: the kernel queues the connection even if the thread has not reached accept yet.
    PlainTextPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0 and the kernel picks a free one, which getsockname then
        // reports.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because the thread reads listener_ as soon as it runs.
        thread_ = std::thread([this] {
            // Blocks until a client connects or the destructor shuts the listener down; in the
            // second case it returns a negative value and the thread ends.
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0)
                return;
            // The array ends with a zero byte, which the "- 1" below keeps from being sent.
            const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            ::send(peer, answer, sizeof answer - 1, 0);
            ::close(peer);
        });
    }
    // The order matters. Shutting down the listener wakes a thread still blocked in accept;
    // without that, join would hang if nobody had connected. The descriptor is closed only after
    // the join, when the thread no longer uses it.
    ~PlainTextPeer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

// Transport, server and file failures each read as one Korean sentence: no address, no path,
// no network library's or system's English.
TEST(UserErrors, EveryOutsideFailureReadsAsAShortKoreanSentence)
{
    // Gives the long-name case an existing folder, so that its 300 letters, above the 255 bytes
    // Linux file systems commonly allow, are what makes the write fail.
    test::TempDir dir;
    QTcpServer silent; // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    // Listening and then closing yields a port that was free a moment ago, so connecting to it is
    // refused. The number is read before close() because serverPort() gives 0 afterwards.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    PlainTextPeer plain;
    CurlTransport::Options quick;
    quick.connectTimeoutMs = 3000;
    // Shorter than the connect limit on purpose of the timeout case: connecting to the silent
    // server succeeds through the kernel's queue, so these 400 ms are what runs out.
    quick.totalTimeoutMs = 400;

    // The actions are stored as functions so that they fail inside the loop and not while the
    // table is built. Writing to /dev/full fails on Linux as if the disk were full, so that case
    // needs no full disk.
    const struct {
        const char* what;
        std::function<void()> act;
        QString sentence;
    } cases[] = {
        {"refused connection",
         [&] { CurlTransport(quick).send(get(QStringLiteral("http://127.0.0.1:%1/rest/v1/sites").arg(closedPort))); },
         networkFailureText(NetworkFailure::unreachable)},
        {"timeout",
         [&] {
             CurlTransport(quick).send(
                 get(QStringLiteral("http://127.0.0.1:%1/rest/v1/sites").arg(silent.serverPort())));
         },
         networkFailureText(NetworkFailure::timedOut)},
        {"TLS failure",
         [&] {
             // The peer replies in plain HTTP, so the TLS handshake cannot succeed. It serves one
             // connection, which is enough for this single case.
             CurlTransport(quick).send(get(QStringLiteral("https://127.0.0.1:%1/rest/v1/sites").arg(plain.port())));
         },
         networkFailureText(NetworkFailure::insecure)},
        {"5xx",
         [] {
             throw PostgrestError::fromResponse(
                 {.status = 503, .body = R"({"message":"upstream connect error or disconnect/reset before headers"})"});
         },
         QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요")},
        {"500",
         [] { throw PostgrestError::fromResponse({.status = 500, .body = R"({"message":"Internal Server Error"})"}); },
         QStringLiteral("서버 오류로 요청을 처리하지 못했습니다 (HTTP 500)")},
        {"hosted database disk full",
         [] {
             // Same status 503 as the case above, but the code 53100 decides the sentence; the
             // status counts only when the body has no code.
             throw PostgrestError::fromResponse(
                 {.status = 503,
                  .body = R"({"code":"53100","message":"could not extend file: No space left on device"})"});
         },
         QStringLiteral("저장 공간이 부족합니다")},
        {"too much in one request, embedded",
         [] {
             throw PostgrestError::fromResponse(
                 {.status = 400, .body = R"({"code":"54000","message":"too much written in one request"})"});
         },
         QStringLiteral("한 번에 저장할 수 있는 양을 넘었습니다. 나누어 저장해주세요")},
        {"too much in one request, hosted",
         [] {
             // The same code under status 500 must read the same as under 400 above, and must not
             // fall back to the general server error.
             throw PostgrestError::fromResponse(
                 {.status = 500, .body = R"({"code":"54000","message":"too much written in one request"})"});
         },
         QStringLiteral("한 번에 저장할 수 있는 양을 넘었습니다. 나누어 저장해주세요")},
        {"storage 507", [] { throw StorageError(QStringLiteral("Insufficient Storage"), 507); },
         QStringLiteral("저장 공간이 부족합니다")},
        {"storage 415", [] { throw StorageError(QStringLiteral("mime type text/xsl is not supported"), 415); },
         QStringLiteral("저장할 수 없는 종류의 파일입니다")},
        {"permission denied", [] { writeFileReplacing(QStringLiteral("/sys/veltaro-test.pdf"), "%PDF"); },
         QStringLiteral("이 위치에 파일을 쓸 권한이 없습니다")},
        {"disk full", [] { writeFileReplacing(QStringLiteral("/dev/full"), QByteArray(1 << 16, 'x')); },
         QStringLiteral("저장 공간이 부족합니다")},
        {"name too long",
         [&] { writeFileReplacing(dir.file(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf")), "%PDF"); },
         QStringLiteral("파일 이름이나 경로가 너무 깁니다")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::exception_ptr error = failureOf(c.act);
        ASSERT_TRUE(error) << "must fail";
        const QString text = userErrorText(error);
        EXPECT_EQ(text, c.sentence);
        // "HTTP" is removed first because the sentence with the status may contain it. A Latin
        // letter or slash left after that means an address, a path or English text got through.
        // The removal works on a copy, so the full text can still be printed.
        EXPECT_FALSE(
            QString(text).remove(QStringLiteral("HTTP")).contains(QRegularExpression(QStringLiteral("[A-Za-z/]"))))
            << text.toStdString();
    }
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// Only a refusal for the account's rights: an expired session or a busy server may pass later.
TEST(UserErrors, ARefusalForRightsIsToldFromOtherFailures)
{
    // Taking the error as auto keeps its concrete class, so the exception pointer holds a real
    // PostgrestError or StorageError.
    const auto raised = [](auto error) { return std::make_exception_ptr(error); };
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool refused;
    };
    // Either the code 42501 or a plain 403 is enough to count as refused. The two storage errors
    // with status 400 share the word "Unauthorized", so only the message about row-level security
    // tells a missing right from a bad token.
    const Case cases[] = {
        {"row rule", raised(PostgrestError("denied", "42501", {}, {}, 403)), true},
        {"forbidden", raised(PostgrestError("denied", "", {}, {}, 403)), true},
        {"expired session", raised(PostgrestError("JWT expired", "PGRST301", {}, {}, 401)), false},
        {"busy", raised(PostgrestError("locked", "55P03", {}, {}, 503)), false},
        {"storage forbidden", raised(StorageError("denied", 403)), true},
        {"storage rule as 400", raised(StorageError("new row violates row-level security policy", 400, "Unauthorized")),
         true},
        {"storage bad token", raised(StorageError("invalid signature", 400, "Unauthorized")), false},
        {"storage full", raised(StorageError("full", 507)), false},
        {"plain", raised(std::runtime_error("x")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRefusedForRights(c.error), c.refused) << c.name;
}

} // namespace
} // namespace veltaro
