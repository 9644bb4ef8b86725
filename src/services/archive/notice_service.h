#pragma once

#include "models/archive/notice.h"
#include "platform/files/picked_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace veltaro {

// The outcome of saving several attachments into one folder.
struct FolderDownload {
    int saved = 0;
    QStringList failedNames;

    // "2개 저장, 실패 1개 (b.pdf)" or "3개 저장 완료 → <folder>".
    QString summary(const QString& folder) const;
};

// Notices and their attached files (tables notices, notice_attachments; private bucket
// notice-files, read by key). Blocking and thread-safe; failures reach the caller.
class NoticeService {
public:
    static inline const QString table = QStringLiteral("notices");
    static inline const QString attachmentsTable = QStringLiteral("notice_attachments");
    static inline const QString bucket = QStringLiteral("notice-files");

    static inline const QString notDeletedMessage =
        QStringLiteral("삭제하지 못했습니다. 권한(RLS)이 없거나 대상 공지를 찾을 수 없습니다.");
    static inline const QString notUpdatedMessage =
        QStringLiteral("수정하지 못했습니다. 권한(RLS)이 없거나 대상 공지를 찾을 수 없습니다.");
    static inline const QString unreadableFilePrefix = QStringLiteral("파일을 읽을 수 없습니다: ");

    // Live notices, pinned first, then newest first.
    static QList<Notice> listNotices();
    // One notice's attachments in upload order.
    static QList<NoticeAttachment> listAttachments(const QString& noticeId);
    // Inserts a notice by the signed-in user; answers its id. Title and body come trimmed.
    static QString createNotice(const QString& title, const QString& body, NoticeImportance importance, bool isPinned);
    // Throws with notUpdatedMessage when no row changed (missing, or refused by the rules).
    static void updateNotice(const QString& noticeId, const QString& title, const QString& body,
                             NoticeImportance importance, bool isPinned);
    // Sets deleted_at (UTC, "Z"); attachments and files stay. Throws with notDeletedMessage
    // when no row changed.
    static void softDelete(const QString& noticeId);
    // Stores the file under a fresh key (never overwriting), then inserts its row, which is
    // answered. A file without content throws before anything is stored.
    static NoticeAttachment uploadAttachment(const QString& noticeId, const PickedFile& file);
    // Removes the object, then the row; a failed removal keeps the row, and a row that
    // could not be deleted (gone, or refused by the rules) throws noRowChangedMessage.
    static void deleteAttachment(const NoticeAttachment& attachment);
    static QByteArray downloadBytes(const NoticeAttachment& attachment);
    // Fetches and writes each attachment in turn into `folder`, replacing files that were
    // there before. A stored name never leaves the folder, and a name met again in the
    // same run gets " (2)", " (3)" before its extension so no fetched file is lost.
    // An empty object or any failure of one file counts that file as failed.
    static FolderDownload downloadToFolder(const QString& folder, const QList<NoticeAttachment>& attachments);
};

} // namespace veltaro
