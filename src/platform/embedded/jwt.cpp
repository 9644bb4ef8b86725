/*
 * Signs and verifies HS256 tokens: two base64url JSON parts and an HMAC-SHA256 over their encoded
 * text, joined by dots. verify checks the form, signature and algorithm, then returns the claims
 * without judging them, so expiry and role are for the caller to compare.
 */
#include "platform/embedded/jwt.h"

#include <QJsonDocument>

#include <sodium.h>

namespace veltaro::embedded {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The init, update and final calls take a secret of any length, where libsodium's one-call form
// expects exactly 32 bytes.
QByteArray mac(const QByteArray& input, const QByteArray& secret)
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.constData()),
                                size_t(secret.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(input.constData()),
                                  quint64(input.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// Only the one spelling the signer writes: unpadded base64url. Padding or stray bits would
// give one token many forms that all verify.
std::optional<QByteArray> decodePart(const QByteArray& part)
{
    const auto decoded = QByteArray::fromBase64Encoding(part, kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    // Both QQ and QR decode to the letter A, but only QQ encodes back to itself, so QR is refused.
    if (!decoded || decoded.decoded.toBase64(kBase64Url) != part)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QJsonObject> decodeObject(const QByteArray& part)
{
    const auto decoded = decodePart(part);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QByteArray Jwt::sign(const QJsonObject& claims, const QByteArray& secret)
{
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray input = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kBase64Url) + "."
                             + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return input + "." + mac(input, secret).toBase64(kBase64Url);
}

std::optional<QJsonObject> Jwt::verify(const QByteArray& token, const QByteArray& secret)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto signature = decodePart(parts[2]);
    // Computed over the parts as received, so the order of keys in the JSON cannot matter.
    const QByteArray expected = mac(parts[0] + "." + parts[1], secret);
    // sodium_memcmp reads expected.size() bytes from both sides, so the lengths must match first.
    // Its time does not depend on where the bytes differ.
    if (!signature || signature->size() != expected.size()
        || sodium_memcmp(signature->constData(), expected.constData(), size_t(expected.size())) != 0)
        return std::nullopt;
    const auto header = decodeObject(parts[0]);
    // The algorithm is fixed here, so a token cannot choose another, such as none.
    if (!header || header->value("alg").toString() != "HS256")
        return std::nullopt;
    return decodeObject(parts[1]);
}

} // namespace veltaro::embedded
