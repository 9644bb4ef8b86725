/*
 * Routes each request by its URL's origin: a transport registered for that origin wins, and the
 * rest share one network transport. send(), get() and the dispatching transport all end in
 * route(), so a changed registration takes effect from the next request. One mutex guards both the
 * map and the network pointer, and it is released before the chosen transport sends.
 */
#include "platform/http/http_client.h"

#include "platform/http/curl_transport.h"
#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"

#include <QHash>

#include <mutex>
#include <stdexcept>

namespace veltaro {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<HttpTransport>> local;
    std::shared_ptr<HttpTransport> network;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::shared_ptr<HttpTransport> route(const QUrl& url)
{
    Registry& r = registry();
    const QString key = HttpClient::originKey(url);
    std::lock_guard lock(r.mutex);
    if (!key.isEmpty()) {
        if (auto local = r.local.value(key))
            return local;
    }
    // Built on first need, and again after setNetworkTransport(nullptr); the held lock keeps two
    // threads from each building one.
    if (!r.network)
        r.network = std::make_shared<CurlTransport>();
    return r.network;
}

class DispatchingTransport final : public HttpTransport {
public:
    HttpResponse send(const HttpRequest& request) override { return HttpClient::send(request); }
};

} // namespace

QString HttpClient::originKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    int defaultPort = 0;
    if (scheme == QLatin1String("http"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https"))
        defaultPort = 443;
    else
        return {};
    // An https URL for Host without a port ends in host:443, the same key as one that names port
    // 443.
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

// The temporary shared_ptr from route() keeps the transport alive through the call, even if it is
// unregistered meanwhile.
HttpResponse HttpClient::send(const HttpRequest& request) { return route(request.url)->send(request); }

HttpResponse HttpClient::get(const QUrl& url, qint64 maxBytes)
{
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.redirects = RedirectPolicy::SameSchemeOrUpgrade;
    request.maxResponseBytes = maxBytes;
    return send(request);
}

void HttpClient::registerLocalOrigin(const QUrl& origin, std::shared_ptr<HttpTransport> transport)
{
    const QString key = originKey(origin);
    if (key.isEmpty())
        throw std::invalid_argument("a local origin must be http or https");
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.local.insert(key, std::move(transport));
}

void HttpClient::unregisterLocalOrigin(const QUrl& origin)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Another scheme gives an empty key, which registerLocalOrigin() never stores, so nothing is
    // removed.
    r.local.remove(originKey(origin));
}

void HttpClient::setNetworkTransport(std::shared_ptr<HttpTransport> transport)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.network = std::move(transport);
}

std::shared_ptr<HttpTransport> HttpClient::transport()
{
    static const auto dispatching = std::make_shared<DispatchingTransport>();
    return dispatching;
}

} // namespace veltaro
