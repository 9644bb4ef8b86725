/*
 * Fetches a picture over http or https and turns each outcome, exceptions included, into a
 * returned value. fetchImageExplained() checks the address, then the status, the size and the
 * image header, and stops at the first that fails with its reason; fetchImage() runs the same path
 * and drops the reason.
 */
#include "platform/http/image_fetch.h"

#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/image/scaled_image.h"

#include <QUrl>

namespace veltaro {

std::optional<QByteArray> fetchImage(const QString& url, qint64 maxBytes)
{
    return fetchImageExplained(url, maxBytes).bytes;
}

FetchedImage fetchImageExplained(const QString& url, qint64 maxBytes)
{
    const auto failed = [](const QString& why) { return FetchedImage{std::nullopt, why}; };
    const QString trimmed = url.trimmed();
    // Strict parsing makes a malformed address invalid instead of letting Qt repair it, so it is
    // refused before a request is made.
    const QUrl target(trimmed, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (trimmed.isEmpty() || !target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return failed(QStringLiteral("이미지 주소가 올바르지 않습니다"));
    try {
        const HttpResponse response = HttpClient::get(target, maxBytes);
        if (response.status != 200)
            return failed(QStringLiteral("HTTP %1").arg(response.status));
        if (response.body.size() > maxBytes)
            return failed(QStringLiteral("이미지가 너무 큽니다"));
        // The header is enough to know it is an image; decoding is left to whoever shows it.
        if (!encodedImageSize(response.body).isValid())
            return failed(QStringLiteral("이미지가 아닙니다"));
        return {response.body, {}};
    } catch (const std::exception& error) {
        return failed(QString::fromUtf8(error.what())); // an unreachable image is simply absent
    } catch (...) {
        return failed(QStringLiteral("이미지를 받지 못했습니다"));
    }
}

} // namespace veltaro
