#pragma once

#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "services/core/auth_service.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veltaro::test {

// Stands in front of the embedded project: records every request and lets a test answer
// some of them itself (a refused write, a lost connection) instead of the project.
class InterceptingTransport final : public HttpTransport {
public:
    using Interceptor = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    explicit InterceptingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}

    HttpResponse send(const HttpRequest& request) override
    {
        Interceptor interceptor;
        {
            std::lock_guard lock(mutex_);
            requests_.append(request);
            interceptor = interceptor_;
        }
        if (interceptor)
            if (std::optional<HttpResponse> answer = interceptor(request))
                return *answer;
        return inner_->send(request);
    }

    void setInterceptor(Interceptor interceptor)
    {
        std::lock_guard lock(mutex_);
        interceptor_ = std::move(interceptor);
    }

    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::shared_ptr<HttpTransport> inner_;
    mutable std::mutex mutex_;
    Interceptor interceptor_;
    QList<HttpRequest> requests_;
};

// A fresh embedded project in a temporary folder, made the process-wide backend for the
// lifetime of the object. Services under test then talk to it exactly as the program does.
//
//   test::EmbeddedBackend backend;
//   backend.signInAsNewUser("admin@x", "관리자", "admin");
//   SiteService::save(...);
class EmbeddedBackend {
public:
    static constexpr const char* password = "test-password-1";

    EmbeddedBackend()
    {
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        project_ = EmbeddedProject::open(dir_.file("data"), options);
        origin_ = QUrl(QString::fromLatin1(EmbeddedProject::kOrigin));
        transport_ = std::make_shared<InterceptingTransport>(project_);
        HttpClient::registerLocalOrigin(origin_, transport_);
        reconnect();
    }

    ~EmbeddedBackend()
    {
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

    // The handler answers a request itself when it returns a response; nullptr stops it.
    void intercept(InterceptingTransport::Interceptor interceptor) { transport_->setInterceptor(std::move(interceptor)); }
    // Every request sent so far, as it reached the project (with its token).
    QList<HttpRequest> requests() const { return transport_->requests(); }

    EmbeddedProject& project() { return *project_; }
    std::shared_ptr<EmbeddedProject> shared() { return project_; }
    QString dataDir() const { return dir_.file("data"); }

private:
    TempDir dir_;
    QUrl origin_;
    std::shared_ptr<EmbeddedProject> project_;
    std::shared_ptr<InterceptingTransport> transport_;
};

} // namespace veltaro::test
