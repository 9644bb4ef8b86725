/*
 * Keeps archive files as a row in doc_files plus an object in the bucket. Two kinds share the
 * table: dated files are uploaded with a day and no folder, while files of etcType are uploaded
 * without a day and may sit in a folder. Both upload paths build a key with objectKey() and go
 * through store(), which writes the object before the row. The lists leave out rows marked
 * deleted, so softDelete() hides a file even when its object could not be removed.
 */
#include "services/archive/doc_file_service.h"

#include "models/kit/json_fields.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace veltaro {

namespace {
const QString kFolderId = QStringLiteral("folder_id");
const QString kDocDate = QStringLiteral("doc_date");
constexpr qsizetype kLongestKeySuffix = 10;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QList<DocFile> filesOf(const QJsonArray& rows)
{
    QList<DocFile> files;
    files.reserve(rows.size());
    for (const QJsonValue& row : rows)
        files.append(DocFile::fromMap(row.toObject()));
    return files;
}

// Base of both dated lists. A row needs a day and no folder, so a dated file moved into a folder
// drops out of them. The filter calls change `query` in place, which is why their result can be
// ignored.
PostgrestQuery liveDated(const QString& siteId)
{
    PostgrestQuery query = Backend::client().from(DocFileService::table).select();
    query.isNull(column_name::deletedAt).eq(column_name::siteId, siteId).isNull(kFolderId).notIsNull(kDocDate);
    return query;
}

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Stores the object, then its row; a failed insert leaves the object behind.
DocFile store(const QByteArray& bytes, const QString& key, const std::optional<QString>& contentType, QJsonObject row)
{
    auto& db = Backend::client();
    const auto objects = db.storage().from(DocFileService::bucket);
    // Uploading first means that an upload that throws leaves no row pointing at an object that
    // was never stored.
    objects.upload(key, bytes, contentType.value_or(QString()), QStringLiteral("3600"), true);
    row.insert(QStringLiteral("url"), objects.getPublicUrl(key));
    row.insert(QStringLiteral("path"), key);
    // JSON numbers are doubles here, exact for sizes up to 2^53 bytes.
    row.insert(QStringLiteral("size_bytes"), double(bytes.size()));
    // The insert hands back the new row, so the result also carries the columns the database
    // filled in.
    return DocFile::fromMap(db.from(DocFileService::table).insert(row).select().single());
}
} // namespace

// "plan.PDF" gives "pdf", "a.tar.gz" gives "gz", and both "README" and "plan." give "".
// storableExtension() differs: it takes a name without a dot as the extension.
QString DocFileService::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// Site s1, uuid u and "PDF" give "s1/u.pdf"; an empty extension, a Hangul one or one of 11
// characters gives "s1/u.bin". The row still stores the name and extension as given, so only the
// key loses them.
QString DocFileService::objectKey(const QString& siteId, const QString& uuid, const QString& extension)
{
    const bool storable = !extension.isEmpty() && extension.size() <= kLongestKeySuffix
                          && std::all_of(extension.begin(), extension.end(), isAsciiLetterOrDigit);
    return siteId + QLatin1Char('/') + uuid + QLatin1Char('.')
           + (storable ? extension.toLower() : QStringLiteral("bin"));
}

std::optional<QString> DocFileService::contentTypeFor(const QString& extension)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
    };
    // Lower-casing the lookup lets "PDF" match too. An extension outside the table gives nullopt,
    // which store() passes on as an empty content type.
    const auto found = types.constFind(extension.toLower());
    return found == types.constEnd() ? std::nullopt : std::optional(*found);
}

QList<DocFile> DocFileService::listDatedByType(const QString& docType, const QString& siteId)
{
    return filesOf(
        liveDated(siteId).eq(column_name::docType, docType).order(kDocDate, true, NullsOrder::Last).execute());
}

QList<DocFile> DocFileService::listDatedBySite(const QString& siteId)
{
    return filesOf(liveDated(siteId).order(kDocDate, true, NullsOrder::Last).execute());
}

DocFile DocFileService::uploadDated(const QByteArray& bytes, const QDate& date, const QString& docType,
                                    const QString& fileName, const QString& siteId)
{
    const QString extension = extensionOf(fileName);
    // Dated files are PDFs; the storage names their type from the key.
    return store(bytes, objectKey(siteId, newUuid(), extension), std::nullopt,
                 {{column_name::siteId, siteId},
                  {column_name::docType, docType},
                  {QStringLiteral("name"), fileName},
                  {QStringLiteral("ext"), extension},
                  {kDocDate, json::wireDate(date)}});
}

void DocFileService::softDelete(const QString& id, const std::optional<QString>& objectKey)
{
    // The row goes first: if this throws, the object is untouched and the row that is still live
    // keeps a working file.
    RowWrites::softDelete(table, id);
    if (!objectKey || objectKey->isEmpty())
        return;
    // By now the row is already marked deleted, so an error from the storage must not reach the
    // caller as a failed deletion.
    try {
        Backend::client().storage().from(bucket).remove({*objectKey});
    } catch (...) {
        qWarning().noquote() << QStringLiteral("DocFileService.softDelete 파일 삭제 실패:") << *objectKey
                             << errorText(std::current_exception());
    }
}

// Only the day changes; the key and URL do not contain it, so the stored object stays where it is.
void DocFileService::moveDate(const QDate& date, const QString& id)
{
    RowWrites::update(table, id, {{kDocDate, json::wireDate(date)}});
}

QList<DocFile> DocFileService::list(const std::optional<QString>& folderId, const QString& siteId)
{
    PostgrestQuery query = Backend::client().from(table).select();
    query.isNull(column_name::deletedAt).eq(column_name::siteId, siteId).eq(column_name::docType, etcType);
    // The top level needs IS NULL, since an SQL comparison with null matches no row.
    folderId ? query.eq(kFolderId, *folderId) : query.isNull(kFolderId);
    return filesOf(query.order(QStringLiteral("created_at"), false, NullsOrder::Last).execute());
}

void DocFileService::move(const QString& id, const std::optional<QString>& folderId)
{
    // Null is written explicitly for the top level; leaving the column out would keep the file in
    // its old folder.
    RowWrites::update(table, id, {{kFolderId, json::orNull(folderId)}});
}

DocFile DocFileService::upload(const QByteArray& bytes, const std::optional<QString>& contentType,
                               const QString& extension, const std::optional<QString>& folderId,
                               const QString& fileName, const QString& siteId)
{
    QJsonObject row{{column_name::siteId, siteId},
                    {column_name::docType, etcType},
                    {QStringLiteral("name"), fileName},
                    {QStringLiteral("ext"), extension}};
    // Left out for the top level, which relies on folder_id defaulting to null, as list() looks
    // for exactly that.
    if (folderId)
        row.insert(kFolderId, *folderId);
    return store(bytes, objectKey(siteId, newUuid(), extension), contentType, row);
}

} // namespace veltaro
