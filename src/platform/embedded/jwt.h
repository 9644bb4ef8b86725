#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace veltaro::embedded {

// Compact JWS with HMAC-SHA256 (the "HS256" tokens the hosted service issues).
class Jwt {
public:
    static QByteArray sign(const QJsonObject& claims, const QByteArray& secret);
    // The claims when the signature holds, every part is unpadded base64url as signed, and
    // the header names HS256; exp is the caller's business.
    static std::optional<QJsonObject> verify(const QByteArray& token, const QByteArray& secret);
};

} // namespace veltaro::embedded
