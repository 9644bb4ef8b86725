#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// How urgent a notice is; the board draws its badge in the member's colour.
enum class NoticeImportance { normal, important, urgent };

// The members in their fixed order (the editor's drop-down shows them so).
QList<NoticeImportance> noticeImportances();
// The first member whose value equals the text exactly; normal when none does.
NoticeImportance noticeImportanceFromString(const QString& text);
// Stored in notices.importance: "normal", "important", "urgent".
QString noticeImportanceValue(NoticeImportance importance);
// Shown on screen: "일반", "중요", "긴급".
QString noticeImportanceLabel(NoticeImportance importance);

// One live row of `notices`. A notice belongs to no site: everybody signed in reads it.
struct Notice {
    QString id;
    QString title;
    QString body;
    NoticeImportance importance = NoticeImportance::normal;
    bool isPinned = false;
    std::optional<QString> createdByName;
    QDateTime createdAt;

    // Strict: throws json::RowFormatError without id, title, created_at or updated_at,
    // with a value of the wrong type or with a timestamp that does not parse.
    static Notice fromJson(const QJsonObject& row);
};

// One row of `notice_attachments`: a file stored in bucket notice-files.
struct NoticeAttachment {
    QString id;
    QString fileName;    // as picked; the download name
    QString storagePath; // key in notice-files
    std::optional<qint64> sizeBytes;

    // Strict: throws json::RowFormatError without id, file_name, storage_path, a text
    // notice_id or a created_at timestamp.
    static NoticeAttachment fromJson(const QJsonObject& row);
};

} // namespace veltaro
