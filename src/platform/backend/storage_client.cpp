/*
 * Stores, fetches and deletes the objects of a storage bucket over HTTP, and makes and recognises
 * their public URLs. A key first goes through keySegments(), which cleans or refuses it, and is
 * then encoded segment by segment into the URL path; remove() puts the cleaned keys in a JSON body
 * instead. upload(), download() and remove() send through the context's sendAuthorized() and throw
 * StorageError when the answer is not ok, while getPublicUrl() and isPublicObjectUrl() only work
 * on text and send nothing.
 */
#include "platform/backend/storage_client.h"

#include "platform/backend/backend_context.h"
#include "platform/backend/backend_errors.h"
#include "platform/http/http_types.h"
#include "platform/http/storable_media_type.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>

namespace veltaro {

namespace {

// Empty segments are dropped as the hosted service does ("/a//b/" is "a/b"). A key
// that could climb out of its bucket once the URL is normalised is refused here,
// before any request.
QStringList keySegments(const QString& key)
{
    const QStringList segments = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto refuse = [&key] {
        throw StorageError(QStringLiteral("사용할 수 없는 파일 경로입니다: %1").arg(key), 0,
                           QStringLiteral("InvalidKey"));
    };
    // A key such as "/" leaves no segments and would name the bucket itself. A backslash is
    // refused because URL handling may read it as a slash. The dots below are tested against whole
    // segments, so a..b passes.
    if (segments.isEmpty() || key.contains(QLatin1Char('\\')) || key.contains(QChar(0)))
        refuse();
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            refuse();
    }
    return segments;
}

QByteArray mediaTypeOfKey(const QString& key)
{
    // Matches by name alone, since the key is not a file on this machine: photo.png gives
    // image/png, an unknown ending the default type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(key, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toUtf8();
}

QString encodedPath(const QStringList& segments)
{
    QStringList encoded;
    for (const QString& segment : segments)
        encoded.append(BackendEndpoint::encodeSegment(segment));
    return encoded.join(QLatin1Char('/'));
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<BackendContext> context, QString bucket)
    : context_(std::move(context)), bucket_(std::move(bucket))
{
}

QString StorageBucket::objectPath(const QString& key) const
{
    // The bucket name goes through the same check as the key; bucket photos and key /a//b.png give
    // photos/a/b.png.
    return encodedPath(keySegments(bucket_) + keySegments(key));
}

QString StorageBucket::upload(const QString& key, const QByteArray& bytes, const QString& contentType,
                              const QString& cacheControl, bool upsert) const
{
    const BackendEndpoint& endpoint = context_->endpoint();
    HttpRequest request =
        endpoint.request("POST", endpoint.url(QStringLiteral("storage/v1/object/") + objectPath(key)));
    // cacheControl is the bare number of seconds, as max-age= is put before it.
    request.setHeader("cache-control", "max-age=" + cacheControl.toUtf8());
    // A kind public buckets do not take (a file page's ".c", ".mp4") goes as untyped bytes,
    // which is stored and served as an attachment.
    const QByteArray type = contentType.isEmpty() ? mediaTypeOfKey(key) : contentType.toUtf8();
    // The check applies to a type given by the caller as well as to one found from the key.
    request.setHeader("content-type", isStorableMediaType(type) ? type : QByteArray("application/octet-stream"));
    request.setHeader("x-upsert", upsert ? "true" : "false");
    request.body = bytes;
    // The same bytes over the same key again change nothing; a second create would be refused.
    request.repeat = upsert ? RepeatPolicy::Idempotent : RepeatPolicy::UnsentOnly;
    const HttpResponse response = context_->sendAuthorized(request);
    if (!response.ok())
        throw StorageError::fromResponse(response);
    // Returns the cleaned key, which may differ from the one passed in: a//b.png comes back as
    // a/b.png.
    return keySegments(key).join(QLatin1Char('/'));
}

QByteArray StorageBucket::download(const QString& key) const
{
    const BackendEndpoint& endpoint = context_->endpoint();
    const HttpRequest request =
        endpoint.request("GET", endpoint.url(QStringLiteral("storage/v1/object/") + objectPath(key)));
    const HttpResponse response = context_->sendAuthorized(request);
    if (!response.ok())
        throw StorageError::fromResponse(response);
    return response.body;
}

QString StorageBucket::getPublicUrl(const QString& key) const
{
    const QUrl url = context_->endpoint().url(QStringLiteral("storage/v1/object/public/") + objectPath(key));
    return QString::fromUtf8(url.toEncoded());
}

bool StorageClient::isPublicObjectUrl(const QString& url) const
{
    // Built by the same calls as getPublicUrl(), so the comparison is made in encoded form; a URL
    // equal to the prefix names no object.
    const QString prefix =
        QString::fromUtf8(context_->endpoint().url(QStringLiteral("storage/v1/object/public/")).toEncoded());
    if (!url.startsWith(prefix) || url.size() == prefix.size())
        return false;
    // No way back out of the storage path, and nothing but a path after it.
    const QString rest = url.mid(prefix.size());
    // %2e is an encoded dot and may be written in either case. Two dots in a row are refused
    // anywhere, even within a name such as a..b.png.
    return !rest.contains(QLatin1String("..")) && !rest.contains(QLatin1String("%2e"), Qt::CaseInsensitive)
           && !rest.contains(QLatin1Char('\\')) && !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('#'))
           && !rest.contains(QLatin1Char('@'));
}

QJsonArray StorageBucket::remove(const QStringList& keys) const
{
    // The keys are all checked before the request is built, so one refused key throws and nothing
    // is deleted.
    QJsonArray prefixes;
    for (const QString& key : keys)
        prefixes.append(keySegments(key).join(QLatin1Char('/')));
    const BackendEndpoint& endpoint = context_->endpoint();
    HttpRequest request = endpoint.request(
        "DELETE", endpoint.url(QStringLiteral("storage/v1/object/") + encodedPath(keySegments(bucket_))));
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{"prefixes", prefixes}}).toJson(QJsonDocument::Compact);
    const HttpResponse response = context_->sendAuthorized(request);
    if (!response.ok())
        throw StorageError::fromResponse(response);
    return parseJsonBody(response.body).toArray();
}

} // namespace veltaro
