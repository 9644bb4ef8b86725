/*
 * Points the shared Backend at a local port without a listener, opens a NoticeScreen and reads the
 * error label it shows once loading ends. The message must be the Korean one, free of Latin
 * letters and of the port number.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/notice_screen.h"
#include "platform/backend/backend_client.h"
#include "platform/http/curl_transport.h"
#include "support/photo_test_files.h"
#include "support/wait.h"

#include <QLabel>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltaro {
namespace {

// A port on this machine where nothing listens (any more).
quint16 stoppedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
    // then writes the picked port back into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// With the server stopped, a page says so in Korean: no address, no network library's English.
TEST(ServerStopped, TheListSaysSoInKoreanWithoutAddressOrSystemText)
{
    const quint16 port = stoppedPort();
    CurlTransport::Options quick;
    quick.connectTimeoutMs = 2000;
    Backend::initialize(std::make_shared<BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                                                        QStringLiteral("anon"), std::make_shared<CurlTransport>(quick),
                                                        QString()));
    {
        // The screen lives in an inner block so that it is destroyed before the Backend it loads
        // from is reset below.
        NoticeScreen board;
        board.resize(1200, 800);
        board.show();
        ASSERT_TRUE(test::waitUntil([&] { return !board.isLoading(); }));
        test::saveShot(&board, QStringLiteral("server_stopped.png"));
        // Stays empty if no visible label starts with the failure text, and the first check below
        // then fails.
        QString text;
        for (QLabel* label : board.findChildren<QLabel*>())
            if (label->isVisibleTo(&board) && label->text().startsWith(QStringLiteral("불러오기 실패")))
                text = label->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("불러오기 실패\n서버에 연결할 수 없습니다"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::number(port))) << text.toStdString();
    }
    // Backend is shared by the whole process, so the client for the dead port must not stay behind
    // for later tests.
    Backend::initialize(nullptr);
}

} // namespace
} // namespace veltaro
