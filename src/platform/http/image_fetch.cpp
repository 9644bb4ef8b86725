#include "platform/http/image_fetch.h"

#include "platform/http/http_client.h"
#include "platform/image/scaled_image.h"

#include <QUrl>

namespace veltaro {

std::optional<QByteArray> fetchImage(const QString& url, qint64 maxBytes)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl target(trimmed, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    try {
        const HttpResponse response = HttpClient::get(target, maxBytes);
        if (response.status != 200 || response.body.size() > maxBytes)
            return std::nullopt;
        // The header is enough to know it is an image; decoding is left to whoever shows it.
        if (!encodedImageSize(response.body).isValid())
            return std::nullopt;
        return response.body;
    } catch (...) {
        return std::nullopt;  // an unreachable image is simply absent
    }
}

} // namespace veltaro
