/*
 * Answers storage requests for objects kept as files under a root folder, with their metadata in
 * the _storage_objects table. handle takes the bucket and key from the path and passes the request
 * to upload, download or remove, which check both, ask allows where an access rule applies, and
 * only then touch rows and files. Helpers refuse by throwing StorageFailure, which handle turns
 * into a JSON answer. An upload is staged, recorded and renamed in that order, and its row is put
 * back if the rename fails. createTables must run before requests arrive, and rule checks fail
 * until setPolicy has been called.
 */
#include "platform/embedded/embedded_storage.h"

#include "platform/async/user_errors.h"

#include "platform/embedded/owner_only.h"
#include "platform/embedded/rest_engine.h"
#include "platform/embedded/value_codec.h"
#include "platform/http/http_types.h"
#include "platform/http/storable_media_type.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <filesystem>

namespace veltaro::embedded {

namespace {

// Thrown by value from the helpers below and caught by type in handle. It does not derive from
// std::exception, so a catch of that type would miss it.
struct StorageFailure {
    int status;
    QString error;
    QString message;
};

HttpResponse failureResponse(const StorageFailure& failure)
{
    // The status goes out twice: as the HTTP status and as text in the body, so kNotFound gives
    // status 404 and "statusCode":"404".
    const QJsonObject body{
        {"statusCode", QString::number(failure.status)}, {"error", failure.error}, {"message", failure.message}};
    return jsonResponse(failure.status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Used alike for a missing row, a missing file and a read the rule refuses, so the answer does not
// tell a caller that a hidden object exists.
const StorageFailure kNotFound{404, "not_found", "Object not found"};
const StorageFailure kRefused{403, "Unauthorized", "new row violates row-level security policy"};

struct FormPart {
    QByteArray name;
    bool isFile = false;
    QByteArray contentType;
    QByteArray data;
};

// Finds one parameter of a header: for form-data; name="file"; filename="a.png" the key name gives
// file without its quotes. The match is at the start of a piece, so name does not pick up
// filename. Empty when the parameter is absent.
QByteArray headerParameter(const QByteArray& header, const QByteArray& key)
{
    for (const QByteArray& piece : header.split(';')) {
        const QByteArray item = piece.trimmed();
        if (item.startsWith(key + "="))
            return item.mid(key.size() + 1).replace("\"", "");
    }
    return {};
}

// The parts of a multipart/form-data body (what browsers' FormData uploads send).
QList<FormPart> formParts(const QByteArray& body, const QByteArray& boundary)
{
    QList<FormPart> parts;
    const QByteArray delimiter = "--" + boundary;
    // A body without the delimiter gives no parts at all; uploadFrom then answers that the form
    // holds no file.
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing one, which ends the list.
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before the next delimiter belongs to the delimiter, not to the data, so
        // it is part of what is searched for.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0)
            throw StorageFailure{400, "InvalidRequest", "malformed multipart body"};
        FormPart part;
        // The slice starts with the line break that follows the delimiter, and splitting on LF
        // leaves a CR on each line; trimming removes both. Matching uses the lowercased copy,
        // while values are taken from the original line to keep their case.
        for (const QByteArray& line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-disposition:")) {
                part.name = headerParameter(line.trimmed(), "name");
                part.isFile = line.contains("filename=");
            } else if (lower.startsWith("content-type:")) {
                // 13 is the length of "content-type:".
                part.contentType = line.trimmed().mid(13).trimmed();
            }
        }
        // Skips the four bytes of the blank line: with headersEnd 100 and next 120 the data starts
        // at 104 and is 16 bytes long.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the line break so that pos stands on the delimiter again, as the top of the
        // loop expects.
        pos = next + 2;
    }
    return parts;
}

struct Upload {
    QByteArray data;
    QByteArray contentType;
    QByteArray cacheControl;
};

// A stored value is sent back as a response header: no CR, LF or other control character
// may turn it into a header of its own.
bool isSafeHeaderValue(const QByteArray& value)
{
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets UTF-8 text through.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Runs before anything is staged or recorded, because download sends both values back as headers.
// The message names the field at fault.
void checkHeaderValues(const Upload& upload)
{
    for (const auto& [name, value] :
         {std::pair{"contentType", &upload.contentType}, std::pair{"cacheControl", &upload.cacheControl}}) {
        if (!isSafeHeaderValue(*value))
            throw StorageFailure{400, "InvalidRequest",
                                 QString("Invalid %1: control characters are not allowed").arg(name)};
    }
}

// Objects a browser would run when opened from their public URL (HTML, SVG, scripts): the
// program stores images, PDFs and office documents, never these. Without a content type the
// name's extension would decide how the hosted service serves it. A public bucket takes only
// the storable types.
void refuseActiveContent(const Upload& upload, const QString& key, bool publicBucket)
{
    // Anchored at the start and ended by a word boundary, so parameters do not hide a type:
    // "text/html; charset=utf-8" matches.
    static const QRegularExpression activeType(
        QStringLiteral("^\\s*(text/html|application/xhtml\\+xml|image/svg\\+xml|text/javascript|text/ecmascript|"
                       "application/(x-)?javascript|application/ecmascript|text/xml|application/xml)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression activeName(QStringLiteral("\\.(html?|xhtml|svgz?|m?js|xml|xsl|xslt)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString type = QString::fromUtf8(upload.contentType);
    // A public bucket works from a list of accepted types, other buckets from the list of refused
    // ones. The name is tested in both, so icon.svg sent as image/png is still refused.
    if ((publicBucket && !isStorableMediaType(upload.contentType)) || activeType.match(type).hasMatch()
        || activeName.match(key).hasMatch())
        throw StorageFailure{
            415, "invalid_mime_type",
            QString("mime type %1 is not supported").arg(type.isEmpty() ? key.section('.', -1) : type)};
}

// A raw body with its headers, or the file part of a form upload.
Upload uploadFrom(const HttpRequest& request)
{
    const QByteArray contentType = request.header("Content-Type");
    // Anything but a form is taken as the object itself, with the request's own headers as its
    // metadata.
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return {request.body, contentType, request.header("Cache-Control")};
    Upload upload;
    bool haveFile = false;
    // Fields may come in any order, so the whole form is read before deciding that the file is
    // missing. The cacheControl field holds bare seconds: 3600 becomes max-age=3600.
    for (const FormPart& part : formParts(request.body, headerParameter(contentType, "boundary"))) {
        if (part.name == "cacheControl")
            upload.cacheControl = "max-age=" + part.data.trimmed();
        else if (part.isFile || part.name.isEmpty()) {
            // A part without a name counts as the file too. When several parts qualify, the last
            // one replaces the earlier.
            upload.data = part.data;
            upload.contentType = part.contentType;
            haveFile = true;
        }
    }
    if (!haveFile)
        throw StorageFailure{400, "InvalidRequest", "no file in the form"};
    return upload;
}

} // namespace

// Keeps references to the schema and the database, so both must outlive this object.
EmbeddedStorage::EmbeddedStorage(const Schema& schema, SqliteDb& db, QString root)
    : schema_(schema), db_(db), root_(std::move(root))
{
}

void EmbeddedStorage::createTables()
{
    // The primary key on bucket and name is what ON CONFLICT in writeObjectRow relies on; without
    // it that statement would not prepare.
    db_.exec("CREATE TABLE IF NOT EXISTS _storage_objects (bucket TEXT NOT NULL, name TEXT NOT NULL, id TEXT NOT NULL, "
             "content_type TEXT, cache_control TEXT, size INTEGER NOT NULL, owner TEXT, created_at TEXT NOT NULL, "
             "updated_at TEXT NOT NULL, PRIMARY KEY (bucket, name))");
    QDir().mkpath(root_);
}

bool EmbeddedStorage::isValidKey(const QString& key)
{
    if (key.isEmpty() || key.toUtf8().size() > kMaxKeyBytes || key.contains(QChar(0)) || key.contains('\\'))
        return false;
    // Splitting turns a leading, trailing or doubled slash into an empty segment, so one test
    // refuses all three. Lengths count UTF-8 bytes, not characters: a Hangul syllable takes three,
    // so 85 of them fill a segment's 255.
    for (const QString& segment : key.split('/')) {
        if (segment.isEmpty() || segment == "." || segment == ".." || segment.toUtf8().size() > kMaxSegmentBytes)
            return false;
    }
    return true;
}

// Has to come before any use of schema_.bucket(bucket)->isPublic, which upload and download
// dereference without testing again.
void EmbeddedStorage::checkBucket(const QString& bucket) const
{
    if (!schema_.bucket(bucket))
        throw StorageFailure{404, "Bucket not found", "Bucket not found"};
}

QString EmbeddedStorage::filePath(const QString& bucket, const QString& key) const
{
    if (!isValidKey(key))
        throw StorageFailure{400, "InvalidKey", "Invalid key: " + key};
    // Both paths are cleaned the same way so the prefix test below compares like with like. The
    // slash in that test matters: without it a sibling folder photos2 would pass as being inside
    // photos.
    const QString bucketDir = QDir::cleanPath(root_ + "/" + bucket);
    const QString path = QDir::cleanPath(bucketDir + "/" + key);
    if (!path.startsWith(bucketDir + "/")) // never leaves the bucket, whatever the key says
        throw StorageFailure{400, "InvalidKey", "Invalid key: " + key};
    return path;
}

// Has SQLite evaluate the bucket's rule as a condition over the given key and owner rather than
// over a stored row, so an object can be judged before it has one.
bool EmbeddedStorage::allows(const QString& bucket, const QString& key, const QString& owner, AccessOp op,
                             const AccessContext& who) const
{
    if (!policy_)
        return false;
    QVariantList params;
    const QByteArray condition = policy_->condition(
        bucketTarget(bucket), op, RowRef::fromValues(AccessPolicy::objectColumns(key, owner)), who, params);
    // A rule that comes out NULL counts as a refusal through coalesce, and only the value 1
    // allows.
    auto statement = db_.prepare("SELECT coalesce((" + condition + "), 0)");
    statement->bindAll(params);
    return statement->step() && statement->int64(0) == 1;
}

// No value means there is no row, which upload takes as a new object and remove as nothing to
// delete.
std::optional<EmbeddedStorage::StoredObject> EmbeddedStorage::stored(const QString& bucket, const QString& key) const
{
    auto statement = db_.prepare("SELECT id, owner FROM _storage_objects WHERE bucket = ? AND name = ?");
    statement->bindAll({bucket, key});
    if (!statement->step())
        return std::nullopt;
    return StoredObject{statement->text(0), statement->isNull(1) ? QString() : statement->text(1)};
}

HttpResponse EmbeddedStorage::upload(const HttpRequest& request, const QString& bucket, const QString& key,
                                     bool replace, const AccessContext& who)
{
    checkBucket(bucket);
    const QString path = filePath(bucket, key);
    // PUT replaces by itself; a POST does so only with x-upsert set to true. Otherwise an existing
    // key answers 409 before the access rule is asked.
    const bool upsert = replace || request.header("x-upsert").trimmed().toLower() == "true";
    const std::optional<StoredObject> existing = stored(bucket, key);
    if (existing && !upsert)
        throw StorageFailure{409, "Duplicate", "The resource already exists"};
    // A replacement is judged by the Update rule against the recorded owner, a new object by the
    // Insert rule with the caller as owner. Using the caller for both would let anyone pass an
    // owner rule on somebody else's object.
    const bool allowed = existing ? allows(bucket, key, existing->owner, AccessOp::Update, who)
                                  : allows(bucket, key, who.userId, AccessOp::Insert, who);
    if (!allowed)
        throw kRefused;
    // Replacing keeps the id and the owner, so overwriting an object does not hand it to whoever
    // uploaded last.
    const QString id = existing ? existing->id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString owner = existing ? existing->owner : who.userId;
    const Upload content = uploadFrom(request);
    checkHeaderValues(content);
    refuseActiveContent(content, key, schema_.bucket(bucket)->isPublic);
    checkNoFolderConflict(bucket, key);
    // Bytes first in a temporary file, then the row, then the rename: when the row cannot be
    // written (the database is locked, say) the object keeps its old bytes and row.
    const std::unique_ptr<QTemporaryFile> staged = stageObject(path, content.data);
    // Must be read before writeObjectRow changes the row, as it is the only copy to restore from.
    const QVariantList before = existing ? objectRow(bucket, key) : QVariantList();
    const QString now = ValueCodec::nowTimestamp();
    // Filled in only after refuseActiveContent has seen the type as sent, since an empty type
    // makes its message name the file extension instead.
    const QByteArray contentType =
        content.contentType.isEmpty() ? QByteArray("application/octet-stream") : content.contentType;
    // The second-to-last value, created_at, takes effect only for a new row; the upsert leaves it
    // alone on an existing one.
    writeObjectRow({bucket, key, id, QString::fromUtf8(contentType), QString::fromUtf8(content.cacheControl),
                    qint64(content.data.size()), owner.isEmpty() ? QVariant() : QVariant(owner), now, now});
    try {
        placeObject(*staged, path);
    } catch (const StorageFailure&) {
        // An empty list means the object was new, so its row is deleted; otherwise the old values
        // go back. The old bytes are still in place because the rename did not happen.
        if (before.isEmpty())
            forgetObjectRow(bucket, key);
        else
            writeObjectRow(before);
        throw;
    }
    const QJsonObject body{{"Key", bucket + "/" + key}, {"Id", id}};
    return jsonResponse(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A file system cannot hold "a" as an object and "a/b" beside it, as object stores can.
void EmbeddedStorage::checkNoFolderConflict(const QString& bucket, const QString& key) const
{
    const QString bucketDir = QDir(root_).filePath(bucket);
    const QStringList segments = key.split('/');
    QString path = bucketDir;
    // Walks down from the bucket one segment at a time. For a/b/c it refuses when a or a/b is a
    // file, or when a/b/c is a folder.
    for (int i = 0; i < segments.size(); ++i) {
        path = QDir(path).filePath(segments[i]);
        const QFileInfo info(path);
        // Nothing can exist below a missing segment, so the rest of the key is free.
        if (!info.exists())
            return;
        const bool last = i == segments.size() - 1;
        if (info.isSymLink() || (last ? info.isDir() : !info.isDir()))
            throw StorageFailure{400, "InvalidKey",
                                 QString("Invalid key: %1 (an object and a folder cannot share a name)").arg(key)};
    }
}

namespace {
// The answer carries a short Korean sentence; the system's own text goes to the log only.
[[noreturn]] void throwWriteFailure(int errorNumber, const QString& detail)
{
    qWarning().noquote() << QStringLiteral("저장소 파일 쓰기 실패:") << detail;
    // A full disk and an exhausted quota get the same answer, apart from other write failures,
    // which are reported as 500.
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        throw StorageFailure{kDiskFullStatus, "InsufficientStorage", kDiskFullText};
    throw StorageFailure{500, "internal", fileFailureText(errorNumber, true)};
}
} // namespace

// Written beside the buckets under a short name, then renamed into place: the object's own
// name may use the whole name length a folder allows, and readers never see half a file.
// Until it is placed, the temporary file is removed with its owner.
std::unique_ptr<QTemporaryFile> EmbeddedStorage::stageObject(const QString& path, const QByteArray& data) const
{
    // Staging under the same root lets placeObject use a plain rename, which does not copy between
    // file systems.
    const QString partial = QDir(root_).filePath(kPartialFolder);
    // The object's own folder is made here as well, because a rename does not create missing
    // parents.
    if (!makeOwnerOnlyPath(root_, partial) || !makeOwnerOnlyPath(root_, QFileInfo(path).absolutePath()))
        throw StorageFailure{500, "internal", "저장 폴더를 만들 수 없습니다"};
    auto file = std::make_unique<QTemporaryFile>(QDir(partial).filePath("XXXXXX"));
    file->setAutoRemove(true);
    // flush pushes out buffered bytes, so a full disk shows up here, before the row is written.
    if (!file->open() || file->write(data) != data.size() || !file->flush())
        throwWriteFailure(errno, file->errorString());
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

void EmbeddedStorage::placeObject(QTemporaryFile& staged, const QString& path)
{
    // The overload with an error code does not throw filesystem_error, which upload's catch would
    // let past without restoring the row.
    std::error_code error;
    // An existing file at the path is replaced in one step, which is how an upsert swaps the
    // bytes.
    std::filesystem::rename(std::filesystem::path(staged.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throwWriteFailure(error.value(), QString::fromStdString(error.message()));
    staged.setAutoRemove(false); // renamed away
}

// bucket, name, id, content_type, cache_control, size, owner, created_at, updated_at
QVariantList EmbeddedStorage::objectRow(const QString& bucket, const QString& key) const
{
    auto statement =
        db_.prepare("SELECT bucket, name, id, content_type, cache_control, size, owner, created_at, updated_at "
                    "FROM _storage_objects WHERE bucket = ? AND name = ?");
    statement->bindAll({bucket, key});
    if (!statement->step())
        return {};
    QVariantList values;
    // The order of columns must stay that of the placeholders in writeObjectRow, since upload
    // passes this list straight back to it. Index 5 is size, the one integer.
    for (int i = 0; i < 9; ++i)
        values << (statement->isNull(i) ? QVariant()
                   : i == 5             ? QVariant(statement->int64(i))
                                        : QVariant(statement->text(i)));
    return values;
}

// On a conflict id, owner and created_at keep their stored values. Writing an older list back
// therefore restores the four columns an upload changes.
void EmbeddedStorage::writeObjectRow(const QVariantList& values) const
{
    auto write = db_.prepare(
        "INSERT INTO _storage_objects (bucket, name, id, content_type, cache_control, size, owner, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (bucket, name) DO UPDATE SET "
        "content_type = excluded.content_type, cache_control = excluded.cache_control, "
        "size = excluded.size, updated_at = excluded.updated_at");
    write->bindAll(values);
    write->step();
}

void EmbeddedStorage::forgetObjectRow(const QString& bucket, const QString& key) const
{
    auto statement = db_.prepare("DELETE FROM _storage_objects WHERE bucket = ? AND name = ?");
    statement->bindAll({bucket, key});
    statement->step();
}

// who: null for a public URL. Objects of a public bucket are read without a rule whichever
// way they are asked for, as on the hosted service.
HttpResponse EmbeddedStorage::download(const HttpRequest& request, const QString& bucket, const QString& key,
                                       const AccessContext* who)
{
    checkBucket(bucket);
    const QString path = filePath(bucket, key);
    auto meta =
        db_.prepare("SELECT content_type, cache_control, owner FROM _storage_objects WHERE bucket = ? AND name = ?");
    meta->bindAll({bucket, key});
    if (!meta->step())
        throw kNotFound;
    // Only a signed-in read of a private bucket asks the rule; the public route passes no caller.
    if (who && !schema_.bucket(bucket)->isPublic && !allows(bucket, key, meta->text(2), AccessOp::Read, *who))
        throw kNotFound;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw kNotFound;
    HttpResponse response;
    response.status = 200;
    // HEAD leaves the body empty but gets the same headers, so Content-Length below is taken from
    // the file and not from the body.
    if (request.method.toUpper() != "HEAD")
        response.body = file.readAll();
    // Values stored before control characters were refused are not sent on.
    const QByteArray contentType = meta->bytes(0);
    response.headers.append(
        {"Content-Type", isSafeHeaderValue(contentType) ? contentType : "application/octet-stream"});
    // Only images and PDFs are shown in place; anything else is saved, never rendered.
    if (!isShownInPlace(contentType))
        response.headers.append({QByteArray("Content-Disposition"), QByteArray("attachment")});
    response.headers.append({"Content-Length", QByteArray::number(file.size())});
    // Served as stored, never as what a browser guesses from the bytes.
    response.headers.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    const QByteArray cacheControl = isSafeHeaderValue(meta->bytes(1)) ? meta->bytes(1) : QByteArray();
    // Keeps what follows the last equals sign, so both "3600" and "max-age=3600" are sent as
    // max-age=3600.
    response.headers.append({"Cache-Control", cacheControl.isEmpty() ? QByteArray("no-cache")
                                                                     : "max-age=" + cacheControl.split('=').last()});
    return response;
}

// Objects the rule does not let the caller delete stay, and are left out of the answer.
HttpResponse EmbeddedStorage::remove(const HttpRequest& request, const QString& bucket, const AccessContext& who)
{
    checkBucket(bucket);
    // Despite the field's name each entry is a complete key, not a prefix. A body that is not such
    // JSON yields an empty list and the answer is 200 with [].
    const QJsonArray prefixes = QJsonDocument::fromJson(request.body).object().value("prefixes").toArray();
    QJsonArray removed;
    for (const QJsonValue& value : prefixes) {
        // An entry that is not a string becomes an empty key, which isValidKey refuses. A key
        // listed twice is skipped the second time, as its row is gone.
        const QString key = value.toString();
        if (!isValidKey(key))
            continue; // such an object cannot exist
        const std::optional<StoredObject> existing = stored(bucket, key);
        if (!existing || !allows(bucket, key, existing->owner, AccessOp::Delete, who))
            continue;
        // RETURNING hands back the deleted row's fields, so the answer needs no separate read
        // beforehand.
        auto meta = db_.prepare(
            "DELETE FROM _storage_objects WHERE bucket = ? AND name = ? RETURNING id, content_type, size, created_at, updated_at");
        meta->bindAll({bucket, key});
        if (!meta->step())
            continue;
        removed.append(QJsonObject{{"name", key},
                                   {"bucket_id", bucket},
                                   {"id", meta->text(0)},
                                   {"created_at", meta->text(3)},
                                   {"updated_at", meta->text(4)},
                                   {"metadata", QJsonObject{{"mimetype", meta->text(1)}, {"size", meta->int64(2)}}}});
        // download looks up the row before it opens the file, so once the row is gone the key
        // answers 404 whatever the folder holds.
        QFile::remove(filePath(bucket, key));
    }
    return jsonResponse(200, QJsonDocument(removed).toJson(QJsonDocument::Compact));
}

HttpResponse EmbeddedStorage::handle(const HttpRequest& request, const QString& path,
                                     const std::optional<AccessContext>& who)
{
    // Only StorageFailure is answered here; other exceptions, such as those of the database, go on
    // to the caller.
    try {
        const QByteArray method = request.method.toUpper();
        if (!path.startsWith("object/"))
            throw kNotFound;
        QString rest = path.mid(7);
        // Other methods do not take this route: for them "public" is read as a bucket name further
        // down, and a caller is required.
        if (rest.startsWith("public/") && (method == "GET" || method == "HEAD")) {
            rest = rest.mid(7);
            const QString bucket = rest.section('/', 0, 0);
            // An undeclared bucket and a private one get the same answer, so this route does not
            // show which private buckets exist.
            const auto declared = schema_.bucket(bucket);
            if (!declared || !declared->isPublic)
                throw StorageFailure{400, "Bucket not found", "Bucket not found"};
            return download(request, bucket, rest.section('/', 1), nullptr);
        }
        if (!who)
            throw kRefused;
        if (rest.startsWith("authenticated/"))
            rest = rest.mid(14);
        // For object/authenticated/photos/2024/a.png the bucket is photos and the key 2024/a.png.
        // Without a slash the key is empty, which filePath refuses.
        const QString bucket = rest.section('/', 0, 0);
        const QString key = rest.section('/', 1);
        // Deletion takes its keys from the body; a DELETE with a key in the path ends at the 404
        // below.
        if (method == "DELETE" && key.isEmpty())
            return remove(request, bucket, *who);
        if (method == "POST" || method == "PUT")
            return upload(request, bucket, key, method == "PUT", *who);
        if (method == "GET" || method == "HEAD")
            return download(request, bucket, key, &*who);
        throw kNotFound;
    } catch (const StorageFailure& failure) {
        return failureResponse(failure);
    }
}

} // namespace veltaro::embedded
