#pragma once

#include "platform/embedded/password_cost.h"
#include "platform/embedded/sign_in_throttle.h"
#include "platform/embedded/sqlite_db.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace veltaro {
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::embedded {

// Who sent a request, from its verified token.
struct Caller {
    QString role; // "anon" or "authenticated"
    QString userId;
    QString sessionId;
    bool isAnon() const { return role != "authenticated"; }
};

// An auth failure answered in the hosted auth service's shape.
class AuthFailure : public std::runtime_error {
public:
    AuthFailure(int status, QString errorCode, const QString& message, qint64 retryAfterSeconds = 0)
        : std::runtime_error(message.toStdString()), status(status), errorCode(std::move(errorCode)), message(message),
          retryAfterSeconds(retryAfterSeconds)
    {
    }
    int status;
    QString errorCode;
    QString message;
    qint64 retryAfterSeconds; // sent as Retry-After when not 0
};

// Accounts (argon2id hashes), sessions, access tokens (HS256) and refresh tokens,
// kept in private tables of the project database. The caller holds the database lock.
class EmbeddedAuth {
public:
    static constexpr int kAccessTokenSeconds = 3600;

    EmbeddedAuth(SqliteDb& db, QByteArray secret, PasswordCost cost);

    void createTables();
    QByteArray anonKey() const;
    // Valid signature, not expired, and (for users) a session that was not signed out.
    std::optional<Caller> verify(const QByteArray& token) const { return verify(token, db_); }
    // The same, the session looked up on `db` (a reader's connection).
    std::optional<Caller> verify(const QByteArray& token, SqliteDb& db) const;

    // /auth/v1/token, /auth/v1/logout, /auth/v1/user.
    HttpResponse handle(const HttpRequest& request, const QString& path, const QByteArray& rawQuery);

    bool hasAccounts() const;
    // A new session of the user, answered as the password grant answers; for local tools
    // that act as an account without its password.
    QJsonObject startSession(const QString& userId);
    // Creates the sign-in identity; throws AuthFailure (duplicate, weak password).
    QString createUser(const QString& email, const QString& password);
    void setPassword(const QString& userId, const QString& password);
    bool userExists(const QString& userId) const;
    // Removes the sign-in identity with its sessions and refresh tokens (inside the
    // caller's transaction).
    void deleteUser(const QString& userId);
    // The user as /auth/v1/user answers it; throws AuthFailure 404 for an unknown id.
    QJsonObject userJson(const QString& userId) const;
    // A new service-role key (a signed token of role service_role with a random id, good
    // until 2100). verify() never accepts it: whoever made it decides where it counts.
    QByteArray newServiceRoleKey() const;
    // Accounts that may no longer sign in or refresh a session (a deleted account), answered
    // as the hosted service answers a banned user.
    void setBanned(std::function<bool(const QString& userId)> banned) { banned_ = std::move(banned); }

private:
    QJsonObject issueSession(const QString& userId, const QString& sessionId);
    QByteArray accessToken(const QString& userId, const QString& email, const QString& sessionId) const;
    QString newRefreshToken(const QString& sessionId);
    HttpResponse passwordGrant(const QJsonObject& body, const QString& address);
    bool passwordMatches(const QByteArray& hash, const QString& password) const;
    HttpResponse refreshGrant(const QJsonObject& body);
    void revokeSession(const QString& sessionId);
    HttpResponse logout(const Caller& caller, const QByteArray& rawQuery);
    QString hashPassword(const QString& password) const;
    void checkPasswordStrength(const QString& password) const;

    SqliteDb& db_;
    QByteArray secret_;
    PasswordCost cost_;
    SignInThrottle throttle_;
    mutable QByteArray unknownAccountHash_;
    std::function<bool(const QString& userId)> banned_; // made on first need, at the same cost as real ones
};

HttpResponse authErrorResponse(const AuthFailure& failure);
QByteArray bearerToken(const HttpRequest& request);

} // namespace veltaro::embedded
