#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace veltaro {
struct EmbeddedOptions;
class EmbeddedProject;
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::test {

class WaveCountingTransport;

// Request predicates for refuseWhen.
bool isStorageRequest(const HttpRequest& r);
// A child replace (rpc/replace_children) inserts and deletes rows of its table in one request:
// it counts as that table's POST and DELETE; a document save as each table's writes it holds;
// a day read whole (rpc/heat_index_day) as a GET of each table it reads.
bool isTableRequest(const HttpRequest& r, const QString& table, const QByteArray& method = {});
// What a predicate reads of a request, so a test needs no HTTP types' header for it.
QByteArray methodOf(const HttpRequest& r);
QString pathOf(const HttpRequest& r);  // "/rest/v1/sites"
QString queryOf(const HttpRequest& r); // "id=eq.…&select=*"
QByteArray bodyOf(const HttpRequest& r);

// A fresh embedded project in a temporary folder, made the process-wide backend for the
// lifetime of the object. Services under test then talk to it exactly as the program does.
// Requests a test refuses get a 500 answer in the dialect's error form, as a failing hosted
// project would give; a test may also answer requests itself and read every request sent.
//
//   test::EmbeddedBackend backend;
//   backend.signInAsNewUser("admin@x", "관리자", "admin");
//   SiteService::save(...);
class EmbeddedBackend {
public:
    static constexpr const char* password = "test-password-1";

    using Refuse = std::function<bool(const HttpRequest&)>;
    // Answers a request instead of the project when it returns a response. It runs on the
    // sending thread, so it may also hold a request back until the test lets it go.
    using Interceptor = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    EmbeddedBackend();
    // `options` with the cheapest password hashing (a held database's wait, say).
    explicit EmbeddedBackend(EmbeddedOptions options);
    ~EmbeddedBackend();

    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // A new client on the same project and session file, as after a restart of the program.
    void reconnect();

    // Creates an account with its profile row; returns the user id.
    QString createUser(const QString& email, const QString& displayName, const QString& role,
                       const QString& siteId = {});
    // Signs in through AuthService, so currentProfile is loaded as in the program.
    void signIn(const QString& email);
    QString signInAsNewUser(const QString& email, const QString& displayName, const QString& role,
                            const QString& siteId = {});

    // Requests for which `refuse` holds answer 500 instead of reaching the project; an empty
    // predicate lets everything through again.
    void refuseWhen(Refuse refuse);
    // The interceptor answers a request itself when it returns a response; empty stops it.
    void intercept(Interceptor interceptor);
    // Every request sent so far, with its token.
    QList<HttpRequest> requests() const;
    // Memory measurements turn the log off: it grows with every request by design.
    void recordRequests(bool on);
    // The requests and waves of an action (reset before it).
    WaveCountingTransport& waves();

    // The keys of every object stored in `bucket`, sorted.
    QStringList objectKeys(const QString& bucket) const;

    EmbeddedProject& project();
    std::shared_ptr<EmbeddedProject> shared();
    QString dataDir() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace veltaro::test
