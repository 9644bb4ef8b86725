/*
 * Runs the admin tool as separate processes: one serves a fresh project, others run `create-admin`
 * against it over HTTP. `ServedProject` starts the server, reads its URL and keys from its output
 * and stops it at the end. Each test puts a key in a file, passes the password on standard input
 * and then judges the result by exit code, messages and whether the account can really sign in.
 * The server must have printed its values before a command can be given them, so the constructor
 * waits for that.
 */
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "tools/veltaro-admin/admin_tool_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrlQuery>

namespace veltaro {
namespace {

using test::runAdmin;
using test::ToolRun;

// `veltaro-admin serve` on a fresh folder, as a hosted project is reached: its URL, anon key
// and, when asked for, its service-role key.
class ServedProject {
public:
    explicit ServedProject(bool serviceRole)
    {
        // With port 0 the port is not known beforehand, so the tests take the URL from what the
        // server prints.
        QStringList arguments{"serve", "--data", dir_.file("project"), "--port", "0"};
        if (serviceRole)
            arguments << "--service-role-key";
        process_.start(QStringLiteral(VELTARO_ADMIN_TOOL), arguments);
        const QStringList wanted =
            serviceRole ? QStringList{"URL", "ANON_KEY", "SERVICE_ROLE_KEY"} : QStringList{"URL", "ANON_KEY"};
        // A value counts only once its line has ended. If a read stops at `ANON_KEY: ab`, the key
        // is there but no line break follows, so the wait goes on instead of handing out half a
        // key. Each round waits up to 50 ms for output and appends it, and a timeout prints what
        // had arrived.
        EXPECT_TRUE(test::waitUntil([&] {
            process_.waitForReadyRead(50);
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
            for (const QString& key : wanted)
                if (!output_.contains(key + ": ") || !output_.section(key + ": ", 1).contains('\n'))
                    return false;
            return true;
        })) << output_.toStdString();
    }
    // The server is stopped before the members are destroyed, so its data folder is not removed
    // while it still runs.
    ~ServedProject()
    {
        process_.terminate();
        process_.waitForFinished(10000);
    }

    // Takes the rest of the line after the first `KEY: `. From `URL: u` followed by `ANON_KEY: a`,
    // asking for ANON_KEY gives `a`; a key that was not printed gives an empty string.
    QString value(const QString& key) const { return output_.section(key + ": ", 1).section('\n', 0, 0).trimmed(); }
    QString url() const { return value("URL"); }
    QString file(const QString& name) const { return dir_.file(name); }

    // The profile the account reads after signing in with its password, as the desktop does.
    QJsonObject signedInProfile(const QString& email, const QString& password) const
    {
        HttpRequest signIn;
        signIn.method = "POST";
        signIn.url = QUrl(url() + "/auth/v1/token?grant_type=password");
        signIn.setHeader("apikey", value("ANON_KEY").toUtf8());
        signIn.setHeader("Content-Type", "application/json");
        signIn.body = QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson();
        const HttpResponse session = HttpClient::send(signIn);
        // A refused sign-in gives an empty object, which the tests read as there being no such
        // account.
        if (!session.ok())
            return {};
        const QJsonObject answer = QJsonDocument::fromJson(session.body).object();
        HttpRequest read;
        // The row is picked by the user id from the sign-in answer and read with that account's
        // own access token, so the service-role key plays no part in this check.
        read.url = QUrl(url() + "/rest/v1/profiles?select=role,display_name,is_active&id=eq."
                        + answer.value("user").toObject().value("id").toString());
        read.setHeader("apikey", value("ANON_KEY").toUtf8());
        read.setHeader("Authorization", "Bearer " + answer.value("access_token").toString().toUtf8());
        return QJsonDocument::fromJson(HttpClient::send(read).body).array().first().toObject();
    }

private:
    // Declared before the process, so it is destroyed after it.
    test::TempDir dir_;
    QProcess process_;
    QString output_;
};

// Writes the key with a line break at its end, so the tool has to cope with one. Permissions are
// set last, whatever the file was created with, and the path is returned so that a call can stand
// inside an argument list.
QString writeKeyFile(const QString& path, const QByteArray& key, QFile::Permissions permissions)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(key + "\n");
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Mode 0600, what the tool's `chmod 600` message asks for.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// One successful run comes first, because the refusals build on it: the repeated e-mail is refused
// only since that account now exists.
TEST(CreateAdminCommand, MakesTheFirstAdministratorOfAServedProjectWithItsServiceRoleKey)
{
    const ServedProject project(true);
    const QByteArray key = project.value("SERVICE_ROLE_KEY").toUtf8();
    ASSERT_FALSE(key.isEmpty());
    const QString keyFile = writeKeyFile(project.file("service-role.key"), key, ownerOnly);
    // Kept as the base of the refused runs, each of which changes one argument in a copy or only
    // the input.
    const QStringList arguments{"create-admin", "--url",        project.url(), "--service-role-key-file",    keyFile,
                                "--email",      "boss@hq.test", "--name",      QStringLiteral("본사 관리자")};

    const ToolRun made = runAdmin(arguments, "first-admin-pw\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_EQ(made.out.size(), 1);
    const QJsonObject profile = project.signedInProfile("boss@hq.test", "first-admin-pw");
    EXPECT_EQ(profile.value("role").toString(), "admin");
    EXPECT_EQ(profile.value("display_name").toString(), QStringLiteral("본사 관리자"));
    EXPECT_TRUE(profile.value("is_active").toBool());

    // Refusals say why in Korean, change nothing, and never print the key.
    const struct {
        // Each row should fail for its own reason only. The short password, five characters where
        // six are needed, goes with a new e-mail so that it is not refused as a duplicate, and the
        // open key file holds the right key so that only its permissions are at fault.
        const char* what;
        QStringList arguments;
        QByteArray input;
        QString says;
    } refused[] = {
        {"the same e-mail again", arguments, "other-pw-123\n",
         QStringLiteral("이미 등록된 아이디입니다: boss@hq.test")},
        {"a short password", QStringList(arguments).replaceInStrings("boss@hq.test", "short@hq.test"), "12345\n",
         QStringLiteral("비밀번호는 6자 이상이어야 합니다")},
        {"another project's key",
         QStringList(arguments).replaceInStrings(keyFile,
                                                 writeKeyFile(project.file("wrong.key"), "not-the-key", ownerOnly)),
         "first-admin-pw\n", QStringLiteral("service-role 키가 이 프로젝트의 것이 아닙니다")},
        {"a key file others may read",
         QStringList(arguments).replaceInStrings(
             keyFile, writeKeyFile(project.file("open.key"), key, ownerOnly | QFile::ReadOther)),
         "first-admin-pw\n", QStringLiteral("chmod 600")},
    };
    for (const auto& c : refused) {
        const ToolRun run = runAdmin(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.says)) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QString::fromUtf8(key)) || run.out.join('\n').contains(QString::fromUtf8(key)))
            << c.what;
    }
    // Signing in with the refused password must fail too, which shows that the run left no account
    // behind.
    EXPECT_TRUE(project.signedInProfile("short@hq.test", "12345").isEmpty());
    // Missing arguments end with 2, while a complete command that is refused ends with 1.
    EXPECT_EQ(runAdmin({"create-admin", "--url", project.url()}).exitCode, 2);
    EXPECT_TRUE(runAdmin({"help"}).err.contains("create-admin --url URL --service-role-key-file FILE"));
}

// Without the service role the server prints no such key, so the anon key is put in the file
// instead: a real key of this project, but not one that may create accounts. The tool must answer
// as it does for a wrong key.
TEST(CreateAdminCommand, AProjectThatGrantsNoServiceRoleMakesNoAccount)
{
    const ServedProject project(false);
    const QString keyFile = writeKeyFile(project.file("guess.key"), project.value("ANON_KEY").toUtf8(), ownerOnly);
    const ToolRun run = runAdmin({"create-admin", "--url", project.url(), "--service-role-key-file", keyFile, "--email",
                                  "boss@hq.test", "--name", QStringLiteral("관리자")},
                                 "first-admin-pw\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("service-role 키가 이 프로젝트의 것이 아닙니다")))
        << run.err.toStdString();
    // The exit code alone would not show whether an account was made before the refusal, so a
    // sign-in is tried as well.
    EXPECT_TRUE(project.signedInProfile("boss@hq.test", "first-admin-pw").isEmpty());
}

} // namespace
} // namespace veltaro
