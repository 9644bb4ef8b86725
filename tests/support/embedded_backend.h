#pragma once

#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "services/core/auth_service.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QUrl>

#include <memory>

namespace veltaro::test {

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
        HttpClient::registerLocalOrigin(origin_, project_);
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

    EmbeddedProject& project() { return *project_; }
    std::shared_ptr<EmbeddedProject> shared() { return project_; }
    QString dataDir() const { return dir_.file("data"); }

private:
    TempDir dir_;
    QUrl origin_;
    std::shared_ptr<EmbeddedProject> project_;
};

} // namespace veltaro::test
