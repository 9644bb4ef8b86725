/*
 * Reads notices and their attachments from rows, and maps importance between the enum, its stored
 * value and its label. The readers also check columns they do not keep, so a malformed row fails
 * even where the bad value would not be used. Importance is softer: its text may be unknown
 * without costing the notice.
 */
#include "models/archive/notice.h"

#include "models/kit/json_fields.h"

namespace veltaro {

namespace {
struct ImportanceName {
    NoticeImportance importance;
    const char* value;
    const char* label;
};

// normal must stay first, because nameOf falls back to the first row.
constexpr ImportanceName importanceNames[] = {
    {NoticeImportance::normal, "normal", "일반"},
    {NoticeImportance::important, "important", "중요"},
    {NoticeImportance::urgent, "urgent", "긴급"},
};

const ImportanceName& nameOf(NoticeImportance importance)
{
    for (const ImportanceName& name : importanceNames)
        if (name.importance == importance)
            return name;
    return importanceNames[0];
}

QDateTime requiredTimestamp(const QJsonObject& row, const char* key)
{
    // The check comes first because fromString reports bad text merely as an invalid QDateTime,
    // which would otherwise slip into the notice unnoticed.
    json::requireTimestamp(row, key);
    return QDateTime::fromString(row.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
}

std::optional<qint64> strictOptWholeNumber(const QJsonObject& row, const char* key)
{
    const std::optional<double> number = json::strictOptNumber(row, key);
    if (!number)
        return std::nullopt;
    // The cast cuts a fraction toward zero: 1536.7 becomes 1536.
    return static_cast<qint64>(*number);
}
} // namespace

QList<NoticeImportance> noticeImportances()
{
    // Listed by hand, apart from the table, so a new member has to be added in both places.
    return {NoticeImportance::normal, NoticeImportance::important, NoticeImportance::urgent};
}

NoticeImportance noticeImportanceFromString(const QString& text)
{
    for (const ImportanceName& name : importanceNames)
        if (text == QLatin1String(name.value))
            return name.importance;
    return NoticeImportance::normal;
}

QString noticeImportanceValue(NoticeImportance importance) { return QString::fromLatin1(nameOf(importance).value); }

QString noticeImportanceLabel(NoticeImportance importance) { return QString::fromUtf8(nameOf(importance).label); }

Notice Notice::fromJson(const QJsonObject& row)
{
    using namespace json;
    Notice notice;
    notice.id = requiredText(row, "id");
    notice.title = requiredText(row, "title");
    notice.body = strictOptText(row, "body").value_or(QString());
    // A missing importance and an unknown word both end as normal; a value that is not text
    // throws.
    notice.importance = noticeImportanceFromString(strictOptText(row, "importance").value_or(QStringLiteral("normal")));
    notice.isPinned = strictOptFlag(row, "is_pinned").value_or(false);
    notice.createdByName = strictOptText(row, "created_by_name");
    // Called for its type check alone; the result is dropped.
    strictOptText(row, "created_by");
    notice.createdAt = requiredTimestamp(row, "created_at");
    requireTimestamp(row, "updated_at");
    return notice;
}

NoticeAttachment NoticeAttachment::fromJson(const QJsonObject& row)
{
    using namespace json;
    NoticeAttachment attachment;
    attachment.id = requiredText(row, "id");
    attachment.fileName = requiredText(row, "file_name");
    attachment.storagePath = requiredText(row, "storage_path");
    attachment.sizeBytes = strictOptWholeNumber(row, "size_bytes");
    // The link to the notice must be present but is not kept, so the caller has to remember which
    // notice the attachment belongs to.
    requiredText(row, "notice_id");
    requireTimestamp(row, "created_at");
    return attachment;
}

} // namespace veltaro
