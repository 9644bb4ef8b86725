#pragma once

#include "platform/embedded/password_cost.h"
#include "platform/embedded/write_bounds.h"
#include "platform/http/http_transport.h"

#include <QJsonObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veltaro::embedded {
class AccessPolicy;
struct AccessContext;
struct Caller;
class EmbeddedAuth;
class EmbeddedStorage;
struct ReadConnection;
class RestEngine;
class Schema;
class SqliteDb;
} // namespace veltaro::embedded

namespace veltaro {

// The embedded project cannot be opened or asked to do something it refuses; Korean text.
class EmbeddedProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EmbeddedOptions {
    embedded::PasswordCost passwordCost = embedded::PasswordCost::Interactive;
    QString migrationsDir; // empty: the migrations compiled into the program
    // How long a write waits for another process's lock (the project keeps serving other
    // requests meanwhile); reads never wait. Either answers 503 with Retry-After after that,
    // which the person reads as "다른 작업이 데이터베이스를 쓰고 있습니다" within about 2 s.
    int busyTimeoutMs = 1500;
    // Called each time a write starts waiting for such a lock (tests).
    std::function<void()> onWaitingForLock;
    // Pages the database may grow to, 0 for no bound (tests: a disk with no room left).
    int maxDatabasePages = 0;
    // The most one request may write (tests lower them).
    embedded::WriteBounds writeBounds;
    // Called inside each REST write's transaction just before it commits (tests hold a write
    // open to show what answers meanwhile).
    std::function<void()> beforeCommit;
};

// The hosted project's four interfaces (REST, auth, storage, functions) answered
// in-process from a SQLite database (WAL) and a storage folder in a data folder.
// Tables, buckets and their access rules come from supabase/migrations. Every request
// needs a valid token except sign-in, token refresh and reads from public buckets; the
// anon key reaches no table, and a deactivated account reaches nothing but its own profile.
// Safe to call from several threads: writes are served one at a time, on one connection;
// reads (REST and storage GET, heat_index_day) each on a read-only connection of their own,
// beside a write, seeing what was committed when they began.
class EmbeddedProject final : public HttpTransport {
public:
    static constexpr const char* kOrigin = "http://embedded.veltaro.invalid";
    static constexpr const char* kDatabaseFile = "veltaro.sqlite3";
    static constexpr const char* kSecretFile = "jwt-secret";
    static constexpr const char* kStorageFolder = "storage";

    static std::unique_ptr<EmbeddedProject> open(const QString& dataDir, const EmbeddedOptions& options = {});
    ~EmbeddedProject() override;

    HttpResponse send(const HttpRequest& request) override;

    QString dataDir() const { return dataDir_; }
    // A token of role anon signed with this installation's secret.
    QByteArray anonKey() const;
    const embedded::Schema& schema() const { return *schema_; }
    const embedded::AccessPolicy& accessPolicy() const { return *policy_; }

    // First run: the sign-in page offers to create the first administrator while this is false.
    bool hasAccounts();
    // Only while there is no account at all; throws EmbeddedProjectError otherwise.
    QString createFirstAdministrator(const QString& email, const QString& displayName, const QString& password);
    // An account with its profiles row; role admin, site_manager or worker.
    QString createAccount(const QString& email, const QString& displayName, const QString& role, const QString& siteId,
                          const QString& password);
    // A session of the folder's first active administrator, as the password grant answers
    // it, for local tools (veltaro-admin) that act without a password. Throws
    // EmbeddedProjectError when the folder has no active administrator.
    QJsonObject openAdministratorSession();

    // Makes this process answer a service-role key, as the hosted service's secret key: it
    // reaches the auth admin endpoints (admin/users: create, set a password, delete) and
    // every table as the administrator does, for server functions run beside `serve`.
    // Until this is called no key has that role; the key lives only in this process and
    // is the same for every call. Never called by the desktop.
    QByteArray enableServiceRole();

private:
    EmbeddedProject();
    void loadSchemaAndMigrate(const QString& migrationsDir, const QByteArray& secret);
    QByteArray loadOrCreateSecret();
    HttpResponse dispatch(const HttpRequest& request);
    HttpResponse sendOnce(const HttpRequest& request);
    HttpResponse sendRead(const HttpRequest& request);
    static bool isRead(const HttpRequest& request);
    // Failures of the database or of a check, answered in the form of `request`'s interface.
    static HttpResponse failureResponse(const HttpRequest& request, const std::exception_ptr& failure);
    std::unique_ptr<embedded::ReadConnection> leaseReader();
    void giveBack(std::unique_ptr<embedded::ReadConnection> reader);
    static HttpResponse busyResponse(const HttpRequest& request);

public:
    // A full disk answered in the form of the interface `request` went to.
    static HttpResponse diskFullResponse(const HttpRequest& request);

private:
    HttpResponse restRequest(const HttpRequest& request, const QString& table, embedded::SqliteDb& db,
                             embedded::RestEngine& rest);
    HttpResponse functionRequest(const HttpRequest& request, const QString& name);
    QString createAccountLocked(const QJsonObject& profile, const QString& password);
    QString createAccountChecked(const QString& email, const QString& displayName, const QString& role,
                                 const QString& siteId, const QString& password, bool onlyFirst);
    embedded::AccessContext accessContext(const embedded::Caller& caller, embedded::SqliteDb& db);
    std::optional<embedded::AccessContext> storageCaller(const HttpRequest& request, embedded::SqliteDb& db);
    bool managesAccount(const embedded::AccessContext& who, const QString& userId);
    bool isServiceRole(const QByteArray& token) const;
    HttpResponse authAdminRequest(const HttpRequest& request, const QString& path);

    QString dataDir_;
    int busyTimeoutMs_ = 1500;
    std::function<void()> onWaitingForLock_;
    std::unique_ptr<embedded::Schema> schema_;
    std::unique_ptr<embedded::AccessPolicy> policy_;
    std::unique_ptr<embedded::SqliteDb> db_;
    std::unique_ptr<embedded::EmbeddedAuth> auth_;
    std::unique_ptr<embedded::EmbeddedStorage> storage_;
    std::unique_ptr<embedded::RestEngine> rest_;
    QByteArray serviceRoleKey_;   // empty: no token is the service role
    mutable std::mutex keyMutex_; // the service-role key, which readers compare too
    std::mutex mutex_;            // the writer's connection
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<embedded::ReadConnection>> idleReaders_;
};

} // namespace veltaro
