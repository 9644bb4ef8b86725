#pragma once

#include <QTemporaryFile>
#include <memory>

#include "platform/embedded/access_policy.h"
#include "platform/embedded/embedded_auth.h"
#include "platform/embedded/schema.h"
#include "platform/embedded/sqlite_db.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace veltaro {
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::embedded {

// Buckets are folders under root; object keys are checked before any file is touched.
// Writes, deletes and authenticated reads follow the bucket's access rule, with the key's
// segments as path1, path2, ... The caller holds the database lock.
class EmbeddedStorage {
public:
    EmbeddedStorage(const Schema& schema, SqliteDb& db, QString root);

    void createTables();
    // Set once the migrations are read.
    void setPolicy(const AccessPolicy* policy) { policy_ = policy; }
    // path: what follows /storage/v1/. who: null when the request carried no valid user token.
    HttpResponse handle(const HttpRequest& request, const QString& path, const std::optional<AccessContext>& who);

    static constexpr int kMaxKeyBytes = 1024;
    static constexpr int kMaxSegmentBytes = 255; // a file name's limit
    // Where uploads are written before they are renamed into their bucket; no bucket id
    // starts with ".".
    static constexpr const char* kPartialFolder = ".partial";

    // A key is usable when it is relative, has no empty, "." or ".." segment, no backslash
    // and no NUL, and fits the byte limits above (UTF-8).
    static bool isValidKey(const QString& key);

private:
    HttpResponse upload(const HttpRequest& request, const QString& bucket, const QString& key, bool replace,
                        const AccessContext& who);
    HttpResponse download(const HttpRequest& request, const QString& bucket, const QString& key,
                          const AccessContext* who);
    HttpResponse remove(const HttpRequest& request, const QString& bucket, const AccessContext& who);
    // Whether the bucket's rule lets `who` do `op` on the object with this key and owner.
    bool allows(const QString& bucket, const QString& key, const QString& owner, AccessOp op,
                const AccessContext& who) const;
    struct StoredObject {
        QString id;
        QString owner; // "" when nobody is recorded
    };
    std::optional<StoredObject> stored(const QString& bucket, const QString& key) const;
    void checkBucket(const QString& bucket) const;
    void checkNoFolderConflict(const QString& bucket, const QString& key) const;
    // The bytes of an upload in a temporary file beside the buckets, then renamed into place
    // once their metadata row is committed (placeObject).
    std::unique_ptr<QTemporaryFile> stageObject(const QString& path, const QByteArray& data) const;
    static void placeObject(QTemporaryFile& staged, const QString& path);
    QVariantList objectRow(const QString& bucket, const QString& key) const;
    void writeObjectRow(const QVariantList& values) const;
    void forgetObjectRow(const QString& bucket, const QString& key) const;
    QString filePath(const QString& bucket, const QString& key) const;

    const Schema& schema_;
    const AccessPolicy* policy_ = nullptr;
    SqliteDb& db_;
    QString root_;
};

} // namespace veltaro::embedded
