#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"
#include "services/accounts/auth_service.h"
#include "support/embedded_backend.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace veltaro;

namespace {
void setActive(const QString& userId, QJsonValue active)
{
    test::updateRows("profiles", "id", userId, QJsonObject{{"is_active", active}});
}
} // namespace

TEST(AuthService, SignInLoadsTheProfileAndSignOutClearsIt)
{
    test::EmbeddedBackend backend;
    const QString id = backend.createUser("manager@site", "김현장", "site_manager");
    AuthService::signIn("manager@site", test::EmbeddedBackend::password);
    ASSERT_TRUE(AuthService::currentProfile());
    EXPECT_EQ(AuthService::currentProfile()->displayName, QStringLiteral("김현장"));
    EXPECT_EQ(AuthService::currentProfile()->role, UserRole::siteManager);
    EXPECT_EQ(AuthService::currentUserId(), id);
    EXPECT_TRUE(AuthService::isLoggedIn());

    AuthService::signOut();
    EXPECT_FALSE(AuthService::currentProfile());
    EXPECT_FALSE(AuthService::isLoggedIn());
}

TEST(AuthService, WrongPasswordIsAnAuthErrorWithItsStatus)
{
    test::EmbeddedBackend backend;
    backend.createUser("a@b", "A", "admin");
    try {
        AuthService::signIn("a@b", "wrong-password");
        FAIL() << "a wrong password must be refused";
    } catch (const AuthError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid login credentials"));
        EXPECT_EQ(e.statusCode(), std::optional<QString>(QStringLiteral("400")));
    }
    EXPECT_FALSE(AuthService::isLoggedIn());
}

TEST(AuthService, RestartKeepsTheSignInAndLoadsTheProfile)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@hq", "관리자", "admin");
    AuthService::setCurrentProfileForTesting(std::nullopt);

    backend.reconnect();
    AuthService::init();
    EXPECT_TRUE(AuthService::isLoggedIn());
    ASSERT_TRUE(AuthService::currentProfile());
    EXPECT_EQ(AuthService::currentProfile()->role, UserRole::admin);
}

TEST(AuthService, RestartAfterDeactivationEndsTheRestoredSignIn)
{
    for (const QJsonValue& active : {QJsonValue(false), QJsonValue(QJsonValue::Null)}) {
        test::EmbeddedBackend backend;
        backend.signInAsNewUser("admin@hq", "관리자", "admin");
        const QString worker = backend.signInAsNewUser("m@site", "현장", "site_manager");
        backend.signIn("admin@hq");
        setActive(worker, active);
        backend.signIn("m@site");

        backend.reconnect();
        AuthService::init();
        EXPECT_FALSE(AuthService::isLoggedIn()) << active.toVariant().toString().toStdString();
        EXPECT_FALSE(AuthService::currentProfile());
    }
}

TEST(AuthService, ProfileThatCannotBeLoadedUndoesTheSignIn)
{
    // The password is accepted but the profiles query fails on the way.
    class ProfilesDown : public HttpTransport {
    public:
        explicit ProfilesDown(std::shared_ptr<EmbeddedProject> project) : project_(std::move(project)) {}
        HttpResponse send(const HttpRequest& request) override
        {
            if (request.url.path().endsWith("/rest/v1/profiles"))
                return HttpResponse{503, {}, R"({"message":"unavailable"})"};
            return project_->send(request);
        }

    private:
        std::shared_ptr<EmbeddedProject> project_;
    };

    test::EmbeddedBackend backend;
    backend.createUser("admin@hq", "관리자", "admin");
    test::TempDir dir;
    Backend::initialize(std::make_shared<BackendClient>(
        QUrl(EmbeddedProject::kOrigin), QString::fromLatin1(backend.project().anonKey()),
        std::make_shared<ProfilesDown>(backend.shared()), dir.file("session.json")));
    EXPECT_THROW(AuthService::signIn("admin@hq", test::EmbeddedBackend::password), PostgrestError);
    EXPECT_FALSE(AuthService::isLoggedIn());
    EXPECT_FALSE(AuthService::currentProfile());
}

TEST(AuthService, RestartOnARecreatedDataFolderEndsTheForeignSignIn)
{
    QByteArray rememberedSession;
    {
        test::EmbeddedBackend before;
        before.signInAsNewUser("m@site", "현장", "site_manager");
        QFile file(QDir(before.dataDir()).filePath("../session.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        rememberedSession = file.readAll();
    }
    // A new project knows neither the session nor its user.
    test::EmbeddedBackend after;
    QFile file(QDir(after.dataDir()).filePath("../session.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rememberedSession);
    file.close();

    after.reconnect();
    ASSERT_TRUE(AuthService::isLoggedIn());
    AuthService::init();
    EXPECT_FALSE(AuthService::isLoggedIn());
    EXPECT_FALSE(AuthService::currentProfile());
    EXPECT_FALSE(QFile::exists(file.fileName()));
}
