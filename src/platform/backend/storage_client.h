#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace veltaro {

class BackendContext;

// The files of one storage bucket. Keys are paths inside the bucket
// ("site-1/11/abc.pdf"); failures throw StorageError or NetworkError.
class StorageBucket {
public:
    StorageBucket(std::shared_ptr<BackendContext> context, QString bucket);

    // Stores bytes under key; upsert replaces an existing object, otherwise an
    // existing key fails. cacheControl is in seconds ("3600", "0"). An empty contentType
    // is the usual media type of the key's extension (application/octet-stream when the
    // extension has none), as the hosted clients derive it. Returns the key.
    QString upload(const QString& key, const QByteArray& bytes,
                   const QString& contentType = QStringLiteral("application/octet-stream"),
                   const QString& cacheControl = QStringLiteral("3600"), bool upsert = false) const;
    QByteArray download(const QString& key) const;
    // The address anyone may GET for an object of a public bucket. Makes no request.
    QString getPublicUrl(const QString& key) const;
    // Removes the objects; returns the ones the server removed.
    QJsonArray remove(const QStringList& keys) const;

    const QString& bucket() const { return bucket_; }

private:
    std::shared_ptr<BackendContext> context_;
    QString bucket_;

    QString objectPath(const QString& key) const;
};

class StorageClient {
public:
    explicit StorageClient(std::shared_ptr<BackendContext> context) : context_(std::move(context)) {}
    StorageBucket from(const QString& bucket) const { return StorageBucket(context_, bucket); }
    // Whether `url` is the public address of an object of this project's storage (what
    // getPublicUrl makes), so that fetching it asks no host a stored row chose.
    bool isPublicObjectUrl(const QString& url) const;

private:
    std::shared_ptr<BackendContext> context_;
};

} // namespace veltaro
