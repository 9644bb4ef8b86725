/*
 * Runs an embedded project in a temporary folder and makes it the backend that the program's own
 * HTTP client talks to, so a test drives the real services without a network. A request to the
 * project's origin passes the wave counter, then a transport that records it and may refuse or
 * answer it, and only then reaches the project. The constructor builds that chain from the inside
 * out and then connects the client; the destructor undoes it in reverse once background work has
 * ended. The free functions classify recorded or incoming requests by the table they touch,
 * including calls that write or read several tables at once.
 */
#include "support/embedded_backend.h"

#include "models/accounts/profile.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"
#include "services/accounts/auth_service.h"
#include "support/request_waves.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <mutex>

namespace veltaro::test {

namespace {

// Passes requests on to the embedded project, except those the test refuses or answers
// itself, and keeps every request sent.
class RefusingTransport final : public HttpTransport {
public:
    explicit RefusingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}

    // The order matters: a request is recorded first, so refused and intercepted ones also show in
    // requests(); a refusal then wins over an interceptor.
    HttpResponse send(const HttpRequest& request) override
    {
        EmbeddedBackend::Interceptor interceptor;
        {
            std::lock_guard lock(mutex_);
            if (recording_)
                requests_.append(request);
            // The predicate runs with mutex_ held, and std::mutex is not recursive, so it must not
            // call requests(), refuseWhen() or the like on the same backend.
            if (refuse_ && refuse_(request))
                return {500,
                        {{"Content-Type", "application/json"}},
                        R"({"code":"XX000","message":"테스트가 거부한 요청","details":null,"hint":null})"};
            // Copied out so that it runs after the lock is released: an interceptor may block or
            // call back into the backend while other threads go on sending.
            interceptor = interceptor_;
        }
        if (interceptor)
            if (std::optional<HttpResponse> answer = interceptor(request))
                return *answer;
        return inner_->send(request);
    }

    void refuseWhen(EmbeddedBackend::Refuse refuse)
    {
        std::lock_guard lock(mutex_);
        refuse_ = std::move(refuse);
    }

    void intercept(EmbeddedBackend::Interceptor interceptor)
    {
        std::lock_guard lock(mutex_);
        interceptor_ = std::move(interceptor);
    }

    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Switching off also drops what was kept, so switching on again starts from an empty list.
    void recordRequests(bool on)
    {
        std::lock_guard lock(mutex_);
        recording_ = on;
        if (!on)
            requests_ = {};
    }

private:
    std::shared_ptr<HttpTransport> inner_;
    mutable std::mutex mutex_;
    EmbeddedBackend::Refuse refuse_;
    EmbeddedBackend::Interceptor interceptor_;
    QList<HttpRequest> requests_;
    bool recording_ = true;
};

} // namespace

// Members are destroyed in reverse order: dir comes first so that the folder outlasts the
// references held here to the project whose data lies in it.
struct EmbeddedBackend::Parts {
    TempDir dir;
    QUrl origin;
    std::shared_ptr<EmbeddedProject> project;
    std::shared_ptr<RefusingTransport> transport;
    std::shared_ptr<WaveCountingTransport> waves;
};

bool isStorageRequest(const HttpRequest& r) { return r.url.path().startsWith(QStringLiteral("/storage/")); }

// An empty `method` matches every method. For the rpc calls, `method` is compared with what the
// call does to the table, not with r.method: a replace_children call on a table matches both
// "POST" and "DELETE", but not "PATCH".
bool isTableRequest(const HttpRequest& r, const QString& table, const QByteArray& method)
{
    if (r.url.path() == QStringLiteral("/rest/v1/rpc/replace_children")
        && (method.isEmpty() || method == "POST" || method == "DELETE"))
        return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("child_table")).toString() == table;
    // A document save writes its tables in one request: it is a request of each of them.
    if (r.url.path() == QStringLiteral("/rest/v1/rpc/save_document")) {
        // One matching write is enough. With a single "put" on the table, "PATCH" gives true and
        // "DELETE" false; a kind other than replace or put counts as "PATCH".
        for (const QJsonValue& op : QJsonDocument::fromJson(r.body).object().value(QStringLiteral("ops")).toArray()) {
            const QJsonObject write = op.toObject();
            const QString kind = write.value(QStringLiteral("op")).toString();
            // What the write stands for: a replace inserts and deletes, a put inserts or updates.
            const QList<QByteArray> as = kind == QStringLiteral("replace") ? QList<QByteArray>{"POST", "DELETE"}
                                         : kind == QStringLiteral("put")   ? QList<QByteArray>{"POST", "PATCH"}
                                                                           : QList<QByteArray>{"PATCH"};
            if (write.value(QStringLiteral("table")).toString() == table && (method.isEmpty() || as.contains(method)))
                return true;
        }
        return false;
    }
    // One call stands for a read of three tables, so it matches "GET" for each of them.
    if (r.url.path() == QStringLiteral("/rest/v1/rpc/heat_index_day"))
        return (method.isEmpty() || method == "GET")
               && QStringList{QStringLiteral("heat_index_logs"), QStringLiteral("heat_index_measurements"),
                              QStringLiteral("photo_sheet_items")}
                      .contains(table);
    // The path excludes the query string, so filters do not affect the match.
    return r.url.path() == QStringLiteral("/rest/v1/") + table && (method.isEmpty() || r.method == method);
}

QByteArray methodOf(const HttpRequest& r) { return r.method; }

QString pathOf(const HttpRequest& r) { return r.url.path(); }

QString queryOf(const HttpRequest& r) { return r.url.query(); }

QByteArray bodyOf(const HttpRequest& r) { return r.body; }

EmbeddedBackend::EmbeddedBackend() : EmbeddedBackend(EmbeddedOptions{}) {}

EmbeddedBackend::EmbeddedBackend(EmbeddedOptions options) : parts_(std::make_unique<Parts>())
{
    // Overrides whatever the caller put in the options.
    options.passwordCost = embedded::PasswordCost::Minimal;
    parts_->project = EmbeddedProject::open(parts_->dir.file("data"), options);
    parts_->origin = QUrl(QString::fromLatin1(EmbeddedProject::kOrigin));
    parts_->transport = std::make_shared<RefusingTransport>(parts_->project);
    // The counter is outermost, so it also sees requests that the transport below refuses or
    // answers itself.
    parts_->waves = std::make_shared<WaveCountingTransport>(parts_->transport);
    HttpClient::registerLocalOrigin(parts_->origin, parts_->waves);
    reconnect();
}

EmbeddedBackend::~EmbeddedBackend()
{
    // A task the test left running (a sign-in's profile read, a save's archive upload)
    // still speaks to this project: let it end before the project goes.
    waitForBackgroundWork();
    // The profile and the client are process-wide, so both are reset here lest the next test start
    // with this one's.
    AuthService::setCurrentProfileForTesting(std::nullopt);
    Backend::initialize(nullptr);
    HttpClient::unregisterLocalOrigin(parts_->origin);
}

// Replaces only the client: the project, its data, the session file's path, and any refusal,
// interceptor or recorded requests carry over.
void EmbeddedBackend::reconnect()
{
    Backend::initialize(std::make_shared<BackendClient>(parts_->origin, QString::fromLatin1(parts_->project->anonKey()),
                                                        HttpClient::transport(), parts_->dir.file("session.json")));
    Backend::setEmbeddedDataDir(parts_->project->dataDir());
}

QString EmbeddedBackend::createUser(const QString& email, const QString& displayName, const QString& role,
                                    const QString& siteId)
{
    // Calls the project directly, not over HTTP, so a refusal set by the test cannot stop it.
    return parts_->project->createAccount(email, displayName, role, siteId, QString::fromLatin1(password));
}

// Uses the one password that createUser() gives each account, so it suits accounts made there.
void EmbeddedBackend::signIn(const QString& email) { AuthService::signIn(email, QString::fromLatin1(password)); }

QString EmbeddedBackend::signInAsNewUser(const QString& email, const QString& displayName, const QString& role,
                                         const QString& siteId)
{
    const QString id = createUser(email, displayName, role, siteId);
    signIn(email);
    return id;
}

void EmbeddedBackend::refuseWhen(Refuse refuse) { parts_->transport->refuseWhen(std::move(refuse)); }

void EmbeddedBackend::intercept(Interceptor interceptor) { parts_->transport->intercept(std::move(interceptor)); }

QList<HttpRequest> EmbeddedBackend::requests() const { return parts_->transport->requests(); }

void EmbeddedBackend::recordRequests(bool on)
{
    // Both recorders switch together so that they cover the same span of requests.
    parts_->transport->recordRequests(on);
    parts_->waves->recordRequests(on);
}

WaveCountingTransport& EmbeddedBackend::waves() { return *parts_->waves; }

// Reads the keys from the files on disk: a file x/y.pdf under the bucket's folder gives "x/y.pdf",
// and a missing folder gives an empty list.
QStringList EmbeddedBackend::objectKeys(const QString& bucket) const
{
    const QDir root(QDir(dataDir()).filePath(QString::fromLatin1(EmbeddedProject::kStorageFolder) + "/" + bucket));
    QStringList keys;
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        keys << root.relativeFilePath(files.next());
    // QDirIterator promises no order, so sorting makes the result comparable.
    keys.sort();
    return keys;
}

EmbeddedProject& EmbeddedBackend::project() { return *parts_->project; }

// Shares ownership: a holder can keep the project object alive after this backend is gone.
std::shared_ptr<EmbeddedProject> EmbeddedBackend::shared() { return parts_->project; }

QString EmbeddedBackend::dataDir() const { return parts_->dir.file("data"); }

} // namespace veltaro::test
