/*
 * Reads and writes posts, categories and attachments through the shared backend client. Post reads
 * start from livePosts, which skips soft-deleted rows and nests the attachments, and end in
 * postsOf, which turns JSON rows into models. Post writes end by bumping the shared revision, a
 * step reached only when the write did not throw; category and attachment writes leave it alone.
 * An attachment is a stored object plus a row holding its key: the object is made before the row
 * and removed after it, so a failure between the steps does not leave a row without its object.
 */
#include "services/archive/site_file_service.h"

#include "models/kit/json_fields.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "services/archive/attachment_key.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>

#include <stdexcept>

namespace veltaro {

namespace {
// PostgREST embedding: each post row arrives with its site's name, its category's name and its
// attachment rows nested inside, so one request brings all of it.
const QString kPostColumns = QStringLiteral("*,sites(name),file_categories(name),site_file_attachments(*)");

QString localNow() { return Clock::instance().now().toString(Qt::ISODateWithMs); }

// The order set here sorts the nested attachments, oldest first, not the posts; listPosts adds the
// order of the posts itself. The query is returned unexecuted so that callers can add filters.
PostgrestQuery livePosts()
{
    return Backend::client()
        .from(SiteFileService::postsTable)
        .select(kPostColumns)
        .isNull(QStringLiteral("deleted_at"))
        .order(QStringLiteral("created_at"), true, NullsOrder::Last, SiteFileService::attachmentsTable);
}

QList<SiteFilePost> postsOf(const QJsonArray& rows)
{
    QList<SiteFilePost> posts;
    posts.reserve(rows.size());
    for (const QJsonValue& row : rows)
        posts.append(SiteFilePost::fromMap(row.toObject()));
    return posts;
}

// Opens `path` only when no file is there, so a file that appeared meanwhile is never replaced.
bool writeNew(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the existence check and the creation one step. Testing for the file first
    // would leave a gap in which another program could create it and lose its content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // False means only that the name is taken, which sends saveBytesToFolder on to the next
        // number. Other failures, such as a missing folder, have to throw, or that loop would
        // never end.
        if (QFile::exists(path))
            return false;
        throw std::runtime_error(
            QStringLiteral("파일을 저장하지 못했습니다: %1").arg(QDir::toNativeSeparators(path)).toStdString());
    }
    // QFile buffers writes, so a full disk may show only at the flush, and close() returns no
    // result to check. The partial file is this call's own creation, so it can be removed before
    // the throw.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        throw std::runtime_error(
            QStringLiteral("파일을 저장하지 못했습니다: %1").arg(QDir::toNativeSeparators(path)).toStdString());
    }
    file.close();
    return true;
}
} // namespace

RevisionCounter& SiteFileService::revision() { return RevisionCounter::shared<SiteFileService>(); }

QList<SiteFilePost> SiteFileService::listPosts(const std::optional<QString>& siteId,
                                               const std::optional<QString>& categoryId)
{
    PostgrestQuery query = livePosts();
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    if (categoryId)
        query.eq(QStringLiteral("category_id"), *categoryId);
    return postsOf(query.order(QStringLiteral("created_at"), false, NullsOrder::Last).execute());
}

std::optional<SiteFilePost> SiteFileService::getPost(const QString& postId)
{
    // A soft-deleted post is filtered out like one that never existed: both give an empty list,
    // hence nullopt.
    const QList<SiteFilePost> posts = postsOf(livePosts().eq(column_name::id, postId).execute());
    return posts.isEmpty() ? std::nullopt : std::optional(posts.first());
}

QList<FileCategory> SiteFileService::listCategories()
{
    const QJsonArray rows = Backend::client()
                                .from(categoriesTable)
                                .select()
                                .order(QStringLiteral("sort_order"), false, NullsOrder::Last)
                                .order(QStringLiteral("name"), false, NullsOrder::Last)
                                .execute();
    QList<FileCategory> categories;
    for (const QJsonValue& row : rows)
        categories.append(FileCategory::fromMap(row.toObject()));
    return categories;
}

void SiteFileService::addCategory(const QString& name)
{
    // listCategories sorts sort_order downwards, so an added category (50) lists after one at 80
    // and before one at 10. Added ones tie at 50 and are then sorted by name.
    Backend::client()
        .from(categoriesTable)
        .insert(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("sort_order"), addedCategoryOrder}})
        .execute();
}

void SiteFileService::removeCategory(const QString& categoryId)
{
    Backend::client().from(categoriesTable).remove().eq(column_name::id, categoryId).execute();
}

QString SiteFileService::createPost(const QString& siteId, const std::optional<QString>& categoryId,
                                    const QString& title, const std::optional<QString>& content)
{
    const QJsonObject row{{QStringLiteral("site_id"), siteId},
                          {QStringLiteral("category_id"), json::orNull(categoryId)},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("content"), json::orNull(content)}};
    const QString id = json::valueText(
        Backend::client().from(postsTable).insert(row).select(column_name::id).single().value(column_name::id));
    revision().bump();
    return id;
}

void SiteFileService::updatePost(const QString& postId, const std::optional<QString>& categoryId, const QString& title,
                                 const std::optional<QString>& content)
{
    // Every column named here is overwritten: an absent category or content is written as null and
    // clears the stored value, so callers pass the values to keep as well as the changed ones.
    RowWrites::update(postsTable, postId,
                      {{QStringLiteral("category_id"), json::orNull(categoryId)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), json::orNull(content)},
                       {QStringLiteral("updated_at"), localNow()}});
    revision().bump();
}

void SiteFileService::deletePost(const QString& postId)
{
    RowWrites::softDelete(postsTable, postId);
    revision().bump();
}

FileAttachment SiteFileService::uploadAttachment(const QString& postId, const PickedFile& file)
{
    if (!file.bytes)
        throw std::runtime_error(unreadableFileMessage.toStdString());
    const qint64 epochMs = Clock::instance().now().toMSecsSinceEpoch();
    // The draw runs from 0 to 0x7FFFFFFE, as the bound is exclusive. Together with the
    // milliseconds it separates the keys of two files with the same name uploaded to one post at
    // the same moment.
    const quint32 random = QRandomGenerator::global()->bounded(quint32(0x7FFFFFFF));
    const QString key = siteFileObjectKey(postId, epochMs, random, file.name);
    auto& db = Backend::client();
    db.storage().from(bucket).upload(key, *file.bytes, QString(), QStringLiteral("3600"), false);
    const QJsonObject row{{QStringLiteral("post_id"), postId},
                          {QStringLiteral("file_name"), file.name},
                          {QStringLiteral("file_path"), key},
                          {QStringLiteral("file_size"), file.size},
                          {QStringLiteral("mime_type"), json::orNull(mimeTypeOf(file.name))}};
    return FileAttachment::fromMap(db.from(attachmentsTable).insert(row).select().single());
}

void SiteFileService::deleteAttachment(const FileAttachment& attachment)
{
    // The delete asks for the ids it removed, because an empty answer is what tells a row out of
    // reach from a real deletion.
    auto& db = Backend::client();
    // A row the rules keep (not the user's post) is a failure, not a silent success. The row
    // goes before its file, so a refused delete never leaves a row without its file.
    if (db.from(attachmentsTable)
            .remove()
            .eq(column_name::id, attachment.id)
            .select(column_name::id)
            .execute()
            .isEmpty())
        throw NoRowChangedError();
    // The row is already gone, so the attachment no longer exists for readers. Throwing here would
    // report a failed delete that a second try could not repeat, as it would find no row.
    try {
        db.storage().from(bucket).remove({attachment.filePath});
    } catch (...) {
        qWarning().noquote() << QStringLiteral("SiteFileService.deleteAttachment 파일 삭제 실패:")
                             << attachment.filePath << errorText(std::current_exception());
    }
}

QByteArray SiteFileService::downloadBytes(const QString& filePath)
{
    return Backend::client().storage().from(bucket).download(filePath);
}

std::optional<QString> SiteFileService::mimeTypeOf(const QString& fileName)
{
    // For "Plan.PDF" the last dot is at 4, so the text from 5 on gives "pdf". Without a dot
    // lastIndexOf is -1 and the cut starts at 0, so "README" gives "readme"; "plan." leaves
    // nothing and gives nullopt.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    return extension.isEmpty() ? std::nullopt : std::optional(extension);
}

QString SiteFileService::folderFileName(const QString& fileName)
{
    // Both separators count on every platform: "a/b\c.txt" is cut after the later one and gives
    // "c.txt". This keeps a stored name from leading out of the chosen folder.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    QString name = cleanFileName(fileName.mid(slash + 1));
    // An empty name, "." and ".." would name a directory instead of a file; the prefix turns them
    // into "_", "_." and "_..".
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString SiteFileService::saveBytesToFolder(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    const QString name = folderFileName(fileName);
    // Only the last dot splits the name, and the suffix keeps it: "a.tar.gz" becomes "a.tar" and
    // ".gz", so its first numbered name is "a.tar(1).gz". Without a dot the number goes at the
    // end.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    const QDir dir(folder);
    QString path = dir.filePath(name);
    // The plain name is tried first. Each attempt creates the file itself instead of looking for a
    // free name beforehand, so two saves running at once end up with different files.
    for (int n = 1; !writeNew(path, bytes); ++n)
        path = dir.filePath(QStringLiteral("%1(%2)%3").arg(base, QString::number(n), suffix));
    return path;
}

} // namespace veltaro
