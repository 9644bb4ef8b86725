#include "platform/http/curl_transport.h"

#include <curl/curl.h>

#include <QString>

#include <memory>
#include <mutex>

namespace veltaro {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    HttpResponse response;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->response.body.size() + static_cast<qint64>(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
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
        // A new status line: the headers of a redirect hop are dropped.
        transfer->response.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

HeaderList buildHeaders(const HttpRequest& request)
{
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.constData());
    }
    // No "Expect: 100-continue" round trip for uploads.
    list = curl_slist_append(list, "Expect:");
    return HeaderList(list, &curl_slist_free_all);
}

void setMethodAndBody(CURL* curl, const HttpRequest& request)
{
    const QByteArray method = request.method.toUpper();
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "GET")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method != "GET" && (!request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    }
}

// Schemes, TLS, redirects, time and size: what every transfer must keep to.
void applyLimits(CURL* h, const CurlTransport::Options& options)
{
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef Q_OS_WIN
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));  // the system's trust store
#endif
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
}

QString describe(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

[[noreturn]] void throwFailure(CURLcode code, const Transfer& transfer, const QUrl& url, const char* detail)
{
    const QString where = describe(url);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw NetworkError(QStringLiteral("응답이 너무 큽니다: %1").arg(where).toStdString());
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw NetworkError(QStringLiteral("서버 응답 시간이 초과되었습니다: %1").arg(where).toStdString());
    if (code == CURLE_TOO_MANY_REDIRECTS)
        throw NetworkError(QStringLiteral("주소가 너무 여러 번 옮겨졌습니다: %1").arg(where).toStdString());
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        throw NetworkError(QStringLiteral("허용되지 않는 주소로 옮겨졌습니다: %1").arg(where).toStdString());
    const QString reason = detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    throw NetworkError(QStringLiteral("서버에 연결할 수 없습니다: %1 (%2)").arg(where, reason).toStdString());
}

} // namespace

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : options_(options)
{
    initCurlOnce();
}

bool CurlTransport::isSupportedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

HttpResponse CurlTransport::send(const HttpRequest& request)
{
    if (!isSupportedUrl(request.url)) {
        throw NetworkError(QStringLiteral("지원하지 않는 주소입니다 (http, https만 허용): %1")
                               .arg(request.url.scheme().isEmpty() ? request.url.toString() : request.url.scheme() + ":")
                               .toStdString());
    }
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw NetworkError("네트워크를 초기화할 수 없습니다");

    Transfer transfer;
    transfer.maxBytes = options_.maxResponseBytes;
    const QByteArray url = request.url.toEncoded();
    const HeaderList headers = buildHeaders(request);
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    applyLimits(h, options_);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    setMethodAndBody(h, request);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        throwFailure(code, transfer, request.url, errorBuffer);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    return transfer.response;
}

} // namespace veltaro
