/*
 * Keeps one login session in memory and in a file, and obtains, renews and revokes it through the
 * auth server. Two locks divide the work: authMutex_ is held through a whole sign-in, refresh or
 * sign-out, its request included, while sessionMutex_ covers just the copy or swap of session_, so
 * reading the session does not wait for the network. Where both are needed, authMutex_ is taken
 * first. New sessions go through adopt and ended ones through forget, which keep memory and file
 * in step.
 */
#include "platform/backend/auth_client.h"

#include "platform/backend/backend_endpoint.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/http/http_types.h"

#include <QJsonDocument>

namespace veltaro {

namespace {

qint64 nowSecs() { return Clock::instance().now().toSecsSinceEpoch(); }

// A missing or non-numeric status becomes 0 and counts as an outage. refreshLocked keeps the
// session for these errors and drops it for the rest.
bool isRetryable(const AuthError& error)
{
    const int status = error.statusCode().value_or(QString()).toInt();
    return status == 0 || status >= 500 || status == 429;
}

} // namespace

std::optional<AuthSession> AuthSession::fromJson(QJsonObject json, qint64 nowSecs)
{
    AuthSession s;
    s.accessToken = json.value("access_token").toString();
    s.refreshToken = json.value("refresh_token").toString();
    s.tokenType = json.value("token_type").toString(QStringLiteral("bearer"));
    const QJsonObject user = json.value("user").toObject();
    s.user = AuthUser{user.value("id").toString(), user.value("email").toString(), user};
    // The refresh token is not required: without one the session works until it expires, and
    // refreshLocked then throws.
    if (s.accessToken.isEmpty() || s.user.id.isEmpty())
        return std::nullopt;
    // The absolute time wins. Otherwise it is worked out once, so now 1000 with expires_in 3600
    // gives 4600, and is written into the JSON that gets saved. Without that, each restart would
    // count expires_in from the load time and an old token would look fresh.
    if (json.value("expires_at").isDouble()) {
        s.expiresAt = static_cast<qint64>(json.value("expires_at").toDouble());
    } else {
        s.expiresAt = nowSecs + static_cast<qint64>(json.value("expires_in").toDouble(3600));
        json.insert("expires_at", static_cast<double>(s.expiresAt));
    }
    s.raw = json;
    return s;
}

AuthClient::AuthClient(std::shared_ptr<const BackendEndpoint> endpoint, QString sessionFilePath)
    : endpoint_(std::move(endpoint)), store_(std::move(sessionFilePath))
{
    // A stored session that cannot be read leaves the client signed out. An expired one is still
    // taken, and accessToken() renews it on first use.
    if (const auto stored = store_.load())
        session_ = AuthSession::fromJson(*stored, nowSecs());
}

HttpResponse AuthClient::post(const QString& path, const QJsonObject& body, const QString& bearer) const
{
    // Splits "token?grant_type=password" into path "token" and query "grant_type=password".
    // Without a question mark the index is -1, and left(-1) returns the whole path.
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    const QUrl url = endpoint_->url(QStringLiteral("auth/v1/") + path.left(question),
                                    question < 0 ? QByteArray() : path.mid(question + 1).toLatin1());
    HttpRequest request = endpoint_->request("POST", url);
    BackendEndpoint::authorize(request, bearer);
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return endpoint_->send(request);
}

AuthSession AuthClient::sessionFromAnswer(const HttpResponse& response) const
{
    if (!response.ok())
        throw AuthError::fromResponse(response);
    const QJsonObject json = QJsonDocument::fromJson(response.body).object();
    const auto session = AuthSession::fromJson(json, nowSecs());
    // The status goes into the error for isRetryable: a 200 with an unusable body is not an
    // outage, so a refresh that gets one ends the session.
    if (!session)
        throw AuthError(QStringLiteral("인증 서버의 응답을 해석할 수 없습니다"), QString::number(response.status));
    return *session;
}

AuthSession AuthClient::signInWithPassword(const QString& email, const QString& password)
{
    std::lock_guard auth(authMutex_);
    const QJsonObject body{{"email", email}, {"password", password}, {"gotrue_meta_security", QJsonObject()}};
    // A refused sign-in throws here, before adopt, and leaves the earlier session in place.
    const AuthSession session = sessionFromAnswer(post("token?grant_type=password", body, endpoint_->anonKey()));
    adopt(session);
    return session;
}

AuthSession AuthClient::adoptSession(const QJsonObject& json)
{
    std::lock_guard auth(authMutex_);
    const auto session = AuthSession::fromJson(json, nowSecs());
    if (!session)
        throw AuthError(QStringLiteral("세션을 해석할 수 없습니다"), std::nullopt);
    adopt(*session);
    return *session;
}

void AuthClient::signOut()
{
    std::lock_guard auth(authMutex_);
    // The copy is taken before forget because revoking needs its token. Forgetting comes first so
    // that this device is signed out even if the request fails.
    const std::optional<AuthSession> ending = session();
    forget();
    if (!ending)
        return;
    // Only this device's session is revoked; other apps of the same user stay signed in.
    const HttpResponse response = post("logout?scope=local", QJsonObject(), ending->accessToken);
    // An expired or already revoked token means there is nothing left to revoke.
    const bool nothingToRevoke = response.status == 401 || response.status == 403 || response.status == 404;
    if (!response.ok() && !nothingToRevoke)
        throw AuthError::fromResponse(response);
}

AuthSession AuthClient::refreshSession()
{
    std::lock_guard auth(authMutex_);
    return refreshLocked();
}

// The caller must hold authMutex_; otherwise two threads could send the same refresh token at
// once.
AuthSession AuthClient::refreshLocked()
{
    const std::optional<AuthSession> current = session();
    if (!current || current->refreshToken.isEmpty())
        throw AuthError(QStringLiteral("로그인이 필요합니다"), std::nullopt);
    const QJsonObject body{{"refresh_token", current->refreshToken}};
    // Just an AuthError can end the session here; any other exception from the request passes
    // through and keeps it.
    try {
        const AuthSession refreshed =
            sessionFromAnswer(post("token?grant_type=refresh_token", body, endpoint_->anonKey()));
        adopt(refreshed);
        return refreshed;
    } catch (const AuthError& error) {
        // A refused refresh token will never work again; an outage might pass.
        if (!isRetryable(error))
            forget();
        throw;
    }
}

std::optional<QString> AuthClient::accessToken()
{
    {
        // A token that is still good is returned without authMutex_, so callers do not wait behind
        // a running sign-in or refresh.
        const auto current = session();
        if (!current)
            return std::nullopt;
        if (!isExpiring(*current))
            return current->accessToken;
    }
    std::lock_guard auth(authMutex_);
    // Another thread may have refreshed or signed out while this one waited.
    const auto current = session();
    if (!current)
        return std::nullopt;
    // When two threads find the same expiring token, the first renews it and the second returns
    // the new one here without a second request.
    if (!isExpiring(*current))
        return current->accessToken;
    return refreshLocked().accessToken;
}

std::optional<AuthUser> AuthClient::currentUser() const
{
    std::lock_guard lock(sessionMutex_);
    if (!session_)
        return std::nullopt;
    return session_->user;
}

std::optional<AuthSession> AuthClient::session() const
{
    std::lock_guard lock(sessionMutex_);
    return session_;
}

void AuthClient::adopt(const AuthSession& session)
{
    {
        // The lock ends before the file is written so that readers do not wait for the disk. The
        // callers' authMutex_ keeps the saves in order.
        std::lock_guard lock(sessionMutex_);
        session_ = session;
    }
    try {
        store_.save(session.raw);
    } catch (const std::runtime_error& error) {
        // The sign-in still holds for this run; only its survival of a restart is lost.
        qWarning("AuthClient.adopt 실패: %s", error.what());
    }
}

// Callers hold authMutex_, so a save from adopt cannot slip in between the reset and the clearing
// of the file.
void AuthClient::forget()
{
    {
        std::lock_guard lock(sessionMutex_);
        session_.reset();
    }
    store_.clear();
}

// A token with exactly the margin left already counts as expiring, which leaves a request time to
// arrive before the real end.
bool AuthClient::isExpiring(const AuthSession& session) { return session.expiresAt - nowSecs() <= kExpiryMarginSecs; }

} // namespace veltaro
