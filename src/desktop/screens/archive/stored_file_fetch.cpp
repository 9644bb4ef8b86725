/*
 * Fetches a stored file with one blocking GET, so the calling thread waits for the whole body; the
 * PDF variant only supplies its own message.
 */
#include "desktop/screens/archive/stored_file_fetch.h"

#include "platform/http/http_client.h"
#include "platform/http/http_types.h"

#include <QUrl>

#include <stdexcept>

namespace veltaro {

QByteArray fetchStoredFile(const QString& url, const char* badAddress)
{
    const QUrl target(url);
    // An empty or relative address has no scheme and is refused here, before a request is made.
    if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
        throw std::runtime_error(badAddress);
    const HttpResponse response = HttpClient::get(target);
    if (response.status != 200)
        throw std::runtime_error(QStringLiteral("HTTP %1").arg(response.status).toStdString());
    return response.body;
}

QByteArray fetchStoredPdfFile(const QString& url)
{
    return fetchStoredFile(url, "저장된 PDF의 주소가 올바르지 않습니다");
}

} // namespace veltaro
