// veltaro-admin: administration of an embedded project folder, and of a hosted project's
// first administrator.
//   create-user --data DIR --email ID --name NAME --role admin|site_manager|worker [--site SITE_ID]
//       (the password is read from standard input, one line)
//   create-admin --url URL --service-role-key-file FILE --email ID --name NAME
//       (an administrator of the hosted project at URL, made with its service-role key, which
//        is read from FILE (owner-only) and never printed; the password from standard input)
//   serve --data DIR --port N [--service-role-key]
//       (HTTP on 127.0.0.1 only; prints the URL and the anon key, and with the flag a
//        service-role key for server functions run beside it; stops on SIGTERM)
//   rebuild-archive --data DIR
//       (rebuilds every archived document as the folder's first active administrator;
//        names each document or list that failed; exit 0 when nothing failed, 1 otherwise)
//   generate-auto-docs --data DIR
//       (one run of the automatic daily documents as the folder's first active administrator;
//        prints what it wrote and names what failed; exit 0 when nothing failed, 1 otherwise)
#include "hosted_admin.h"
#include "loopback_server.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "services/accounts/auth_service.h"
#include "services/admin/auto_log_service.h"
#include "services/archive/document_archive_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace veltaro;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err()
        << "usage:\n"
           "  veltaro-admin create-user --data DIR --email ID --name NAME --role admin|site_manager|worker [--site SITE_ID]\n"
           "      (password on standard input)\n"
           "  veltaro-admin create-admin --url URL --service-role-key-file FILE --email ID --name NAME\n"
           "      (an administrator of a hosted project; password on standard input)\n"
           "  veltaro-admin serve --data DIR --port N [--service-role-key]\n"
           "  veltaro-admin rebuild-archive --data DIR\n"
           "  veltaro-admin generate-auto-docs --data DIR\n";
    err().flush();
    return 2;
}

// One line of standard input: the password. Typed at a terminal it is asked for and not
// echoed; piped in, it is read as it comes.
QString readPassword()
{
    if (!::isatty(STDIN_FILENO))
        return QTextStream(stdin).readLine();
    err() << "비밀번호: ";
    err().flush();
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    const QString password = QTextStream(stdin).readLine();
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    err() << "\n";
    err().flush();
    return password;
}

// --key value pairs after the command; nullopt on a malformed line.
std::optional<QHash<QString, QString>> options(const QStringList& args, const QStringList& allowed)
{
    QHash<QString, QString> out;
    for (int i = 2; i < args.size(); i += 2) {
        const QString key = args[i];
        if (!key.startsWith("--") || !allowed.contains(key.mid(2)) || i + 1 >= args.size())
            return std::nullopt;
        out.insert(key.mid(2), args[i + 1]);
    }
    return out;
}

int createUser(const QHash<QString, QString>& opts)
{
    for (const char* required : {"data", "email", "name", "role"}) {
        if (opts.value(required).isEmpty())
            return usage();
    }
    const QString password = readPassword();
    auto project = EmbeddedProject::open(opts.value("data"));
    const QString id = project->createAccount(opts.value("email"), opts.value("name"), opts.value("role"),
                                              opts.value("site"), password);
    QTextStream(stdout) << id << "\n";
    return 0;
}

int createAdmin(const QHash<QString, QString>& opts)
{
    for (const char* required : {"url", "service-role-key-file", "email", "name"}) {
        if (opts.value(required).isEmpty())
            return usage();
    }
    admin::HostedAdministrator account;
    account.project = QUrl(opts.value("url"));
    account.serviceKey = admin::readServiceKeyFile(opts.value("service-role-key-file"));
    account.email = opts.value("email").trimmed();
    account.displayName = opts.value("name").trimmed();
    account.password = readPassword();
    QTextStream(stdout) << admin::createHostedAdministrator(account) << "\n";
    return 0;
}

int serve(QCoreApplication& app, const QHash<QString, QString>& opts, bool serviceRole)
{
    bool ok = false;
    const int port = opts.value("port").toInt(&ok);
    if (opts.value("data").isEmpty() || !ok || port < 0 || port > 65535)
        return usage();
    auto project = EmbeddedProject::open(opts.value("data"));
    admin::LoopbackServer server(*project);
    if (!server.listen(quint16(port))) {
        err() << "veltaro-admin: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QTextStream out(stdout);
    out << "URL: http://127.0.0.1:" << server.port() << "\n";
    out << "ANON_KEY: " << project->anonKey() << "\n";
    // Only on request: the key passes every access rule. It is made for this run and
    // kept nowhere but in this process.
    if (serviceRole)
        out << "SERVICE_ROLE_KEY: " << project->enableServiceRole() << "\n";
    out.flush();
    return app.exec();
}

// Signs in as the folder's first active administrator without a password, for this run
// only (nothing is kept on disk), and signs out again at the end.
class AdministratorSession {
public:
    explicit AdministratorSession(const QString& dataDir)
        : project_(EmbeddedProject::open(dataDir)), origin_(QString::fromLatin1(EmbeddedProject::kOrigin))
    {
        const QJsonObject session = project_->openAdministratorSession();
        HttpClient::registerLocalOrigin(origin_, project_);
        Backend::initialize(std::make_shared<BackendClient>(origin_, QString::fromLatin1(project_->anonKey()),
                                                            HttpClient::transport(), QString()));
        Backend::client().auth().adoptSession(session);
        AuthService::init();
    }

    ~AdministratorSession()
    {
        try {
            AuthService::signOut();
        } catch (...) {
        }
        Backend::initialize(nullptr);
        HttpClient::unregisterLocalOrigin(origin_);
    }

private:
    std::shared_ptr<EmbeddedProject> project_;
    QUrl origin_;
};

// Runs `work` as the administrator of the --data folder; 2 on a usage error, 1 when the
// folder is missing.
int asAdministrator(const QHash<QString, QString>& opts, const std::function<int()>& work)
{
    const QString dataDir = opts.value("data");
    if (dataDir.isEmpty())
        return usage();
    if (!QDir(dataDir).exists()) {
        err() << "veltaro-admin: 데이터 폴더가 없습니다: " << dataDir << "\n";
        return 1;
    }
    AdministratorSession session(dataDir);
    return work();
}

int rebuildArchive()
{
    QTextStream out(stdout);
    const BackfillResult result = DocumentArchiveService::backfillAll([&out](int done, int total) {
        if (done == 0)
            return;
        out << "반영 중… " << done << "/" << total << "\n";
        out.flush();
    });
    for (const RebuildFailure& failure : result.failures)
        out << failure.line() << "\n";
    out << "반영 " << result.ok << "건 · 실패 " << result.fail << "건\n";
    out.flush();
    return result.fail == 0 ? 0 : 1;
}

int generateAutoDocs()
{
    const std::optional<AutoLogReport> report = AutoLogService::generateDue();
    if (!report) {
        err() << "veltaro-admin: 자동 생성이 이미 진행 중입니다.\n";
        return 1;
    }
    QTextStream out(stdout);
    for (const QString& line : report->written)
        out << "작성: " << line << "\n";
    for (const QString& line : report->failures)
        out << "실패: " << line << "\n";
    out << "작성 " << report->written.size() << "건 · 실패 " << report->failed << "건\n";
    out.flush();
    return report->failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The rebuild draws PDFs, which needs the GUI side of Qt, but never a window.
    const bool drawsPdfs =
        argc > 1 && (qstrcmp(argv[1], "rebuild-archive") == 0 || qstrcmp(argv[1], "generate-auto-docs") == 0);
    if (drawsPdfs && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawsPdfs ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    try {
        if (command == "rebuild-archive") {
            const auto opts = options(args, {"data"});
            return opts ? asAdministrator(*opts, rebuildArchive) : usage();
        }
        if (command == "generate-auto-docs") {
            const auto opts = options(args, {"data"});
            return opts ? asAdministrator(*opts, generateAutoDocs) : usage();
        }
        if (command == "create-user") {
            const auto opts = options(args, {"data", "email", "name", "role", "site"});
            return opts ? createUser(*opts) : usage();
        }
        if (command == "create-admin") {
            const auto opts = options(args, {"url", "service-role-key-file", "email", "name"});
            return opts ? createAdmin(*opts) : usage();
        }
        if (command == "serve") {
            QStringList rest = args;
            const bool serviceRole = rest.removeAll(QStringLiteral("--service-role-key")) > 0;
            const auto opts = options(rest, {"data", "port"});
            return opts ? serve(app, *opts, serviceRole) : usage();
        }
    } catch (const std::exception& error) {
        err() << "veltaro-admin: " << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return usage();
}
