#pragma once

#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/schema.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/http/http_types.h"

#include <QString>

namespace veltaro::embedded {

// Buckets are folders under root; object keys are checked before any file is touched.
// The caller holds the database lock.
class EmbeddedStorage {
public:
    EmbeddedStorage(const Schema& schema, SqliteDb& db, QString root);

    void createTables();
    // path: what follows /storage/v1/. caller: null when the request carried no valid token.
    HttpResponse handle(const HttpRequest& request, const QString& path, const std::optional<Caller>& caller);

    static constexpr int kMaxKeyBytes = 1024;
    static constexpr int kMaxSegmentBytes = 255;  // a file name's limit
    // Where uploads are written before they are renamed into their bucket; no bucket id
    // starts with ".".
    static constexpr const char* kPartialFolder = ".partial";

    // A key is usable when it is relative, has no empty, "." or ".." segment, no backslash
    // and no NUL, and fits the byte limits above (UTF-8).
    static bool isValidKey(const QString& key);

private:
    HttpResponse upload(const HttpRequest& request, const QString& bucket, const QString& key, bool replace);
    HttpResponse download(const HttpRequest& request, const QString& bucket, const QString& key);
    HttpResponse remove(const HttpRequest& request, const QString& bucket);
    void checkBucket(const QString& bucket) const;
    void checkNoFolderConflict(const QString& bucket, const QString& key) const;
    void writeObject(const QString& path, const QByteArray& data) const;
    QString filePath(const QString& bucket, const QString& key) const;

    const Schema& schema_;
    SqliteDb& db_;
    QString root_;
};

} // namespace veltaro::embedded
