// `veltaro-admin serve` answers requests on workers: while one account's save holds the
// server's write, another account's read over HTTP is answered, and the requests of one
// connection are still answered in the order they were sent.
#include "loopback_server.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/curl_transport.h"
#include "platform/http/http_types.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <future>

namespace veltaro {
namespace {

const QString kAdminEmail = QStringLiteral("admin@veltaro.test");
const QString kAdminPassword = QStringLiteral("served-admin-pw");

// Gives the JSON as UTF-8 bytes without line breaks. The size of the result is what Content-Length
// needs, since Korean text takes more bytes than characters.
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The token is either the anon key, when signing in, or an account's access token. Content-Type is
// set only when there is a body, so a GET goes out without it.
HttpRequest requestOf(const QByteArray& method, const QString& url, const QByteArray& token,
                      const QByteArray& body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(url);
    request.setHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty())
        request.setHeader("Content-Type", "application/json");
    request.body = body;
    return request;
}

// The answers read off one connection, in the order they came.
QList<HttpResponse> responsesIn(QByteArray bytes)
{
    QList<HttpResponse> responses;
    while (true) {
        // bytes is a copy that shrinks as answers are taken off its front, so the caller can pass
        // its whole growing buffer again on each poll. Headers that have not fully arrived end the
        // parse, leaving that answer out.
        const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return responses;
        HttpResponse response;
        const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
        // The status is the second word of the first line: "HTTP/1.1 200 OK" gives 200.
        response.status = lines.first().split(' ').value(1).toInt();
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes from the value. Without a Content-Length the body counts as empty; chunked
        // bodies are not decoded.
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // An answer counts only once its body is complete. With headerEnd at 60 and a length of
        // 20, 84 bytes are needed: 60, 4 for the blank line, and 20.
        if (bytes.size() < headerEnd + 4 + length)
            return responses;
        response.body = bytes.mid(headerEnd + 4, length);
        responses.append(response);
        bytes.remove(0, headerEnd + 4 + length);
    }
}

TEST(ServedReads, AnotherAccountsReadIsAnsweredWhileASaveHoldsTheServer)
{
    test::TempDir dir;
    // These flags pass between the test and the thread that commits, hence atomic. The hook below
    // refers to them and to the future, so they are declared before project and outlive it.
    std::atomic<bool> armed = false;
    std::atomic<bool> holding = false;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    EmbeddedOptions options;
    options.passwordCost = embedded::PasswordCost::Minimal;
    // Called before a commit. exchange(false) lets exactly one commit per arming stop here, so the
    // setup's own writes pass straight through. The held commit reports itself through holding,
    // then blocks until the promise is fulfilled.
    options.beforeCommit = [&] {
        if (armed.exchange(false)) {
            holding = true;
            released.wait();
        }
    };
    const std::unique_ptr<EmbeddedProject> project = EmbeddedProject::open(dir.path(), options);
    project->createFirstAdministrator(kAdminEmail, QStringLiteral("관리자"), kAdminPassword);

    // Accounts and rows in-process; only what is tested goes over HTTP.
    const QString origin = QString::fromLatin1(EmbeddedProject::kOrigin);
    // Signs in within the process, with the anon key as bearer. A refused sign-in gives an empty
    // token, since the JSON lookups fall through to an empty string.
    const auto signIn = [&](const QString& email, const QString& password) {
        HttpRequest request = requestOf("POST", origin + "/auth/v1/token?grant_type=password", project->anonKey(),
                                        compact({{"email", email}, {"password", password}}));
        return QJsonDocument::fromJson(project->send(request).body).object().value("access_token").toString().toUtf8();
    };
    const QByteArray admin = signIn(kAdminEmail, kAdminPassword);
    // The Prefer header asks for the stored row in the answer, an array whose first element
    // supplies the id.
    const auto inserted = [&](const QString& table, const QJsonObject& row) {
        HttpRequest request = requestOf("POST", origin + "/rest/v1/" + table, admin, compact(row));
        request.setHeader("Prefer", "return=representation");
        const HttpResponse response = project->send(request);
        EXPECT_EQ(response.status, 201) << response.body.constData();
        return QJsonDocument::fromJson(response.body).array().at(0).toObject().value("id").toString();
    };
    const QString siteA = inserted("sites", {{"name", "현장A"}});
    const QString siteB = inserted("sites", {{"name", "현장B"}});
    // Site B gets its log before the server starts, so the manager's read has a known, non-empty
    // answer that does not depend on the save.
    inserted("tbm_logs", {{"site_id", siteB}, {"work_name", "B의 일지"}});
    project->createAccount("manager-b@veltaro.test", QStringLiteral("B 관리자"), "site_manager", siteB, "manager-b-pw");
    const QByteArray managerB = signIn("manager-b@veltaro.test", "manager-b-pw");

    admin::LoopbackServer server(*project);
    // Port 0 lets the system pick a free port, which server.port() then reports.
    ASSERT_TRUE(server.listen(0));
    const QString served = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    // The administrator's save and, behind it on the same connection, a read of what it saves.
    const QString logId = "e0000000-0000-4000-8000-00000000000e";
    // The id is chosen here instead of being generated, so the save's answer can be recognised by
    // it later.
    const QJsonObject save{
        {"ops", QJsonArray{QJsonObject{{"op", "put"},
                                       {"table", "tbm_logs"},
                                       {"id", logId},
                                       {"values", QJsonObject{{"work_name", "A의 새 일지"}}},
                                       {"row", QJsonObject{{"site_id", siteA}, {"work_name", "A의 새 일지"}}}}}}};
    const QByteArray saveBody = compact(save);
    QTcpSocket connection;
    connection.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(connection.waitForConnected(test::hangGuardMs));
    // Armed only now, after the setup's commits, so the next commit to reach the hook is the
    // save's.
    armed = true;
    // Both requests go out in one write, the GET starting right after the last byte of the save's
    // body. The length must be exact, or the server would take the second request to start in the
    // wrong place.
    connection.write("POST /rest/v1/rpc/save_document HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + admin
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(saveBody.size())
                     + "\r\n\r\n" + saveBody + "GET /rest/v1/tbm_logs?select=work_name&site_id=eq." + siteA.toUtf8()
                     + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + admin + "\r\n\r\n");
    // The manager's read must not start before this, or it could be answered before the save holds
    // anything and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return holding.load(); })) << "the save reaches its commit";

    // The send blocks until it is answered, so it runs on a thread of its own while this one polls
    // for the result with a zero wait.
    auto read = std::async(std::launch::async, [&] {
        return CurlTransport().send(requestOf("GET", served + "/rest/v1/tbm_logs?select=work_name", managerB));
    });
    const bool answered =
        test::waitUntil([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // Released before the ASSERT on purpose. If the read was stuck behind the save, returning
    // first would leave the save held, and the future's destructor would wait for a read that
    // could not finish.
    release.set_value();
    ASSERT_TRUE(answered) << "another account's read waited for the save";
    const HttpResponse manager = read.get();
    EXPECT_EQ(manager.status, 200);
    EXPECT_EQ(manager.body, R"([{"work_name":"B의 일지"}])");

    QByteArray bytes;
    // Each poll adds the new bytes and parses the buffer from the start, until both answers are
    // complete.
    ASSERT_TRUE(test::waitUntil([&] {
        bytes += connection.readAll();
        return responsesIn(bytes).size() == 2;
    }));
    const QList<HttpResponse> inOrder = responsesIn(bytes);
    EXPECT_EQ(inOrder[0].status, 200) << inOrder[0].body.constData();
    EXPECT_TRUE(inOrder[0].body.contains(logId.toUtf8())) << "the save's answer comes first";
    EXPECT_EQ(inOrder[1].status, 200);
    // Site A had no log before the save, so a read run ahead of the commit would have answered
    // with an empty array.
    EXPECT_EQ(inOrder[1].body, R"([{"work_name":"A의 새 일지"}])") << "the read behind it ran after the save";
}

} // namespace
} // namespace veltaro
