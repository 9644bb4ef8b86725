#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// The signed-in user and session as the auth interface answers them.
struct AuthUser {
    QString id;
    QString email;
    QJsonObject raw; // the user object as the auth service sent it
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresAt = 0; // seconds since the epoch
    AuthUser user;
    QJsonObject raw; // the session as the auth service sent it, expires_at filled in

    // nullopt when the object lacks a token or a user id.
    static std::optional<AuthSession> fromJson(QJsonObject json, qint64 nowSecs);
};

} // namespace veltaro
