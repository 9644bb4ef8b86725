#pragma once

#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "services/core/auth_service.h"
#include "support/request_waves.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veltaro::test {

// Passes requests on to the embedded project, except those a test refuses: they get a
// 500 answer in the dialect's error form, as a failing hosted project would give. A test
// may also answer requests itself (intercept) and read every request sent (requests).
class RefusingTransport final : public HttpTransport {
public:
    using Refuse = std::function<bool(const HttpRequest&)>;
    // Answers a request instead of the project when it returns a response. It runs on the
    // sending thread, so it may also hold a request back until the test lets it go.
    using Interceptor = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    explicit RefusingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}

    HttpResponse send(const HttpRequest& request) override
    {
        Interceptor interceptor;
        {
            std::lock_guard lock(mutex_);
            if (recording_)
                requests_.append(request);
            if (refuse_ && refuse_(request))
                return {500, {{"Content-Type", "application/json"}},
                        R"({"code":"XX000","message":"테스트가 거부한 요청","details":null,"hint":null})"};
            interceptor = interceptor_;
        }
        if (interceptor)
            if (std::optional<HttpResponse> answer = interceptor(request))
                return *answer;
        return inner_->send(request);
    }

    void refuseWhen(Refuse refuse)
    {
        std::lock_guard lock(mutex_);
        refuse_ = std::move(refuse);
    }

    void intercept(Interceptor interceptor)
    {
        std::lock_guard lock(mutex_);
        interceptor_ = std::move(interceptor);
    }

    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Memory measurements turn the log off: it grows with every request by design.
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
    Refuse refuse_;
    Interceptor interceptor_;
    QList<HttpRequest> requests_;
    bool recording_ = true;
};

// Request predicates for refuseWhen.
inline bool isStorageRequest(const HttpRequest& r) { return r.url.path().startsWith(QStringLiteral("/storage/")); }
// A child replace (rpc/replace_children) inserts and deletes rows of its table in one request:
// it counts as that table's POST and DELETE.
inline bool isTableRequest(const HttpRequest& r, const QString& table, const QByteArray& method = {})
{
    if (r.url.path() == QStringLiteral("/rest/v1/rpc/replace_children") && (method.isEmpty() || method == "POST" || method == "DELETE"))
        return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("child_table")).toString() == table;
    return r.url.path() == QStringLiteral("/rest/v1/") + table && (method.isEmpty() || r.method == method);
}

// A fresh embedded project in a temporary folder, made the process-wide backend for the
// lifetime of the object. Services under test then talk to it exactly as the program does.
//
//   test::EmbeddedBackend backend;
//   backend.signInAsNewUser("admin@x", "관리자", "admin");
//   SiteService::save(...);
class EmbeddedBackend {
public:
    static constexpr const char* password = "test-password-1";

    EmbeddedBackend() : EmbeddedBackend(EmbeddedOptions{}) {}

    // `options` with the cheapest password hashing (a held database's wait, say).
    explicit EmbeddedBackend(EmbeddedOptions options)
    {
        options.passwordCost = embedded::PasswordCost::Minimal;
        project_ = EmbeddedProject::open(dir_.file("data"), options);
        origin_ = QUrl(QString::fromLatin1(EmbeddedProject::kOrigin));
        transport_ = std::make_shared<RefusingTransport>(project_);
        waves_ = std::make_shared<WaveCountingTransport>(transport_);
        HttpClient::registerLocalOrigin(origin_, waves_);
        reconnect();
    }

    ~EmbeddedBackend()
    {
        // A task the test left running (a sign-in's profile read, a save's archive upload)
        // still speaks to this project: let it end before the project goes.
        waitForBackgroundWork();
        AuthService::setCurrentProfileForTesting(std::nullopt);
        Backend::initialize(nullptr);
        HttpClient::unregisterLocalOrigin(origin_);
    }

    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // A new client on the same project and session file, as after a restart of the program.
    void reconnect()
    {
        Backend::initialize(std::make_shared<BackendClient>(origin_, QString::fromLatin1(project_->anonKey()),
                                                            HttpClient::transport(), dir_.file("session.json")));
        Backend::setEmbeddedDataDir(project_->dataDir());
    }

    // Creates an account with its profile row; returns the user id.
    QString createUser(const QString& email, const QString& displayName, const QString& role,
                       const QString& siteId = {})
    {
        return project_->createAccount(email, displayName, role, siteId, QString::fromLatin1(password));
    }

    // Signs in through AuthService, so currentProfile is loaded as in the program.
    void signIn(const QString& email) { AuthService::signIn(email, QString::fromLatin1(password)); }

    QString signInAsNewUser(const QString& email, const QString& displayName, const QString& role,
                            const QString& siteId = {})
    {
        const QString id = createUser(email, displayName, role, siteId);
        signIn(email);
        return id;
    }

    // Requests for which `refuse` holds answer 500 instead of reaching the project; an empty
    // predicate lets everything through again.
    void refuseWhen(RefusingTransport::Refuse refuse) { transport_->refuseWhen(std::move(refuse)); }
    // The interceptor answers a request itself when it returns a response; empty stops it.
    void intercept(RefusingTransport::Interceptor interceptor) { transport_->intercept(std::move(interceptor)); }
    // Every request sent so far, with its token.
    QList<HttpRequest> requests() const { return transport_->requests(); }
    void recordRequests(bool on)
    {
        transport_->recordRequests(on);
        waves_->recordRequests(on);
    }
    // The requests and waves of an action (reset before it).
    WaveCountingTransport& waves() { return *waves_; }

    // The keys of every object stored in `bucket`, sorted.
    QStringList objectKeys(const QString& bucket) const
    {
        const QDir root(QDir(dataDir()).filePath(QString::fromLatin1(EmbeddedProject::kStorageFolder) + "/" + bucket));
        QStringList keys;
        QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            keys << root.relativeFilePath(files.next());
        keys.sort();
        return keys;
    }

    EmbeddedProject& project() { return *project_; }
    std::shared_ptr<EmbeddedProject> shared() { return project_; }
    QString dataDir() const { return dir_.file("data"); }

private:
    TempDir dir_;
    QUrl origin_;
    std::shared_ptr<EmbeddedProject> project_;
    std::shared_ptr<RefusingTransport> transport_;
    std::shared_ptr<WaveCountingTransport> waves_;
};

} // namespace veltaro::test
