#pragma once

#include "platform/embedded/sqlite_db.h"
#include "platform/http/http_types.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltaro::embedded {

// How hard password hashes are to compute. Minimal exists only so tests run fast.
enum class PasswordCost { Interactive, Minimal };

// Who sent a request, from its verified token.
struct Caller {
    QString role;  // "anon" or "authenticated"
    QString userId;
    QString sessionId;
    bool isAnon() const { return role != "authenticated"; }
};

// An auth failure answered in the hosted auth service's shape.
class AuthFailure : public std::runtime_error {
public:
    AuthFailure(int status, QString errorCode, const QString& message)
        : std::runtime_error(message.toStdString()), status(status), errorCode(std::move(errorCode)), message(message) {}
    int status;
    QString errorCode;
    QString message;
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
    std::optional<Caller> verify(const QByteArray& token) const;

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

private:
    QJsonObject userJson(const QString& userId) const;
    QJsonObject issueSession(const QString& userId, const QString& sessionId);
    QByteArray accessToken(const QString& userId, const QString& email, const QString& sessionId) const;
    QString newRefreshToken(const QString& sessionId);
    HttpResponse passwordGrant(const QJsonObject& body);
    HttpResponse refreshGrant(const QJsonObject& body);
    HttpResponse logout(const Caller& caller, const QByteArray& rawQuery);
    QString hashPassword(const QString& password) const;
    void checkPasswordStrength(const QString& password) const;

    SqliteDb& db_;
    QByteArray secret_;
    PasswordCost cost_;
};

HttpResponse authErrorResponse(const AuthFailure& failure);
QByteArray bearerToken(const HttpRequest& request);

} // namespace veltaro::embedded
