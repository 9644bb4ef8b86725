#pragma once

#include "platform/backend/auth_session.h"
#include "platform/backend/session_store.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace veltaro {

class BackendEndpoint;
struct HttpResponse;

// Password sign-in against the auth interface, with the session kept in a
// private file and the access token refreshed before use. Thread-safe.
class AuthClient {
public:
    // A token this close to its expiry is refreshed before use.
    static constexpr qint64 kExpiryMarginSecs = 90;

    // Restores a session that an earlier run persisted in sessionFilePath.
    AuthClient(std::shared_ptr<const BackendEndpoint> endpoint, QString sessionFilePath);

    // Throws AuthError when refused, NetworkError when there was no answer.
    AuthSession signInWithPassword(const QString& email, const QString& password);
    // Takes a session issued outside the auth interface (a local tool's session from the
    // embedded project), in the token grant's form. Throws AuthError when it is not one.
    AuthSession adoptSession(const QJsonObject& json);
    // Ends the sign-in here at once, then revokes it on the server. Throws when the
    // server could not be told; the local sign-in is gone either way.
    void signOut();
    // The refresh-token grant, now. A refused refresh ends the sign-in.
    AuthSession refreshSession();

    std::optional<AuthUser> currentUser() const;
    std::optional<AuthSession> session() const;

    // The access token for the next request, refreshed first when it is about to
    // expire; nullopt when nobody is signed in.
    std::optional<QString> accessToken();

    // True when the session's token is expired or within the margin of expiring.
    static bool isExpiring(const AuthSession& session);

private:
    std::shared_ptr<const BackendEndpoint> endpoint_;
    SessionStore store_;
    mutable std::mutex sessionMutex_; // guards session_
    std::mutex authMutex_;            // serialises sign-in, refresh and sign-out
    std::optional<AuthSession> session_;

    HttpResponse post(const QString& path, const QJsonObject& body, const QString& bearer) const;
    AuthSession sessionFromAnswer(const HttpResponse& response) const;
    AuthSession refreshLocked();
    void adopt(const AuthSession& session);
    void forget();
};

} // namespace veltaro
