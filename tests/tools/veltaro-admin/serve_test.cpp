#include "admin_tool_run.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QTcpSocket>
#include <QUrl>

namespace veltaro {
namespace {

// The "KEY: value" lines serve prints before it listens, read until the anon key (and the
// service-role key when asked for) came; then serve is stopped as a test runner stops it.
QStringList serveLines(const QString& dataDir, bool serviceRole)
{
    QProcess serve;
    QStringList arguments{"serve", "--data", dataDir, "--port", "0"};
    if (serviceRole)
        arguments.insert(1, "--service-role-key"); // the flag may stand anywhere
    serve.start(QStringLiteral(VELTARO_ADMIN_TOOL), arguments);
    QStringList lines;
    const QString last = serviceRole ? QStringLiteral("SERVICE_ROLE_KEY: ") : QStringLiteral("ANON_KEY: ");
    while ((lines.isEmpty() || !lines.last().startsWith(last)) && serve.waitForReadyRead(30000)) {
        while (serve.canReadLine())
            lines << QString::fromUtf8(serve.readLine()).trimmed();
    }
    serve.terminate();
    EXPECT_TRUE(serve.waitForFinished(30000));
    return lines;
}

TEST(AdminServe, PrintsAServiceRoleKeyOnlyWhenAskedAndANewOneEachRun)
{
    test::TempDir dir;
    const QStringList plain = serveLines(dir.path(), false);
    ASSERT_EQ(plain.size(), 2) << plain.join('\n').toStdString();
    EXPECT_TRUE(plain[0].startsWith("URL: http://127.0.0.1:"));
    EXPECT_TRUE(plain[1].startsWith("ANON_KEY: "));

    const QStringList first = serveLines(dir.path(), true);
    const QStringList second = serveLines(dir.path(), true);
    ASSERT_EQ(first.size(), 3) << first.join('\n').toStdString();
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(first[1], plain[1]) << "the anon key stays";
    EXPECT_TRUE(first[2].startsWith("SERVICE_ROLE_KEY: "));
    EXPECT_NE(first[2], second[2]) << "the key is made for one run and kept nowhere";
    EXPECT_NE(first[2].mid(18), plain[1].mid(10));
}

// Stopped while a client still holds its connection open, serve ends as asked, not by a crash.
TEST(AdminServe, StopsCleanlyWithAConnectionStillOpen)
{
    test::TempDir dir;
    QProcess serve;
    serve.start(QStringLiteral(VELTARO_ADMIN_TOOL), {"serve", "--data", dir.path(), "--port", "0"});
    QString url;
    while (url.isEmpty() && serve.waitForReadyRead(30000))
        while (serve.canReadLine()) {
            const QString line = QString::fromUtf8(serve.readLine()).trimmed();
            if (line.startsWith("URL: "))
                url = line.mid(5);
        }
    ASSERT_FALSE(url.isEmpty());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(QUrl(url).port()));
    ASSERT_TRUE(client.waitForConnected(30000));
    client.write("GET /rest/v1/ HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n");
    ASSERT_TRUE(client.waitForReadyRead(30000)) << "the request is answered and the connection kept";
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(30000));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
}

} // namespace
} // namespace veltaro
