#include "platform/http/curl_transport.h"

#include "platform/http/http_types.h"
#include "platform/http/network_error.h"
#include "platform/lazy_library.h"

#include <curl/curl.h>

#include <QDebug>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace veltaro {

namespace {

// libcurl and its TLS stack are some thirty shared libraries that a start on the embedded
// project never needs: they are opened on the first network request, not at start-up.
struct CurlApi {
    CURLcode (*globalInit)(long flags);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    void (*easyReset)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
    CURLSH* (*shareInit)();
    CURLSHcode (*shareSetopt)(CURLSH*, CURLSHoption, ...);
};

CurlApi loadCurl()
{
#ifdef Q_OS_WIN
    LazyLibrary library(QStringLiteral("libcurl"), 4);
#else
    LazyLibrary library(QStringLiteral("curl"), 4);
#endif
    CurlApi api{};
    library.resolve("curl_global_init", api.globalInit)
        .resolve("curl_easy_init", api.easyInit)
        .resolve("curl_easy_cleanup", api.easyCleanup)
        .resolve("curl_easy_reset", api.easyReset)
        .resolve("curl_easy_setopt", api.easySetopt)
        .resolve("curl_easy_perform", api.easyPerform)
        .resolve("curl_easy_getinfo", api.easyGetinfo)
        .resolve("curl_easy_strerror", api.easyStrerror)
        .resolve("curl_slist_append", api.slistAppend)
        .resolve("curl_slist_free_all", api.slistFreeAll)
        .resolve("curl_share_init", api.shareInit)
        .resolve("curl_share_setopt", api.shareSetopt);
    if (!library.ok()) {
        qWarning().noquote() << "libcurl:" << library.errorString();
        throw NetworkError(library.isLoaded() ? "네트워크 라이브러리(libcurl)가 올바르지 않습니다"
                                              : "네트워크 라이브러리(libcurl)를 불러올 수 없습니다");
    }
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw NetworkError("네트워크를 초기화할 수 없습니다");
    return api;
}

// Loaded once, on first use, from any thread; a failed load is tried again next time.
const CurlApi& curl()
{
    static const CurlApi api = loadCurl();
    return api;
}

// Name look-ups and TLS sessions are shared by every handle (each kind behind its own lock),
// so a new connection to the project skips the full handshake. Connections themselves are
// not shared across threads (libcurl does not support that); they stay with their handle.
class SharedCaches {
public:
    SharedCaches()
    {
        share_ = curl().shareInit();
        if (!share_)
            return;
        curl().shareSetopt(share_, CURLSHOPT_LOCKFUNC, &SharedCaches::lock);
        curl().shareSetopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedCaches::unlock);
        curl().shareSetopt(share_, CURLSHOPT_USERDATA, this);
        curl().shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl().shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    CURLSH* handle() const { return share_; }

private:
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<SharedCaches*>(user)->locks_.at(static_cast<size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<SharedCaches*>(user)->locks_.at(static_cast<size_t>(data)).unlock();
    }
};

// Idle handles, each keeping its open connections. A request takes the handle used last
// (whose connection is the likeliest to be alive) and gives it back after the transfer,
// so requests one after another travel on one kept-alive connection, and as many run at
// once as there are handles out. Never destroyed: handles may be in use at exit.
class HandlePool {
public:
    static HandlePool& instance()
    {
        static auto* pool = new HandlePool;
        return *pool;
    }

    // A handle, and the generation of the connections it may hold.
    CURL* take(quint64* generation)
    {
        {
            std::lock_guard guard(mutex_);
            *generation = generation_;
            if (!idle_.empty()) {
                CURL* h = idle_.back();
                idle_.pop_back();
                curl().easyReset(h); // options go, connections and caches stay
                return h;
            }
        }
        return curl().easyInit();
    }

    void give(CURL* h, quint64 generation)
    {
        {
            std::lock_guard guard(mutex_);
            if (generation == generation_ && idle_.size() < kMaxIdle) {
                idle_.push_back(h);
                return;
            }
        }
        curl().easyCleanup(h);
    }

    // After a transport failure, a connection opened before it may be dead without showing
    // it (a cut the far end has forgotten): idle handles close theirs now, handles out close
    // theirs when given back.
    void dropConnections()
    {
        std::vector<CURL*> closing;
        {
            std::lock_guard guard(mutex_);
            ++generation_;
            closing.swap(idle_);
        }
        for (CURL* h : closing)
            curl().easyCleanup(h);
    }

    bool isCurrent(quint64 generation)
    {
        std::lock_guard guard(mutex_);
        return generation == generation_;
    }

    CURLSH* share() const { return caches_.handle(); }

private:
    static constexpr size_t kMaxIdle = 8;
    SharedCaches caches_;
    std::mutex mutex_;
    std::vector<CURL*> idle_;
    quint64 generation_ = 0;
};

struct PooledHandle {
    quint64 generation = 0;
    CURL* h = HandlePool::instance().take(&generation);
    ~PooledHandle()
    {
        if (h)
            HandlePool::instance().give(h, generation);
    }
};

std::atomic<qint64> connectionsOpenedSoFar{0};
std::atomic<qint64> sentAgainSoFar{0};

// A body read once, by a reader that cannot go back to its start.
struct OneTimeBody {
    const QByteArray* bytes = nullptr;
    qsizetype sent = 0;
};

struct Transfer {
    HttpResponse response;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const OneTimeBody* oneTime = nullptr; // a POST's or PATCH's body
    int starts = 0;                       // requests begun on a connection, libcurl's own resends too
    bool resendRefused = false;
};

// Counts what arrives after decompression, so neither a missing length nor a small
// compressed body can fill memory past the caller's cap.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->response.body.size() + static_cast<qint64>(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    transfer->response.body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        transfer->response.headers.clear(); // an interim answer (100 Continue) is dropped
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

bool isTokenChar(char c)
{
    static const QByteArray extra = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || extra.contains(c);
}

// A header whose name or value could end the line would smuggle headers of its own.
// The value is never quoted back: it may be a credential.
void checkHeaders(const HttpHeaders& headers)
{
    for (const auto& [name, value] : headers) {
        bool ok = !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenChar);
        for (const char c : value) {
            const auto u = static_cast<unsigned char>(c);
            ok = ok && (u >= 0x20 || u == '\t') && u != 0x7f;
        }
        if (!ok)
            throw NetworkError(QStringLiteral("요청 헤더에 쓸 수 없는 문자가 있습니다: %1")
                                   .arg(QString::fromLatin1(name.left(64)))
                                   .toStdString());
    }
}

HeaderList buildHeaders(const HttpHeaders& headers)
{
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
        list = curl().slistAppend(list, line.constData());
    }
    // No "Expect: 100-continue" round trip for uploads.
    list = curl().slistAppend(list, "Expect:");
    return HeaderList(list, curl().slistFreeAll);
}

size_t onUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* body = static_cast<OneTimeBody*>(user);
    const auto n = std::min(static_cast<qsizetype>(size * count), body->bytes->size() - body->sent);
    std::memcpy(buffer, body->bytes->constData() + body->sent, static_cast<size_t>(n));
    body->sent += n;
    return static_cast<size_t>(n);
}

// When a kept-alive connection dies with no answer yet, libcurl sends the request again on a
// new one. The server may have applied it already: a POST then stores its rows twice. Such a
// body goes through a reader libcurl cannot rewind, so the transfer fails instead
// (CURLE_SEND_FAIL_REWIND) and send() decides whether the request may go again.
bool mayBeSentTwice(const QByteArray& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS";
}

void setMethodAndBody(CURL* h, const QByteArray& method, const QByteArray& body, OneTimeBody* oneTime)
{
    if (method == "HEAD") {
        curl().easySetopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "GET")
        curl().easySetopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method == "GET" || (body.isEmpty() && method != "POST" && method != "PUT" && method != "PATCH"))
        return;
    curl().easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (mayBeSentTwice(method)) {
        curl().easySetopt(h, CURLOPT_POSTFIELDS, body.constData());
        return;
    }
    oneTime->bytes = &body;
    oneTime->sent = 0;
    curl().easySetopt(h, CURLOPT_POST, 1L);
    curl().easySetopt(h, CURLOPT_READFUNCTION, &onUpload);
    curl().easySetopt(h, CURLOPT_READDATA, oneTime);
}

// Called as each request begins on a connection, libcurl's own resends included. Some libcurl
// versions resend a body without rewinding it, or after dropping bytes read but not sent:
// once any of a one-time body was read, a resend is refused here and send() decides.
int onStart(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->starts++ > 0 && transfer->oneTime && transfer->oneTime->sent > 0) {
        transfer->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Schemes, TLS, time, speed and size: what every transfer keeps to. Redirects are
// followed by send(), one hop at a time, so that each hop can be judged.
void applyLimits(CURL* h, const CurlTransport::Options& options, qint64 maxBytes)
{
    curl().easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef Q_OS_WIN
    curl().easySetopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA)); // the system's trust store
#endif
    curl().easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl().easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl().easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
    curl().easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytesPerSecond));
    curl().easySetopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedSeconds));
    curl().easySetopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl().easySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
}

QString describe(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

NetworkFailure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return NetworkFailure::timedOut;
    case CURLE_FILESIZE_EXCEEDED: return NetworkFailure::tooLarge;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND: return NetworkFailure::unreachable; // a write not sent again
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return NetworkFailure::insecure;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return NetworkFailure::badAddress;
    default: return NetworkFailure::other;
    }
}

// The person reads the sentence; the address and libcurl's words go to the log.
[[noreturn]] void throwFailure(NetworkFailure failure, const QString& detail)
{
    qWarning().noquote() << QStringLiteral("네트워크 요청 실패:") << detail;
    throw NetworkError(failure);
}

NetworkFailure failureOf(CURLcode code, const Transfer& transfer)
{
    if (transfer.tooLarge)
        return NetworkFailure::tooLarge;
    if (transfer.resendRefused)
        return NetworkFailure::unreachable;
    return failureOf(code);
}

QString reasonOf(CURLcode code, const char* detail)
{
    return detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl().easyStrerror(code));
}

[[noreturn]] void throwFailure(CURLcode code, const Transfer& transfer, const QUrl& url, const char* detail)
{
    throwFailure(failureOf(code, transfer), QStringLiteral("%1 (%2)").arg(describe(url), reasonOf(code, detail)));
}

// The connection gave out: refused, dropped, or closed before a whole answer. Not a timeout
// (a second wait as long), a TLS refusal or a cap, which a second try meets again.
bool connectionGaveOut(CURLcode code, const Transfer& transfer)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND: return true;
    case CURLE_ABORTED_BY_CALLBACK: return transfer.resendRefused;
    default: return false;
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme().toLower() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

// One try of a request on a pooled handle.
struct Attempt {
    CURLcode code = CURLE_OK;
    Transfer transfer;
    OneTimeBody oneTime;
    bool startsKnown = false; // libcurl 7.80 and later tell when a request begins
    std::array<char, CURL_ERROR_SIZE> error{};
    QUrl location;

    // Nothing of the request reached the server whole: no request began on any connection
    // (the connect failed), or its body was never read, so the server waits for it still.
    bool neverReached() const
    {
        return (startsKnown && transfer.starts == 0)
               || (oneTime.bytes && !oneTime.bytes->isEmpty() && oneTime.sent == 0);
    }

    HttpResponse answer(QUrl* redirect)
    {
        *redirect = location;
        return std::move(transfer.response);
    }
};

// `freshConnection`: on a new connection whatever the handle keeps.
void attempt(const QUrl& address, const QByteArray& method, const HttpHeaders& headerList, const QByteArray& body,
             const CurlTransport::Options& options, bool freshConnection, Attempt& into)
{
    PooledHandle handle;
    if (!handle.h)
        throw NetworkError("네트워크를 초기화할 수 없습니다");

    Transfer& transfer = into.transfer;
    const QByteArray url = address.toEncoded();
    const HeaderList headers = buildHeaders(headerList);

    CURL* h = handle.h;
    curl().easySetopt(h, CURLOPT_URL, url.constData());
    if (CURLSH* share = HandlePool::instance().share())
        curl().easySetopt(h, CURLOPT_SHARE, share);
    applyLimits(h, options, transfer.maxBytes);
    curl().easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl().easySetopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl().easySetopt(h, CURLOPT_WRITEDATA, &transfer);
    curl().easySetopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl().easySetopt(h, CURLOPT_HEADERDATA, &transfer);
    curl().easySetopt(h, CURLOPT_ERRORBUFFER, into.error.data());
    setMethodAndBody(h, method, body, &into.oneTime);
    if (into.oneTime.bytes)
        transfer.oneTime = &into.oneTime;
    into.startsKnown = curl().easySetopt(h, CURLOPT_PREREQFUNCTION, &onStart) == CURLE_OK;
    curl().easySetopt(h, CURLOPT_PREREQDATA, &transfer);
    // A handle taken just before another request's failure holds connections from before it.
    if (freshConnection || !HandlePool::instance().isCurrent(handle.generation))
        curl().easySetopt(h, CURLOPT_FRESH_CONNECT, 1L);

    into.code = curl().easyPerform(h);
    long opened = 0;
    if (curl().easyGetinfo(h, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK)
        connectionsOpenedSoFar += opened;
    // The handle keeps no pointer into this frame once it is back in the pool.
    curl().easySetopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl().easySetopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl().easySetopt(h, CURLOPT_READDATA, static_cast<void*>(nullptr));
    curl().easySetopt(h, CURLOPT_PREREQDATA, static_cast<void*>(nullptr));
    if (into.code != CURLE_OK) {
        const NetworkFailure failure = failureOf(into.code, transfer);
        if (failure != NetworkFailure::tooLarge && failure != NetworkFailure::badAddress)
            HandlePool::instance().dropConnections();
        return;
    }

    long status = 0;
    curl().easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    char* redirect = nullptr;
    if (curl().easyGetinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
        into.location = QUrl::fromEncoded(QByteArray(redirect), QUrl::StrictMode);
}

} // namespace

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

qint64 CurlTransport::connectionsOpened() { return connectionsOpenedSoFar.load(); }

qint64 CurlTransport::requestsSentAgain() { return sentAgainSoFar.load(); }

CurlTransport::CurlTransport(Options options) : options_(options) {}

bool CurlTransport::isSupportedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool CurlTransport::mayRedirect(const QUrl& from, const QUrl& to)
{
    const QString before = from.scheme().toLower();
    const QString after = to.scheme().toLower();
    return isSupportedUrl(to)
           && (before == after || (before == QLatin1String("http") && after == QLatin1String("https")));
}

struct CurlTransport::Hop {
    QUrl url;
    QByteArray method;
    HttpHeaders headers;
    QByteArray body;
};

HttpResponse CurlTransport::send(const HttpRequest& request)
{
    if (!isSupportedUrl(request.url)) {
        throwFailure(NetworkFailure::badAddress,
                     QStringLiteral("http, https 밖의 주소: %1")
                         .arg(request.url.scheme().isEmpty() ? request.url.toString() : request.url.scheme() + ":"));
    }
    checkHeaders(request.headers);
    Hop hop{request.url, request.method.toUpper(), request.headers, request.body};
    for (int redirects = 0;; ++redirects) {
        QUrl next;
        HttpResponse response = sendHop(hop, request, &next);
        if (request.redirects == RedirectPolicy::None || !isRedirect(response.status) || next.isEmpty())
            return response;
        if (redirects >= options_.maxRedirects)
            throwFailure(NetworkFailure::badAddress, QStringLiteral("옮겨진 횟수 초과: %1").arg(describe(request.url)));
        if (!mayRedirect(hop.url, next))
            throwFailure(NetworkFailure::badAddress,
                         QStringLiteral("허용되지 않는 곳으로 옮겨짐: %1").arg(describe(request.url)));
        if (!sameOrigin(hop.url, next)) {
            // Whatever identified the caller to one host stays there.
            hop.headers.clear();
            next.setUserInfo({});
        }
        if (response.status == 303 || ((response.status == 301 || response.status == 302) && hop.method == "POST")) {
            hop.method = hop.method == "HEAD" ? "HEAD" : "GET";
            hop.body.clear();
        }
        hop.url = next;
    }
}

HttpResponse CurlTransport::sendHop(const Hop& hop, const HttpRequest& request, QUrl* location)
{
    const qint64 maxBytes = request.maxResponseBytes > 0 ? std::min(request.maxResponseBytes, options_.maxResponseBytes)
                                                         : options_.maxResponseBytes;
    Attempt first;
    first.transfer.maxBytes = maxBytes;
    attempt(hop.url, hop.method, hop.headers, hop.body, options_, false, first);
    if (first.code == CURLE_OK)
        return first.answer(location);
    // A write goes again only where it cannot be applied twice; the person decides the rest.
    if (!connectionGaveOut(first.code, first.transfer)
        || (!first.neverReached() && request.repeat != RepeatPolicy::Idempotent))
        throwFailure(first.code, first.transfer, hop.url, first.error.data());
    qWarning().noquote() << QStringLiteral("네트워크 요청을 새 연결로 다시 보냄:")
                         << QStringLiteral("%1 (%2)").arg(describe(hop.url), reasonOf(first.code, first.error.data()));
    ++sentAgainSoFar;
    Attempt again;
    again.transfer.maxBytes = maxBytes;
    attempt(hop.url, hop.method, hop.headers, hop.body, options_, true, again);
    if (again.code != CURLE_OK)
        throwFailure(again.code, again.transfer, hop.url, again.error.data());
    return again.answer(location);
}

} // namespace veltaro
