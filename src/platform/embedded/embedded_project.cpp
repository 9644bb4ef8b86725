/*
 * Serves one local data folder as a project with table, auth, storage and function interfaces, all
 * reached through send(). open() builds the parts in dependency order and fills the schema from
 * migrations or a cache; afterwards the schema and policy are read without a lock, so they must
 * stay unchanged. Reads run on pooled read-only connections, while other requests run one at a
 * time under mutex_ on the main connection. A busy database makes an attempt end as 503, which
 * send() repeats for writes until the time budget is spent. Failures become responses in the form
 * of the interface that was called.
 */
#include "platform/embedded/embedded_project.h"

#include "platform/embedded/access_policy.h"
#include "platform/embedded/builtin_migrations.h"
#include "platform/embedded/ddl_parser.h"
#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/embedded_storage.h"
#include "platform/embedded/owner_only.h"
#include "platform/embedded/rest_engine.h"
#include "platform/embedded/schema.h"
#include "platform/embedded/schema_cache.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/embedded/value_codec.h"
#include "platform/http/http_types.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace veltaro {

namespace embedded {

// A read-only connection with the engines that answer reads on it; used by one request at a time.
struct ReadConnection {
    // Declared first so that it is destroyed last: both engines below are built on a reference to
    // this connection.
    std::unique_ptr<SqliteDb> db;
    std::unique_ptr<RestEngine> rest;
    std::unique_ptr<EmbeddedStorage> storage;
};

} // namespace embedded

using namespace embedded;

namespace {

// Connections kept open between reads; more are opened while more reads run together.
constexpr std::size_t kIdleReaders = 8;

const QStringList kRoles = {"admin", "site_manager", "worker"};
// Wider than the roles accepted for new accounts: an existing profile with hq_manager gets site
// manager rights, though the account checks here refuse to create one.
const QStringList kSiteManagerRoles = {"site_manager", "hq_manager"};

HttpResponse functionReply(int status, const QJsonObject& body)
{
    return jsonResponse(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResponse functionError(int status, const QString& message)
{
    return functionReply(status, QJsonObject{{"error", message}});
}

// Why a new account's profile was not written, as both account functions answer it (the
// hosted one in the same words): a text past its bound names the field, so the form can
// point at it; anything else keeps the database's reason only when it is the system's own
// Korean text, as the person reads no database English.
QJsonObject profileRefusal(const RestError& error)
{
    // Matches the details text of a length refusal. For example "phone is at most 20 characters."
    // captures "phone" and "20", which become "전화번호는 20자까지 입력할 수 있습니다" with field "phone".
    // Rewording that text where it is produced loses the field and gives the general too-long
    // answer.
    static const QRegularExpression bound(R"(^([a-z_]+) is at most (\d+) characters\.$)");
    // Each label carries its Korean topic particle, because 은 or 는 depends on the last syllable
    // and cannot simply be appended to any name.
    static const QHash<QString, QString> fields{{"display_name", "이름은"},
                                                {"phone", "전화번호는"},
                                                {"job_grade", "직급은"},
                                                {"job_title", "직책은"},
                                                {"email", "아이디는"}};
    // 23514 is PostgreSQL's code for a check violation. Other codes carry no length bound to
    // extract, so they are answered from the message alone and without a field.
    if (error.code != "23514") {
        static const QRegularExpression korean(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
        return {{"error", error.message.contains(korean) ? "프로필을 만들 수 없습니다: " + error.message
                                                         : QStringLiteral("프로필을 만들 수 없습니다")}};
    }
    const QRegularExpressionMatch match = bound.match(error.details.toString());
    // A check violation with an unexpected text, or on a column without a label, still gets an
    // answer, just without naming a field.
    if (!match.hasMatch() || !fields.contains(match.captured(1)))
        return {{"error", "입력한 내용이 너무 깁니다"}};
    return {
        {"error", QString("%1 %2자까지 입력할 수 있습니다").arg(fields.value(match.captured(1)), match.captured(2))},
        {"field", match.captured(1)}};
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EmbeddedProjectError(QString("마이그레이션 파일을 읽을 수 없습니다: %1").arg(path).toStdString());
    return file.readAll();
}

} // namespace

std::unique_ptr<EmbeddedProject> EmbeddedProject::open(const QString& dataDir, const EmbeddedOptions& options)
{
    // A negative result is the only failure; libsodium returns 1 when it was already initialised,
    // so opening a second project in the same process works.
    if (sodium_init() < 0)
        throw EmbeddedProjectError("암호 라이브러리를 초기화할 수 없습니다");
    // Held by a unique_ptr from the start, so a throw anywhere below destroys the half-built
    // project together with its open connection.
    std::unique_ptr<EmbeddedProject> project(new EmbeddedProject);
    project->dataDir_ = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(project->dataDir_))
        throw EmbeddedProjectError(QString("데이터 폴더를 만들 수 없습니다: %1").arg(project->dataDir_).toStdString());
    // Owner-only before anything is written into it, whoever made it.
    makeOwnerOnly(project->dataDir_);
    const QString dbPath = project->dataDir_ + "/" + kDatabaseFile;
    try {
        // Everything below shares this one connection. Auth and storage receive references to it,
        // so it has to exist before them.
        project->db_ = std::make_unique<SqliteDb>(dbPath);
        // Statements never sleep on a lock while the project is held; send() waits instead.
        project->db_->setBusyTimeout(0);
        project->busyTimeoutMs_ = options.busyTimeoutMs;
        project->onWaitingForLock_ = options.onWaitingForLock;
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        // foreign_keys and case_sensitive_like belong to the connection, not to the file, so a new
        // connection has to set what it needs again. SQLite ignores a foreign_keys change inside a
        // transaction, hence it is set before any migration opens one.
        project->db_->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
                           "PRAGMA case_sensitive_like = ON;");
        // Needed twice: by the auth object and, inside loadSchemaAndMigrate(), to derive the key
        // that authenticates the schema cache.
        const QByteArray secret = project->loadOrCreateSecret();
        project->auth_ = std::make_unique<EmbeddedAuth>(*project->db_, secret, options.passwordCost);
        project->auth_->createTables();
        // The schema is still empty here. Storage keeps working on the same Schema object, which
        // is later filled in place.
        project->storage_ = std::make_unique<EmbeddedStorage>(*project->schema_, *project->db_,
                                                              project->dataDir_ + "/" + kStorageFolder);
        project->storage_->createTables();
        project->loadSchemaAndMigrate(options.migrationsDir, secret);
        // Built after the migrations because the access rules are applied to the loaded schema; a
        // rule that does not fit it ends the opening with an AccessRuleError.
        project->policy_ = std::make_unique<AccessPolicy>(*project->schema_);
        // The raw pointers are owned by the same project as auth_ and are not replaced after
        // opening. The table and column are looked up on each call, so a schema without profiles
        // or without deleted_at bans nobody.
        project->auth_->setBanned([db = project->db_.get(), schema = project->schema_.get()](const QString& userId) {
            const Table* profiles = schema->table("profiles");
            if (!profiles || !profiles->column("deleted_at"))
                return false;
            auto deleted = db->prepare("SELECT 1 FROM profiles WHERE id = ? AND deleted_at IS NOT NULL");
            deleted->bind(1, userId);
            return deleted->step();
        });
        project->storage_->setPolicy(project->policy_.get());
        project->rest_ =
            std::make_unique<RestEngine>(*project->schema_, *project->policy_, *project->db_, options.writeBounds);
        project->rest_->setBeforeCommit(options.beforeCommit);
        makeOwnerOnly(project->dataDir_); // files made by SQLite or by an older version
        // Set last, so the migrations above run without this limit. Zero or a negative number
        // leaves SQLite's own limit in place.
        if (options.maxDatabasePages > 0)
            project->db_->exec("PRAGMA max_page_count = " + QByteArray::number(options.maxDatabasePages));
    } catch (const AccessRuleError& error) {
        throw EmbeddedProjectError(QString("접근 규칙을 적용할 수 없습니다: %1").arg(error.what()).toStdString());
    } catch (const SqliteError& error) {
        throw EmbeddedProjectError(QString("로컬 데이터베이스를 열 수 없습니다: %1").arg(error.what()).toStdString());
    } catch (const DdlError& error) {
        throw EmbeddedProjectError(QString("스키마를 적용할 수 없습니다: %1").arg(error.what()).toStdString());
    }
    return project;
}

// The Schema object is created once here and later assigned into, not replaced, because the
// engines and the ban check hold references or pointers to it.
EmbeddedProject::EmbeddedProject() : schema_(std::make_unique<Schema>()) {}

EmbeddedProject::~EmbeddedProject() = default;

QByteArray EmbeddedProject::loadOrCreateSecret()
{
    const QString path = dataDir_ + "/" + kSecretFile;
    QFile file(path);
    // An existing key is reused or the opening fails; an unreadable or damaged one is not silently
    // replaced by a new key.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EmbeddedProjectError(QString("서명 키를 읽을 수 없습니다: %1").arg(path).toStdString());
        const QByteArray secret = QByteArray::fromHex(file.readAll().trimmed());
        // 32 bytes need 64 hex digits in the file. A file cut to 40 digits decodes to 20 bytes and
        // is refused.
        if (secret.size() < 32)
            throw EmbeddedProjectError(QString("서명 키가 손상되었습니다: %1").arg(path).toStdString());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // mends a copy made with looser rights
        return secret;
    }
    // The key is stored as text: 32 random bytes become 64 hex digits, which is the length the
    // write below is checked against. NewOnly makes the open fail if the file has appeared since
    // the check above, so another process's key is not overwritten.
    QByteArray secret(32, '\0');
    randombytes_buf(secret.data(), size_t(secret.size()));
    // Created owner-only from the start, never readable by others even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(secret.toHex()) != secret.size() * 2 || !file.flush())
        throw EmbeddedProjectError(QString("서명 키를 저장할 수 없습니다: %1").arg(path).toStdString());
    return secret;
}

void EmbeddedProject::loadSchemaAndMigrate(const QString& migrationsDir, const QByteArray& secret)
{
    // A cache written elsewhere, or by hand, does not pass and the migrations are read again.
    const QByteArray cacheKey = schemaCacheKey(secret);
    // The compiled-in migrations are known without reading them; they are read only to apply.
    const bool builtIn = migrationsDir.isEmpty();
    const QString folder = builtIn ? QString(":/migrations") : migrationsDir;
    // The name order is the order of application. Names compare as text, so "10_x.sql" comes
    // before "2_x.sql"; numbers in names need leading zeros.
    const QStringList files =
        builtIn ? builtInMigrationNames() : QDir(folder).entryList({"*.sql"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw EmbeddedProjectError(QString("마이그레이션이 없습니다: %1").arg(folder).toStdString());
    // Filled at most once. Files in a folder are read now because their digest is computed from
    // their bytes; compiled-in ones wait until the cache has failed.
    QList<QPair<QString, QByteArray>> migrations;
    const auto readMigrations = [&] {
        for (const QString& name : files)
            migrations.append({name, readBytes(folder + "/" + name)});
    };
    if (!builtIn)
        readMigrations();
    db_->exec("CREATE TABLE IF NOT EXISTS _migrations (name TEXT PRIMARY KEY, applied_at TEXT NOT NULL)");
    // Names that already ran on this database. A migration is identified by its file name alone,
    // so renaming an applied one makes it run again.
    QSet<QString> applied;
    for (auto rows = db_->prepare("SELECT name FROM _migrations"); rows->step();)
        applied.insert(rows->text(0));

    // Unchanged migrations, all applied: the schema they declared last time.
    const QByteArray digest = builtIn ? builtInMigrationsDigest() : migrationsDigest(migrations);
    const QString cachePath = dataDir_ + "/" + kSchemaCacheFile;
    // Tests names only. A change in the content of an applied file is caught by the digest, which
    // then no longer matches the cache.
    const bool allApplied =
        std::all_of(files.begin(), files.end(), [&](const QString& f) { return applied.contains(f); });
    if (allApplied) {
        QFile cache(cachePath);
        if (cache.open(QIODevice::ReadOnly)) {
            // Anything but a cache that matches both the digest and the key yields no value, and
            // control falls through to parsing. The result is moved into the existing object so
            // that references to the schema stay valid.
            if (std::optional<Schema> cached = readSchemaCache(cache.readAll(), digest, cacheKey)) {
                *schema_ = *std::move(cached);
                return;
            }
        }
    }

    // Empty only for compiled-in migrations, which were not read above; without this test a
    // folder's files would be appended twice.
    if (migrations.isEmpty())
        readMigrations();
    for (const auto& [name, bytes] : migrations) {
        QByteArrayList ddl;
        // Applied migrations are parsed too, since later ones build on the tables they declare;
        // their statements are collected but not executed.
        DdlParser::apply(QString::fromUtf8(bytes), name, *schema_, &ddl);
        if (applied.contains(name))
            continue;
        // One transaction per migration holds its statements and its record, so a name is recorded
        // exactly when its changes are. If the third of five fails, the first two stay and the
        // next start resumes at the third.
        SqliteTransaction transaction(*db_);
        for (const QByteArray& statement : ddl)
            db_->exec(statement);
        auto record = db_->prepare("INSERT INTO _migrations (name, applied_at) VALUES (?, ?)");
        record->bindAll({name, ValueCodec::nowTimestamp()});
        record->step();
        transaction.commit();
    }
    // A cache that cannot be written (a full disk, a folder read only) costs the next start a parse.
    const QByteArray cache = writeSchemaCache(*schema_, digest, cacheKey);
    // QSaveFile writes to a temporary file and replaces the old cache on commit(), so an
    // interrupted write leaves the previous cache whole.
    QSaveFile file(cachePath);
    if (!cache.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(cache) == cache.size() && file.commit())
        QFile::setPermissions(cachePath, QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray EmbeddedProject::anonKey() const { return auth_->anonKey(); }

bool EmbeddedProject::hasAccounts()
{
    std::lock_guard lock(mutex_);
    return auth_->hasAccounts();
}

// The caller must hold mutex_. Identity and profile are written in one transaction that commits
// after both, so a refused profile leaves no account that could sign in without one. AuthFailure
// and RestError pass to the caller, which words them for its own users.
QString EmbeddedProject::createAccountLocked(const QJsonObject& profile, const QString& password)
{
    SqliteTransaction transaction(*db_);
    const QString id = auth_->createUser(profile.value("email").toString(), password);
    QJsonObject row = profile;
    row.insert("id", id);
    // Stored trimmed and in lower case: " Kim@Site " becomes "kim@site".
    row.insert("email", profile.value("email").toString().trimmed().toLower());
    row.insert("is_active", true);
    const Table* profiles = schema_->table("profiles");
    // Drops what this schema has no column for, and nulls, so omitted columns are left to the
    // insert. keys() returns a separate list, which makes removing from the row inside the loop
    // harmless. Callers may therefore offer optional fields without checking the schema.
    for (const QString& key : row.keys()) {
        if (!profiles || !profiles->column(key) || row.value(key).isNull())
            row.remove(key);
    }
    rest_->insertRow("profiles", row);
    transaction.commit();
    return id;
}

QString EmbeddedProject::createAccount(const QString& email, const QString& displayName, const QString& role,
                                       const QString& siteId, const QString& password)
{
    return createAccountChecked(email, displayName, role, siteId, password, false);
}

QString EmbeddedProject::createFirstAdministrator(const QString& email, const QString& displayName,
                                                  const QString& password)
{
    return createAccountChecked(email, displayName, "admin", {}, password, true);
}

// Shared by both public creation calls. Input checks that need no database run before the lock is
// taken, and failures of either kind leave as EmbeddedProjectError with a Korean text.
QString EmbeddedProject::createAccountChecked(const QString& email, const QString& displayName, const QString& role,
                                              const QString& siteId, const QString& password, bool onlyFirst)
{
    if (!kRoles.contains(role))
        throw EmbeddedProjectError(QString("알 수 없는 역할입니다: %1").arg(role).toStdString());
    if (displayName.trimmed().isEmpty())
        throw EmbeddedProjectError("이름을 입력해주세요");
    QJsonObject profile{{"email", email}, {"display_name", displayName.trimmed()}, {"role", role}};
    // An empty site leaves the field out altogether instead of storing an empty string as the
    // site.
    if (!siteId.isEmpty())
        profile.insert("site_id", siteId);
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the insert, so two first runs cannot both win.
    if (onlyFirst && auth_->hasAccounts())
        throw EmbeddedProjectError("이미 계정이 있습니다. 관리자에게 계정을 요청하세요.");
    try {
        return createAccountLocked(profile, password);
    } catch (const AuthFailure& failure) {
        if (failure.errorCode == "email_exists")
            throw EmbeddedProjectError(QString("이미 등록된 아이디입니다: %1").arg(email).toStdString());
        if (failure.errorCode == "weak_password")
            throw EmbeddedProjectError("비밀번호는 6자 이상이어야 합니다");
        throw EmbeddedProjectError("아이디를 입력해주세요");
    } catch (const RestError& error) {
        throw EmbeddedProjectError(profileRefusal(error).value("error").toString().toStdString());
    }
}

// Starts a session without asking for a password, for the longest-standing administrator who is
// neither deleted nor inactive. Throws when there is none, or when the schema has no profiles
// table with a role.
QJsonObject EmbeddedProject::openAdministratorSession()
{
    std::lock_guard lock(mutex_);
    const Table* profiles = schema_->table("profiles");
    if (profiles && profiles->column("role")) {
        QByteArray sql = "SELECT id FROM profiles WHERE role = 'admin'";
        if (profiles->column("deleted_at"))
            sql += " AND deleted_at IS NULL";
        if (profiles->column("is_active"))
            sql += " AND is_active = 1";
        // rowid breaks ties between equal creation times, so repeated calls choose the same
        // account.
        sql += profiles->column("created_at") ? " ORDER BY created_at, rowid LIMIT 1" : " ORDER BY rowid LIMIT 1";
        auto first = db_->prepare(sql);
        if (first->step())
            return auth_->startSession(first->text(0));
    }
    throw EmbeddedProjectError(QString("활성 관리자 계정이 없습니다: %1").arg(dataDir_).toStdString());
}

// The first call creates the key and later calls return the same one. It has its own mutex because
// isServiceRole() also runs for reads, which do not hold mutex_. Writes take keyMutex_ while
// holding mutex_, so code under keyMutex_ must not ask for mutex_.
QByteArray EmbeddedProject::enableServiceRole()
{
    std::lock_guard lock(keyMutex_);
    if (serviceRoleKey_.isEmpty())
        serviceRoleKey_ = auth_->newServiceRoleKey();
    return serviceRoleKey_;
}

bool EmbeddedProject::isServiceRole(const QByteArray& token) const
{
    // Until enableServiceRole() has run the stored key is empty and no token matches, not even an
    // empty one. The lengths are compared first because sodium_memcmp takes a single length for
    // both buffers.
    std::lock_guard lock(keyMutex_);
    // Compared in constant time: the answer's timing must not tell how much of a guess was right.
    return !serviceRoleKey_.isEmpty() && token.size() == serviceRoleKey_.size()
           && sodium_memcmp(token.constData(), serviceRoleKey_.constData(), size_t(token.size())) == 0;
}

// The part of the hosted auth admin interface that the account functions call.
HttpResponse EmbeddedProject::authAdminRequest(const HttpRequest& request, const QString& path)
{
    if (!isServiceRole(bearerToken(request)))
        throw AuthFailure(403, "not_admin", "User not allowed");
    const QByteArray method = request.method.toUpper();
    // A body that is not a JSON object becomes an empty one, so its fields read as empty strings
    // and are judged by the checks that follow.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const auto userReply = [](const QJsonObject& user) {
        return jsonResponse(200, QJsonDocument(user).toJson(QJsonDocument::Compact));
    };
    if (path == "users" && method == "POST") {
        // The admin interface creates the identity alone; a profiles row is not added here, unlike
        // in createAccountLocked().
        SqliteTransaction transaction(*db_);
        const QString id = auth_->createUser(body.value("email").toString(), body.value("password").toString());
        transaction.commit();
        return userReply(auth_->userJson(id));
    }
    // "users/abc" gives "abc". An empty id, a further path segment such as "users/abc/x", or
    // another method all end in the same 404.
    const QString userId = path.startsWith("users/") ? path.mid(6) : QString();
    if (userId.isEmpty() || userId.contains('/') || (method != "PUT" && method != "DELETE"))
        throw AuthFailure(404, "not_found", "Not found");
    // Read before anything is deleted, because the answer to a DELETE shows the user as it was.
    const QJsonObject user = auth_->userJson(userId); // 404 for an unknown id
    if (method == "PUT") {
        // Only the password is kept here; a change of anything else would be dropped unseen.
        for (const QString& key : body.keys()) {
            if (key != "password")
                throw AuthFailure(422, "validation_failed", "Only the password can be changed: " + key);
        }
        // A PUT with an empty body passes the check above, changes nothing and answers with the
        // user.
        if (body.contains("password"))
            auth_->setPassword(userId, body.value("password").toString());
        return userReply(auth_->userJson(userId));
    }
    // Identity and profile disappear together or not at all; a failure between the two deletes
    // leaves both.
    SqliteTransaction transaction(*db_);
    auth_->deleteUser(userId);
    // The hosted profiles row goes with its identity (on delete cascade).
    if (schema_->table("profiles")) {
        auto profile = db_->prepare("DELETE FROM profiles WHERE id = ?");
        profile->bind(1, userId);
        profile->step();
    }
    transaction.commit();
    return userReply(user);
}

// The caller's facts for the access rules, from the profiles row; an inactive or deleted
// profile counts as none, so such an account is refused everywhere at once.
AccessContext EmbeddedProject::accessContext(const Caller& caller, SqliteDb& db)
{
    // Returned with nothing but the user id whenever the schema lacks the needed columns or no
    // usable profile is found; active, admin and siteManager are set only after a row was read.
    AccessContext who;
    who.userId = caller.userId;
    const Table* profiles = schema_->table("profiles");
    if (!profiles || !profiles->column("role") || !profiles->column("site_id"))
        return who;
    // The row is read afresh on every request and on the given connection, so a changed role or a
    // deactivation applies to the next request even if the token is still valid. The two
    // conditions are added only where their columns exist.
    QByteArray sql = "SELECT role, site_id FROM profiles WHERE id = ?";
    if (profiles->column("deleted_at"))
        sql += " AND deleted_at IS NULL";
    if (profiles->column("is_active"))
        sql += " AND is_active = 1";
    auto statement = db.prepare(sql);
    statement->bind(1, caller.userId);
    if (!statement->step())
        return who;
    const QString role = statement->text(0);
    who.active = true;
    who.admin = role == "admin";
    who.siteManager = kSiteManagerRoles.contains(role);
    // A missing site becomes an empty string, which managesAccount() and functionRequest() treat
    // as a site manager without any site and therefore without accounts to manage.
    who.siteId = statement->isNull(1) ? QString() : statement->text(1);
    return who;
}

std::optional<AccessContext> EmbeddedProject::storageCaller(const HttpRequest& request, SqliteDb& db)
{
    // Verified on the connection that was passed in, so a read stays on its own connection. A
    // missing or invalid token and the anon key both yield no caller, and the storage engine
    // decides what such a request may see.
    const auto caller = auth_->verify(bearerToken(request), db);
    if (!caller || caller->isAnon())
        return std::nullopt;
    return accessContext(*caller, db);
}

// The administrator manages every account; a site manager the worker accounts of the own site.
bool EmbeddedProject::managesAccount(const AccessContext& who, const QString& userId)
{
    if (who.admin)
        return true;
    // Uses the main connection, so it must run under mutex_. A manager of site A passes for a
    // worker of site A, but not for a worker of site B or for another manager of site A.
    if (!who.siteManager || who.siteId.isEmpty())
        return false;
    auto statement = db_->prepare("SELECT 1 FROM profiles WHERE id = ? AND role = 'worker' AND site_id = ?");
    statement->bindAll({userId, who.siteId});
    return statement->step();
}

// Runs inside dispatch() with mutex_ held. The checks go from caller to function name to right to
// input, so a caller without rights learns nothing about the body's validity.
HttpResponse EmbeddedProject::functionRequest(const HttpRequest& request, const QString& name)
{
    const auto caller = auth_->verify(bearerToken(request));
    if (!caller || caller->isAnon())
        return functionError(401, "로그인이 필요합니다");
    if (name != "create-user" && name != "reset-password")
        return functionError(404, "알 수 없는 함수입니다: " + name);
    const AccessContext who = accessContext(*caller, *db_);
    if (!schema_->table("profiles") || !(who.admin || (who.siteManager && !who.siteId.isEmpty())))
        return functionError(403, "계정을 관리할 권한이 없습니다");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    try {
        if (name == "reset-password") {
            const QString userId = body.value("user_id").toString();
            // Existence is checked first, so an administrator, who passes managesAccount() for any
            // id, still gets 404 for an unknown one.
            if (userId.isEmpty() || !auth_->userExists(userId))
                return functionError(404, "계정을 찾을 수 없습니다");
            if (!managesAccount(who, userId))
                return functionError(403, "이 계정을 관리할 권한이 없습니다");
            auth_->setPassword(userId, body.value("new_password").toString());
            return functionReply(200, QJsonObject{{"ok", true}});
        }
        const QString email = body.value("email").toString().trimmed();
        const QString role = body.value("role").toString();
        if (email.isEmpty() || body.value("display_name").toString().trimmed().isEmpty())
            return functionError(400, "아이디와 이름을 입력해주세요");
        if (!kRoles.contains(role))
            return functionError(400, "알 수 없는 역할입니다: " + role);
        // Keeps a site manager from creating an account with more rights than a worker; the role
        // in the body is the caller's own claim.
        if (!who.admin && role != "worker")
            return functionError(403, "현장관리자는 현장근로자 계정만 만들 수 있습니다");
        QJsonObject profile;
        // Only these fields are taken over from the body; a site_id or is_active sent along is
        // ignored. Inserting a field the body lacks adds nothing, as Qt drops undefined values.
        for (const char* key : {"email", "display_name", "role", "phone", "job_grade", "job_title"})
            profile.insert(key, body.value(key));
        if (!who.admin)
            profile.insert("site_id", who.siteId); // a site manager's workers belong to the own site
        // A new account starts with both AI tabs shown; the user page writes the flags
        // afterwards only when one of them is switched off.
        profile.insert("ai_test_enabled", true);
        // On a schema without these columns createAccountLocked() removes both flags again.
        profile.insert("ai_settings_enabled", true);
        const QString id = createAccountLocked(profile, body.value("password").toString());
        return functionReply(200, QJsonObject{{"user_id", id}});
    } catch (const AuthFailure& failure) {
        if (failure.errorCode == "email_exists")
            return functionError(400, "이미 등록된 아이디입니다");
        if (failure.errorCode == "weak_password")
            return functionError(400, "비밀번호는 6자 이상이어야 합니다");
        return functionError(failure.status, failure.message);
    } catch (const RestError& error) {
        // The profile insert reports a locked database as a RestError. Passing it on as 503
        // instead of a 400 refusal is what lets send() try the whole request again.
        if (error.status == 503)
            return busyResponse(request);
        if (error.status == kDiskFullStatus)
            return diskFullResponse(request);
        return functionReply(400, profileRefusal(error));
    }
}

HttpResponse EmbeddedProject::restRequest(const HttpRequest& request, const QString& table, SqliteDb& db,
                                          RestEngine& rest)
{
    // The token is checked before the table is looked at. No token, an invalid one and the anon
    // key are told apart by their codes, though all three answer 401.
    const QByteArray token = bearerToken(request);
    if (token.isEmpty())
        throw RestError(401, "PGRST302", "Anonymous access is disabled", QJsonValue::Null,
                        "No API key found in request");
    AccessContext who;
    // Asked before verify(), because this key stands for no user and needs no profiles row;
    // who.userId stays unset.
    if (isServiceRole(token)) {
        // The hosted service role passes every row policy; here it acts as the administrator.
        who.active = true;
        who.admin = true;
    } else {
        const auto caller = auth_->verify(token, db);
        if (!caller)
            throw RestError(401, "PGRST301", "JWT invalid or expired");
        // The anon key reaches no table: sign-in needs only the signed-in user's own profile.
        if (caller->isAnon())
            throw RestError(401, "42501", QString("permission denied for table %1").arg(table));
        who = accessContext(*caller, db);
    }
    // These headers name a database schema, as in PostgREST, and have nothing to do with the
    // profiles table. Accept-Profile wins when both are sent, and only "public" or none is
    // accepted.
    const QByteArray profile = request.header("Accept-Profile").isEmpty() ? request.header("Content-Profile")
                                                                          : request.header("Accept-Profile");
    if (!profile.isEmpty() && profile != "public")
        throw RestError(406, "PGRST106", "The schema must be one of the following: public");
    return rest.handle(request, table, request.url.query(QUrl::FullyEncoded).toUtf8(), who);
}

HttpResponse EmbeddedProject::dispatch(const HttpRequest& request)
{
    // Routing uses the decoded path, and mid() cuts off the matched prefix: "/rest/v1/sites" minus
    // its first 9 characters leaves "sites". The query stays encoded, so an escaped "&" inside a
    // value is not mistaken for a separator.
    const QString path = request.url.path(QUrl::FullyDecoded);
    const QByteArray rawQuery = request.url.query(QUrl::FullyEncoded).toUtf8();
    if (path.startsWith("/rest/v1/")) {
        try {
            // RestError is answered here, but SqliteError passes through to sendOnce(), where busy
            // and full databases are recognised.
            return restRequest(request, path.mid(9), *db_, *rest_);
        } catch (const RestError& error) {
            return restErrorResponse(error);
        }
    }
    if (path.startsWith("/auth/v1/")) {
        try {
            // Tested before the general auth route, whose prefix also matches admin paths.
            if (path.startsWith("/auth/v1/admin/"))
                return authAdminRequest(request, path.mid(15));
            return auth_->handle(request, path.mid(9), rawQuery);
        } catch (const AuthFailure& failure) {
            return authErrorResponse(failure);
        }
    }
    if (path.startsWith("/storage/v1/"))
        return storage_->handle(request, path.mid(12), storageCaller(request, *db_));
    if (path.startsWith("/functions/v1/") && request.method.toUpper() == "POST")
        return functionRequest(request, path.mid(14));
    return jsonResponse(404, R"({"message":"no route matched"})");
}

// Each interface answers a locked database in its own error form.
HttpResponse EmbeddedProject::busyResponse(const HttpRequest& request)
{
    const QString path = request.url.path(QUrl::FullyDecoded);
    if (path.startsWith("/rest/v1/"))
        return restErrorResponse(databaseBusyError());
    HttpResponse response;
    if (path.startsWith("/auth/v1/")) {
        response = authErrorResponse(AuthFailure(503, "unexpected_failure", "database is locked"));
    } else if (path.startsWith("/storage/v1/")) {
        const QJsonObject body{{"statusCode", "503"}, {"error", "DatabaseBusy"}, {"message", "database is locked"}};
        response = jsonResponse(503, QJsonDocument(body).toJson(QJsonDocument::Compact));
    } else {
        // Covers the functions and any path no other interface claims.
        response = functionError(503, "다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요");
    }
    response.headers.append({"Retry-After", QByteArray::number(kRetryAfterSeconds)});
    return response;
}

// Gives a full disk the error form of the interface called, as busyResponse() does for a lock;
// here unclaimed paths get the REST form.
HttpResponse EmbeddedProject::diskFullResponse(const HttpRequest& request)
{
    const QString path = request.url.path(QUrl::FullyDecoded);
    if (path.startsWith("/auth/v1/"))
        return authErrorResponse(AuthFailure(kDiskFullStatus, "insufficient_storage", kDiskFullText));
    if (path.startsWith("/storage/v1/")) {
        const QJsonObject body{{"statusCode", QString::number(kDiskFullStatus)},
                               {"error", "InsufficientStorage"},
                               {"message", kDiskFullText}};
        return jsonResponse(kDiskFullStatus, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    if (path.startsWith("/functions/v1/"))
        return functionError(kDiskFullStatus, kDiskFullText);
    return restErrorResponse(diskFullError());
}

// Safe to call from several threads: reads take their own connection, and other requests queue on
// mutex_ inside sendOnce().
HttpResponse EmbeddedProject::send(const HttpRequest& request)
{
    if (isRead(request))
        return sendRead(request);
    const QByteArray method = request.method.toUpper();
    // Covers GET and HEAD requests that isRead() did not accept, such as those under /auth/v1/.
    // They run on the main connection and are not repeated when it is busy.
    const bool read = method == "GET" || method == "HEAD";
    QElapsedTimer waited;
    waited.start();
    // The pauses double from 5 ms to a cap of 100: 5, 10, 20, 40, 80, 100, 100. A pause that would
    // overrun the budget is not begun: with 50 ms, about 35 ms are slept, and since 35 + 40
    // exceeds 50 the 503 is returned.
    for (int pause = 5;; pause = std::min(pause * 2, 100)) {
        HttpResponse response = sendOnce(request);
        // 503 is only ever a locked database: the failed attempt was rolled back whole.
        if (response.status != 503 || read || waited.elapsed() + pause > busyTimeoutMs_)
            return response;
        // Called before each pause on the caller's thread, with mutex_ already released.
        if (onWaitingForLock_)
            onWaitingForLock_();
        // Waiting without the project's lock: reads and other writes go on meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

HttpResponse EmbeddedProject::sendOnce(const HttpRequest& request)
{
    // Held for one attempt only, including the wording of its failure, and released on return so
    // that the pause in send() blocks nobody.
    std::lock_guard lock(mutex_);
    try {
        return dispatch(request);
    } catch (...) {
        return failureResponse(request, std::current_exception());
    }
}

HttpResponse EmbeddedProject::failureResponse(const HttpRequest& request, const std::exception_ptr& failure)
{
    // Rethrows the stored exception to sort it by type, so sendOnce() and sendRead() share one
    // list of cases. The general handlers must stay last, or they would take over the busy and
    // full cases.
    try {
        std::rethrow_exception(failure);
    } catch (const SqliteError& error) {
        // Must end as status 503, since that number is the sign send() waits for before trying
        // again.
        if (error.isBusy())
            return busyResponse(request);
        if (error.isFull())
            return diskFullResponse(request);
        return restErrorResponse(RestError(500, "XX000", QString::fromStdString(error.what())));
    } catch (const RestError& error) {
        return restErrorResponse(error);
    } catch (const std::exception& error) {
        // Whatever went wrong, the caller gets an answer, never a stray exception.
        return restErrorResponse(RestError(500, "XX000", QString::fromUtf8(error.what())));
    } catch (...) {
        return restErrorResponse(RestError(500, "XX000", QStringLiteral("unknown failure")));
    }
}

// What changes nothing: table and storage reads, and the one function that only reads.
bool EmbeddedProject::isRead(const HttpRequest& request)
{
    // Decides which connection serves the request. Whatever is accepted here runs on a query_only
    // connection and would fail if it wrote. Other rpc calls, even by GET, stay on the main
    // connection.
    const QByteArray method = request.method.toUpper();
    const QString path = request.url.path(QUrl::FullyDecoded);
    if (method == "GET" || method == "HEAD")
        return (path.startsWith("/rest/v1/") && !path.startsWith("/rest/v1/rpc/"))
               || path.startsWith("/storage/v1/object/");
    return method == "POST" && path == "/rest/v1/rpc/heat_index_day";
}

std::unique_ptr<ReadConnection> EmbeddedProject::leaseReader()
{
    {
        // The lock covers only the list. Opening a new connection happens after the block, so a
        // slow open does not delay other readers.
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            std::unique_ptr<ReadConnection> reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    auto reader = std::make_unique<ReadConnection>();
    reader->db = std::make_unique<SqliteDb>(dataDir_ + "/" + kDatabaseFile, SqliteDb::Access::readOnly);
    // Reads never wait for a lock (in WAL a writer takes none that a reader needs).
    reader->db->setBusyTimeout(0);
    // Sets the same LIKE behaviour as the main connection, so a filter matches the same rows on
    // both. query_only makes SQLite refuse changes to the database.
    reader->db->exec("PRAGMA case_sensitive_like = ON; PRAGMA query_only = ON;");
    // Shares the project's schema and policy by reference, so reads obey the same access rules as
    // writes; only the connection is separate.
    reader->rest = std::make_unique<RestEngine>(*schema_, *policy_, *reader->db);
    reader->storage = std::make_unique<EmbeddedStorage>(*schema_, *reader->db, dataDir_ + "/" + kStorageFolder);
    reader->storage->setPolicy(policy_.get());
    return reader;
}

void EmbeddedProject::giveBack(std::unique_ptr<ReadConnection> reader)
{
    std::lock_guard lock(readersMutex_);
    // Limits what is kept, not what runs: with 12 reads at once, 8 connections return to the list
    // and the other 4 are closed as their pointers go out of scope.
    if (idleReaders_.size() < kIdleReaders)
        idleReaders_.push_back(std::move(reader));
}

// Without the writer's lock: a long write holds up no read.
HttpResponse EmbeddedProject::sendRead(const HttpRequest& request)
{
    try {
        // The connection belongs to this request alone until giveBack(). If anything other than a
        // RestError is thrown, it is closed during unwinding instead of going back to the list in
        // an unknown state.
        std::unique_ptr<ReadConnection> reader = leaseReader();
        HttpResponse response;
        const QString path = request.url.path(QUrl::FullyDecoded);
        if (path.startsWith("/rest/v1/")) {
            // A refused table read is an ordinary answer: handling it here lets the connection
            // still be given back.
            try {
                response = restRequest(request, path.mid(9), *reader->db, *reader->rest);
            } catch (const RestError& error) {
                response = restErrorResponse(error);
            }
        } else {
            // isRead() lets only storage object paths reach this branch, so "/storage/v1/object/a"
            // is passed on as "object/a".
            response = reader->storage->handle(request, path.mid(12), storageCaller(request, *reader->db));
        }
        giveBack(std::move(reader));
        return response;
    } catch (...) {
        return failureResponse(request, std::current_exception());
    }
}

} // namespace veltaro
