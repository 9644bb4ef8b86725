/*
 * Answers sign-in, token refresh, sign-out and user lookup, with accounts and sessions kept in
 * SQLite. handle() routes a request to passwordGrant() or refreshGrant(), which both end in
 * issueSession(), or checks the bearer token with verify() before logout() or userJson(). The
 * session row ties these together: access tokens carry its id and refresh tokens point to it, so
 * its revoked flag stops both kinds at once. createTables() has to run before anything that reads
 * or writes accounts. Refusals are thrown as AuthFailure, which authErrorResponse() turns into a
 * response.
 */
#include "platform/embedded/embedded_auth.h"

#include "platform/clock/clock.h"
#include "platform/embedded/jwt.h"
#include "platform/embedded/rest_engine.h"
#include "platform/embedded/value_codec.h"
#include "platform/http/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

#include <sodium.h>

namespace veltaro::embedded {

namespace {

const char* kIssuer = "veltaro-embedded";
constexpr qint64 kAnonKeyExpiry = 4'102'444'800; // 2100-01-01T00:00:00Z

qint64 nowSeconds() { return Clock::instance().now().toSecsSinceEpoch(); }

// Refresh tokens are stored under this unkeyed hash, 32 bytes written as 64 hex characters, so the
// table holds no token that could be presented. It has to stay deterministic: refreshGrant() finds
// the row by hashing the token again.
QByteArray tokenDigest(const QString& token)
{
    const QByteArray bytes = token.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()), nullptr, 0);
    return out.toHex();
}

// 24 random bytes make 32 URL-safe characters.
QString randomToken()
{
    QByteArray bytes(24, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Accounts are stored and looked up in this form, so createUser() and passwordGrant() both have to
// use it; otherwise an address typed with capitals or a trailing space would miss its row.
QString normalizedEmail(const QString& email) { return email.trimmed().toLower(); }

// One failure for empty fields, an unknown account and a wrong password, so the answer does not
// tell them apart.
const AuthFailure kInvalidCredentials(400, "invalid_credentials", "Invalid login credentials");
const AuthFailure kBanned(400, "user_banned", "User is banned");

} // namespace

HttpResponse authErrorResponse(const AuthFailure& failure)
{
    const QJsonObject body{{"code", failure.status}, {"error_code", failure.errorCode}, {"msg", failure.message}};
    HttpResponse response = jsonResponse(failure.status, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (failure.retryAfterSeconds > 0)
        response.headers.append({"Retry-After", QByteArray::number(failure.retryAfterSeconds)});
    return response;
}

// Takes what follows "Bearer " (7 characters, matched in any case) and falls back to the apikey
// header when the scheme is missing or different. Only the comparison is lower-cased, since the
// token itself is case-sensitive.
QByteArray bearerToken(const HttpRequest& request)
{
    const QByteArray authorization = request.header("Authorization").trimmed();
    if (authorization.toLower().startsWith("bearer "))
        return authorization.mid(7).trimmed();
    return request.header("apikey").trimmed();
}

EmbeddedAuth::EmbeddedAuth(SqliteDb& db, QByteArray secret, PasswordCost cost)
    : db_(db), secret_(std::move(secret)), cost_(cost)
{
}

// Can run on every start, since existing tables are left as they are. No foreign keys link the
// tables, so deleteUser() has to clear sessions and refresh tokens itself.
void EmbeddedAuth::createTables()
{
    db_.exec("CREATE TABLE IF NOT EXISTS _auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
             "password_hash TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, last_sign_in_at TEXT);"
             "CREATE TABLE IF NOT EXISTS _auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
             "created_at TEXT NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);"
             "CREATE TABLE IF NOT EXISTS _auth_refresh_tokens (digest TEXT PRIMARY KEY, session_id TEXT NOT NULL, "
             "revoked INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL);");
}

QByteArray EmbeddedAuth::anonKey() const
{
    // Like the hosted service's anon keys, long-lived but not endless; fixed, so the key
    // stays the same from run to run.
    return Jwt::sign(QJsonObject{{"iss", kIssuer}, {"ref", "embedded"}, {"role", "anon"}, {"exp", kAnonKeyExpiry}},
                     secret_);
}

// Checks signature, expiry and role, and reads the database only for authenticated tokens. A token
// with exp 1000 passes at 999 and is refused at 1000. Anon callers come back with empty ids, so
// code that needs a user must test isAnon() first.
std::optional<Caller> EmbeddedAuth::verify(const QByteArray& token, SqliteDb& db) const
{
    const auto claims = Jwt::verify(token, secret_);
    if (!claims)
        return std::nullopt;
    // A token without an expiry would be good for ever.
    if (!claims->value("exp").isDouble() || claims->value("exp").toDouble() <= double(nowSeconds()))
        return std::nullopt;
    Caller caller;
    caller.role = claims->value("role").toString();
    if (caller.role == "anon")
        return caller;
    if (caller.role != "authenticated")
        return std::nullopt;
    caller.userId = claims->value("sub").toString();
    caller.sessionId = claims->value("session_id").toString();
    // The signature cannot show a sign-out, so the session row is read on each such call. The join
    // also refuses a token whose user row is gone.
    auto statement = db.prepare("SELECT 1 FROM _auth_sessions s JOIN _auth_users u ON u.id = s.user_id "
                                "WHERE s.id = ? AND s.user_id = ? AND s.revoked = 0");
    statement->bindAll({caller.sessionId, caller.userId});
    if (!statement->step())
        return std::nullopt;
    return caller;
}

bool EmbeddedAuth::hasAccounts() const
{
    auto statement = db_.prepare("SELECT count(*) FROM _auth_users");
    statement->step();
    return statement->int64(0) > 0;
}

bool EmbeddedAuth::userExists(const QString& userId) const
{
    auto statement = db_.prepare("SELECT 1 FROM _auth_users WHERE id = ?");
    statement->bind(1, userId);
    return statement->step();
}

void EmbeddedAuth::checkPasswordStrength(const QString& password) const
{
    if (password.size() < 6)
        throw AuthFailure(422, "weak_password", "Password should be at least 6 characters.");
}

// The result is a string that holds its own algorithm, cost and salt. That is why
// passwordMatches() takes no cost, and why stored hashes still verify after cost_ changes.
QString EmbeddedAuth::hashPassword(const QString& password) const
{
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const bool minimal = cost_ == PasswordCost::Minimal;
    const auto ops = minimal ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
    const auto mem = minimal ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_argon2id_str(hash, utf8.constData(), quint64(utf8.size()), ops, mem) != 0)
        throw std::runtime_error("비밀번호를 저장할 수 없습니다 (메모리 부족)");
    return QString::fromLatin1(hash);
}

// Checks run from cheap to costly: empty address, password length, duplicate, and only then the
// hash.
QString EmbeddedAuth::createUser(const QString& email, const QString& password)
{
    const QString normalized = normalizedEmail(email);
    if (normalized.isEmpty())
        throw AuthFailure(400, "validation_failed", "missing email or phone");
    checkPasswordStrength(password);
    auto existing = db_.prepare("SELECT 1 FROM _auth_users WHERE email = ?");
    existing->bind(1, normalized);
    if (existing->step())
        throw AuthFailure(422, "email_exists", "A user with this email address has already been registered");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = ValueCodec::nowTimestamp();
    auto insert = db_.prepare(
        "INSERT INTO _auth_users (id, email, password_hash, created_at, updated_at) VALUES (?, ?, ?, ?, ?)");
    insert->bindAll({id, normalized, hashPassword(password), now, now});
    insert->step();
    return id;
}

// An unknown id throws before any session is touched. The refresh tokens keep their own flag, but
// refreshGrant() demands an unrevoked session, so they stop working too. No transaction is opened
// here; a caller that needs both updates to stand or fall together has to hold one.
void EmbeddedAuth::setPassword(const QString& userId, const QString& password)
{
    checkPasswordStrength(password);
    auto update = db_.prepare("UPDATE _auth_users SET password_hash = ?, updated_at = ? WHERE id = ?");
    update->bindAll({hashPassword(password), ValueCodec::nowTimestamp(), userId});
    update->step();
    // Has to be read before the next update, which would replace the count.
    if (db_.changes() == 0)
        throw AuthFailure(404, "user_not_found", "User not found");
    // A new password ends every session that knew the old one.
    auto revoke = db_.prepare("UPDATE _auth_sessions SET revoked = 1 WHERE user_id = ?");
    revoke->bind(1, userId);
    revoke->step();
}

// Refresh tokens go first because they are found through the session rows, which the second
// statement removes.
void EmbeddedAuth::deleteUser(const QString& userId)
{
    // The identity last, so that changes() tells whether there was one.
    for (const char* sql :
         {"DELETE FROM _auth_refresh_tokens WHERE session_id IN (SELECT id FROM _auth_sessions WHERE user_id = ?)",
          "DELETE FROM _auth_sessions WHERE user_id = ?", "DELETE FROM _auth_users WHERE id = ?"}) {
        auto statement = db_.prepare(sql);
        statement->bind(1, userId);
        statement->step();
    }
    if (db_.changes() == 0)
        throw AuthFailure(404, "user_not_found", "User not found");
}

QByteArray EmbeddedAuth::newServiceRoleKey() const
{
    return Jwt::sign(QJsonObject{{"iss", kIssuer},
                                 {"ref", "embedded"},
                                 {"role", "service_role"},
                                 {"jti", randomToken()},
                                 {"exp", kAnonKeyExpiry}},
                     secret_);
}

// Details the tables do not hold are filled with constants, and the creation time serves for both
// confirmation times. last_sign_in_at is null until startSession() has first run for the user.
QJsonObject EmbeddedAuth::userJson(const QString& userId) const
{
    auto statement =
        db_.prepare("SELECT id, email, created_at, updated_at, last_sign_in_at FROM _auth_users WHERE id = ?");
    statement->bind(1, userId);
    if (!statement->step())
        throw AuthFailure(404, "user_not_found", "User from sub claim in JWT does not exist");
    const QString created = statement->text(2);
    return QJsonObject{
        {"id", statement->text(0)},
        {"aud", "authenticated"},
        {"role", "authenticated"},
        {"email", statement->text(1)},
        {"email_confirmed_at", created},
        {"confirmed_at", created},
        {"phone", ""},
        {"last_sign_in_at", statement->isNull(4) ? QJsonValue() : QJsonValue(statement->text(4))},
        {"app_metadata", QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}},
        {"user_metadata", QJsonObject{}},
        {"identities", QJsonArray{}},
        {"created_at", created},
        {"updated_at", statement->text(3)},
        {"is_anonymous", false},
    };
}

// Carries the session_id and sub that verify() matches against the session row. With a lifetime of
// 3600 seconds, a token issued at 10000 is refused from 13600 on.
QByteArray EmbeddedAuth::accessToken(const QString& userId, const QString& email, const QString& sessionId) const
{
    const qint64 now = nowSeconds();
    return Jwt::sign(QJsonObject{{"iss", kIssuer},
                                 {"aud", "authenticated"},
                                 {"sub", userId},
                                 {"email", email},
                                 {"role", "authenticated"},
                                 {"session_id", sessionId},
                                 {"iat", now},
                                 {"exp", now + kAccessTokenSeconds},
                                 {"aal", "aal1"},
                                 {"is_anonymous", false}},
                     secret_);
}

// The returned value is the only plain copy, since just the digest is stored. Earlier tokens of
// the session are not touched; refreshGrant() spends the old one before it gets here.
QString EmbeddedAuth::newRefreshToken(const QString& sessionId)
{
    const QString token = randomToken();
    auto insert = db_.prepare("INSERT INTO _auth_refresh_tokens (digest, session_id, created_at) VALUES (?, ?, ?)");
    insert->bindAll({tokenDigest(token), sessionId, ValueCodec::nowTimestamp()});
    insert->step();
    return token;
}

// Common end of startSession() and refreshGrant(). userJson() comes first, so an unknown user
// throws before a refresh token is written. Both callers hold a transaction around it.
QJsonObject EmbeddedAuth::issueSession(const QString& userId, const QString& sessionId)
{
    const QJsonObject user = userJson(userId);
    const qint64 now = nowSeconds();
    return QJsonObject{
        {"access_token", QString::fromLatin1(accessToken(userId, user.value("email").toString(), sessionId))},
        {"token_type", "bearer"},
        {"expires_in", kAccessTokenSeconds},
        {"expires_at", now + kAccessTokenSeconds},
        {"refresh_token", newRefreshToken(sessionId)},
        {"user", user}};
}

bool EmbeddedAuth::passwordMatches(const QByteArray& hash, const QString& password) const
{
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_argon2id_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

// The order matters: throttle, password, then ban. A throttled attempt costs no hash, and a ban is
// told only to someone who gave the right password.
HttpResponse EmbeddedAuth::passwordGrant(const QJsonObject& body, const QString& address)
{
    const QString email = normalizedEmail(body.value("email").toString());
    const QString password = body.value("password").toString();
    if (email.isEmpty() || password.isEmpty())
        throw kInvalidCredentials;
    if (const qint64 wait = throttle_.waitSeconds(email, address, nowSeconds()))
        throw AuthFailure(429, "over_request_rate_limit", "Request rate limit reached", wait);
    // An unknown account costs the same hash as a wrong password, so the answer's time
    // does not tell which accounts exist. Made before the first lookup of either kind.
    if (unknownAccountHash_.isEmpty())
        unknownAccountHash_ = hashPassword(randomToken()).toLatin1();
    auto statement = db_.prepare("SELECT id, password_hash FROM _auth_users WHERE email = ?");
    statement->bind(1, email);
    const bool known = statement->step();
    // Has to run before known is tested; a short-circuit on known would skip the hash for unknown
    // accounts.
    const bool matches = passwordMatches(known ? statement->bytes(1) : unknownAccountHash_, password);
    if (!known || !matches) {
        throttle_.failed(email, address, nowSeconds());
        throw kInvalidCredentials;
    }
    throttle_.succeeded(email);
    const QString userId = statement->text(0);
    if (banned_ && banned_(userId))
        throw kBanned;
    return jsonResponse(200, QJsonDocument(startSession(userId)).toJson(QJsonDocument::Compact));
}

// Checks neither password nor ban; passwordGrant() does the first beforehand and the second just
// before calling. An unknown userId throws in issueSession(), before the commit.
QJsonObject EmbeddedAuth::startSession(const QString& userId)
{
    SqliteTransaction transaction(db_);
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto session = db_.prepare("INSERT INTO _auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)");
    session->bindAll({sessionId, userId, ValueCodec::nowTimestamp()});
    session->step();
    // Written before issueSession(), so the user object in the answer already shows this sign-in.
    auto seen = db_.prepare("UPDATE _auth_users SET last_sign_in_at = ? WHERE id = ?");
    seen->bindAll({ValueCodec::nowTimestamp(), userId});
    seen->step();
    const QJsonObject result = issueSession(userId, sessionId);
    transaction.commit();
    return result;
}

// Trades a refresh token for a new pair within the same session. Spending the old token and
// storing the new one share a transaction, so a failure between them does not commit the loss of
// the old one.
HttpResponse EmbeddedAuth::refreshGrant(const QJsonObject& body)
{
    const QString token = body.value("refresh_token").toString();
    const AuthFailure notFound(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    if (token.isEmpty())
        throw notFound;
    SqliteTransaction transaction(db_);
    // Spent tokens are selected too, so that reuse can be told from an unknown token. The first
    // reuse answers "already used" and revokes the session; after that the join finds no row and
    // the answer is "not found".
    auto statement = db_.prepare("SELECT r.session_id, s.user_id, r.revoked FROM _auth_refresh_tokens r "
                                 "JOIN _auth_sessions s ON s.id = r.session_id "
                                 "WHERE r.digest = ? AND s.revoked = 0");
    statement->bind(1, tokenDigest(token));
    if (!statement->step())
        throw notFound;
    const QString sessionId = statement->text(0);
    const QString userId = statement->text(1);
    if (statement->int64(2) != 0) {
        // A spent token came back: one of its two holders is not the user. The session ends
        // for both, as the hosted service does.
        revokeSession(sessionId);
        // The revocation has to be committed before the throw, which would otherwise leave with
        // the transaction unfinished.
        transaction.commit();
        throw AuthFailure(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    // Tested before the token is spent, so a refused refresh changes nothing.
    if (banned_ && banned_(userId))
        throw kBanned;
    auto spend = db_.prepare("UPDATE _auth_refresh_tokens SET revoked = 1 WHERE digest = ?");
    spend->bind(1, tokenDigest(token));
    spend->step();
    const QJsonObject result = issueSession(userId, sessionId);
    transaction.commit();
    return jsonResponse(200, QJsonDocument(result).toJson(QJsonDocument::Compact));
}

void EmbeddedAuth::revokeSession(const QString& sessionId)
{
    auto session = db_.prepare("UPDATE _auth_sessions SET revoked = 1 WHERE id = ?");
    session->bind(1, sessionId);
    session->step();
    auto tokens = db_.prepare("UPDATE _auth_refresh_tokens SET revoked = 1 WHERE session_id = ?");
    tokens->bind(1, sessionId);
    tokens->step();
}

// With sessions 1, 2 and 3 and a caller in session 2, scope "local" ends 2, "others" ends 1 and 3,
// and any other value, or none, ends all three.
HttpResponse EmbeddedAuth::logout(const Caller& caller, const QByteArray& rawQuery)
{
    const QString scope = QUrlQuery(QString::fromUtf8(rawQuery)).queryItemValue("scope");
    QByteArray where = "user_id = ?";
    QVariantList params{caller.userId};
    if (scope == "local") {
        where = "id = ?";
        params = {caller.sessionId};
    } else if (scope == "others") {
        where = "user_id = ? AND id <> ?";
        params << caller.sessionId;
    }
    SqliteTransaction transaction(db_);
    // The condition is one of three fixed texts and the ids are bound, so params must keep as many
    // entries, in the same order, as it has placeholders.
    auto sessions = db_.prepare("UPDATE _auth_sessions SET revoked = 1 WHERE " + where);
    sessions->bindAll(params);
    sessions->step();
    // Goes by the session flag and not by user, so it also marks tokens of sessions revoked
    // earlier, for example by setPassword().
    db_.exec(
        "UPDATE _auth_refresh_tokens SET revoked = 1 WHERE session_id IN (SELECT id FROM _auth_sessions WHERE revoked = 1)");
    transaction.commit();
    return jsonResponse(204, {});
}

HttpResponse EmbeddedAuth::handle(const HttpRequest& request, const QString& path, const QByteArray& rawQuery)
{
    const QByteArray method = request.method.toUpper();
    if (path == "token" && method == "POST") {
        // A body that is not a JSON object becomes an empty one, so both grants see missing fields
        // and answer with their usual 400.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString grant = QUrlQuery(QString::fromUtf8(rawQuery)).queryItemValue("grant_type");
        // Requests without a peer address share one throttle address, "local".
        if (grant == "password")
            return passwordGrant(body, request.peerAddress.isEmpty() ? QStringLiteral("local") : request.peerAddress);
        if (grant == "refresh_token")
            return refreshGrant(body);
        throw AuthFailure(400, "unsupported_grant_type", "unsupported_grant_type");
    }
    if ((path == "logout" && method == "POST") || (path == "user" && method == "GET")) {
        // A valid anon token is refused as well, since it has no session to end and no user to
        // show.
        const auto caller = verify(bearerToken(request));
        if (!caller || caller->isAnon())
            throw AuthFailure(403, "session_not_found", "Session from session_id claim in JWT does not exist");
        if (path == "logout")
            return logout(*caller, rawQuery);
        return jsonResponse(200, QJsonDocument(userJson(caller->userId)).toJson(QJsonDocument::Compact));
    }
    throw AuthFailure(404, "not_found", "Not found");
}

} // namespace veltaro::embedded
