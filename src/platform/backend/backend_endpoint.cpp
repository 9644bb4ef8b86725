/*
 * Builds and sends the requests of one project: url() joins encoded pieces, request() adds the key
 * headers, authorize() can then put in another bearer token, and send() passes the result to the
 * transport.
 */
#include "platform/backend/backend_endpoint.h"

#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"

#include <stdexcept>

namespace veltaro {

BackendEndpoint::BackendEndpoint(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpTransport> transport)
    : baseUrl_(std::move(baseUrl)), anonKey_(std::move(anonKey)), transport_(std::move(transport))
{
    // Tests the member, since the parameter has already been moved from.
    if (!transport_)
        throw std::invalid_argument("BackendEndpoint needs a transport");
}

QUrl BackendEndpoint::url(const QString& encodedPath, const QByteArray& encodedQuery) const
{
    QUrl result = baseUrl_.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = result.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // TolerantMode keeps existing percent escapes; the default decoded mode would turn %2F into
    // %252F. A base path of /api joined with rest/v1/sites gives /api/rest/v1/sites.
    result.setPath(path + encodedPath, QUrl::TolerantMode);
    if (!encodedQuery.isEmpty())
        result.setQuery(QString::fromLatin1(encodedQuery), QUrl::TolerantMode);
    return result;
}

HttpRequest BackendEndpoint::request(const QByteArray& method, const QUrl& url) const
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.setHeader("apikey", anonKey_.toUtf8());
    authorize(request, anonKey_);
    return request;
}

void BackendEndpoint::authorize(HttpRequest& request, const QString& bearerToken)
{
    request.setHeader("Authorization", "Bearer " + bearerToken.toUtf8());
}

HttpResponse BackendEndpoint::send(const HttpRequest& request) const { return transport_->send(request); }

// A slash is escaped too, so a/b becomes a%2Fb and stays one segment.
QString BackendEndpoint::encodeSegment(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace veltaro
