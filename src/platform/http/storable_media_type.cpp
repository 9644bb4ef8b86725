/*
 * Decides from a content type whether an object may be stored and whether it is shown in place.
 * Both answers work on the bare lower-case media type that mediaTypeOf() extracts.
 */
#include "platform/http/storable_media_type.h"

#include <QRegularExpression>
#include <QString>

namespace veltaro {

namespace {
QString mediaTypeOf(const QByteArray& contentType)
{
    // "Image/PNG; name=a" becomes "image/png".
    return QString::fromUtf8(contentType).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}
} // namespace

bool isStorableMediaType(const QByteArray& contentType)
{
    // Compiled once and anchored at both ends, so only a whole type matches; the empty first
    // alternative accepts a missing content type.
    static const QRegularExpression storable(QStringLiteral(
        "^(|image/(png|jpeg|jpg|pjpeg|gif|webp|bmp|x-ms-bmp|tiff|heic|heif|avif)|application/pdf|application/octet-stream"
        "|application/(zip|x-zip-compressed|vnd\\.rar|x-rar-compressed|x-7z-compressed)"
        "|application/(msword|vnd\\.ms-excel|vnd\\.ms-powerpoint|vnd\\.ms-excel\\.sheet\\.macroenabled\\.12)"
        "|application/vnd\\.openxmlformats-officedocument\\.(spreadsheetml\\.sheet|wordprocessingml\\.document|presentationml\\.presentation)"
        "|application/(x-hwp|haansofthwp|vnd\\.hancom\\.hwp|vnd\\.hancom\\.hwpx|hwp\\+zip|x-hwpx)"
        "|image/vnd\\.dwg|image/vnd\\.dxf|text/plain|text/csv)$"));
    return storable.match(mediaTypeOf(contentType)).hasMatch();
}

bool isShownInPlace(const QByteArray& contentType)
{
    const QString type = mediaTypeOf(contentType);
    // An image must also be storable: image/svg+xml is not on the list, so it is not shown in
    // place. The image/vnd. drawings are storable yet excluded here.
    return type == QLatin1String("application/pdf")
           || (type.startsWith(QLatin1String("image/")) && !type.startsWith(QLatin1String("image/vnd."))
               && isStorableMediaType(contentType));
}

} // namespace veltaro
