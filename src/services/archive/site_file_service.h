#pragma once

#include "models/archive/site_file.h"
#include "platform/files/picked_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class RevisionCounter;

// The site file library "자료실": posts of one site each, global categories, and files in
// the private bucket site-files (read by key). Blocking and thread-safe; failures reach
// the caller.
class SiteFileService {
public:
    static inline const QString postsTable = QStringLiteral("site_files");
    static inline const QString attachmentsTable = QStringLiteral("site_file_attachments");
    static inline const QString categoriesTable = QStringLiteral("file_categories");
    static inline const QString bucket = QStringLiteral("site-files");
    static inline const QString unreadableFileMessage = QStringLiteral("파일 데이터를 읽지 못했습니다");
    // What addCategory stores in sort_order.
    static constexpr int addedCategoryOrder = 50;

    // Moves after every successful createPost, updatePost and deletePost.
    static RevisionCounter& revision();

    // Live posts, newest first, of one site and one category when given; every site's without.
    static QList<SiteFilePost> listPosts(const std::optional<QString>& siteId = std::nullopt,
                                         const std::optional<QString>& categoryId = std::nullopt);
    // One live post, or nothing when there is none with this id.
    static std::optional<SiteFilePost> getPost(const QString& postId);

    // Highest sort_order first, then by name descending.
    static QList<FileCategory> listCategories();
    static void addCategory(const QString& name);
    // Posts of the category stay, without a category.
    static void removeCategory(const QString& categoryId);

    // The post goes in under the signed-in account (the backend fills uploaded_by).
    static QString createPost(const QString& siteId, const std::optional<QString>& categoryId, const QString& title,
                              const std::optional<QString>& content);
    // The site never changes. Updates and deletes that reach no row (gone, or not the
    // user's post) throw noRowChangedMessage and leave the revision alone.
    static void updatePost(const QString& postId, const std::optional<QString>& categoryId, const QString& title,
                           const std::optional<QString>& content);
    // Sets deleted_at; attachment rows and stored files stay.
    static void deletePost(const QString& postId);

    // Stores the file under a fresh key (never overwriting), then inserts its row, which is
    // answered. A file without content throws unreadableFileMessage before anything is sent.
    static FileAttachment uploadAttachment(const QString& postId, const PickedFile& file);
    // Removes the stored object (a failure there is only logged), then the row.
    static void deleteAttachment(const FileAttachment& attachment);
    static QByteArray downloadBytes(const QString& filePath);

    // Writes `bytes` into `folder` under the last component of `fileName`, never replacing a
    // file: "report.pdf", then "report(1).pdf", "report(2).pdf". Answers the path written.
    static QString saveBytesToFolder(const QString& folder, const QString& fileName, const QByteArray& bytes);

    // What site_file_attachments.mime_type holds: the lower-cased text after the last "."
    // (the whole name when it has none), or nothing when that is empty.
    static std::optional<QString> mimeTypeOf(const QString& fileName);
    // The name a downloaded file is saved under in a folder, before numbering: the last
    // path component, with the characters Windows refuses made "_", and never "." or "..".
    static QString folderFileName(const QString& fileName);
};

} // namespace veltaro
