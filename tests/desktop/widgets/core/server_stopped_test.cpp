/*
 * Points the backend at a local port where nothing listens, opens the tab inside a shown window
 * and waits for the toast that reports the failed load. The toast's text is then checked for its
 * Korean opening and for traces of the address or of a library's own message.
 */
#include <gtest/gtest.h>

#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "platform/backend/backend_client.h"
#include "platform/http/curl_transport.h"
#include "support/photo_test_files.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>

namespace veltaro {
namespace {

// With the server stopped, a page says so in Korean: no address, no network library's English.
TEST(ServerStopped, TheListSaysSoInKoreanWithoutAddressOrSystemText)
{
    QTcpServer stopped;
    // Port 0 lets the system choose a free port. The number is read before close(), after which
    // connecting to it fails.
    ASSERT_TRUE(stopped.listen(QHostAddress::LocalHost, 0));
    const quint16 port = stopped.serverPort();
    stopped.close();
    CurlTransport::Options quick;
    // The connect attempt may take 2 seconds, well inside the 20 seconds allowed for the toast.
    quick.connectTimeoutMs = 2000;
    Backend::initialize(std::make_shared<BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                                                        QStringLiteral("anon"), std::make_shared<CurlTransport>(quick),
                                                        QString()));
    {
        // This scope destroys the tab and its window before the backend is reset below.
        QWidget window;
        window.resize(1200, 800);
        RaTbmTab tab(&window);
        tab.resize(window.size());
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return Toast::current(&window) != nullptr; }, 20000));
        const QString text = Toast::current(&window)->text();
        test::saveShot(&window, QStringLiteral("server_stopped.png"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("불러오기 실패: 서버에 연결할 수 없습니다"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
        // Digits pass the letter check above, so the port number is looked for separately.
        EXPECT_FALSE(text.contains(QString::number(port))) << text.toStdString();
    }
    Backend::initialize(nullptr);
}

} // namespace
} // namespace veltaro
