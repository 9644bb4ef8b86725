/*
 * Checks how notice rows and their attachments are read from JSON. A well-formed row is built once
 * per test, and each case changes or removes one key, so a failure points at that key. Importance
 * is forgiving about unknown text but strict about type, while missing required keys and wrong
 * types throw json::RowFormatError.
 */
#include <gtest/gtest.h>

#include "models/archive/notice.h"
#include "models/kit/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace veltaro {
namespace {

// Text that does not parse gives an empty object, so a typo in a literal shows up as missing keys
// rather than as a parse error.
QJsonObject row(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Returned by value, so a test can alter its copy without affecting another case. It must stay
// fully valid, or the throwing cases would pass for the wrong reason.
QJsonObject validNotice()
{
    return row(R"({"id":"n1","title":"안전교육 일정","body":null,"importance":"important","is_pinned":true,
                   "created_by":"u1","created_by_name":"관리자","created_at":"2025-03-07T00:05:00.123456+00:00",
                   "updated_at":"2025-03-07T00:05:00+00:00","deleted_at":null})");
}

TEST(NoticeRecord, ReadsAWellFormedRowAndHonoursTheOffset)
{
    const Notice notice = Notice::fromJson(validNotice());
    EXPECT_EQ(notice.id, "n1");
    EXPECT_EQ(notice.title, QStringLiteral("안전교육 일정"));
    EXPECT_EQ(notice.body, QString());
    EXPECT_EQ(notice.importance, NoticeImportance::important);
    EXPECT_TRUE(notice.isPinned);
    EXPECT_EQ(notice.createdByName, QStringLiteral("관리자"));
    // The stored microseconds .123456 come back as 123 ms, the finest step QDateTime holds.
    EXPECT_EQ(notice.createdAt.toUTC(), QDateTime(QDate(2025, 3, 7), QTime(0, 5, 0, 123), QTimeZone::utc()));
}

TEST(NoticeRecord, UnknownOrMissingImportanceReadsAsNormal)
{
    // Matching is case-sensitive, so "URGENT" falls back to normal. Undefined marks a key to be
    // removed, which keeps the missing case apart from a stored null.
    const QList<std::pair<QJsonValue, NoticeImportance>> cases = {
        {"normal", NoticeImportance::normal},
        {"important", NoticeImportance::important},
        {"urgent", NoticeImportance::urgent},
        {"URGENT", NoticeImportance::normal},
        {"x", NoticeImportance::normal},
        {QJsonValue::Null, NoticeImportance::normal},
        {QJsonValue::Undefined, NoticeImportance::normal},
    };
    for (const auto& [stored, expected] : cases) {
        QJsonObject r = validNotice();
        if (stored.isUndefined())
            r.remove("importance");
        else
            r.insert("importance", stored);
        const Notice notice = Notice::fromJson(r);
        EXPECT_EQ(notice.importance, expected) << QJsonDocument(r).toJson().toStdString();
    }
    EXPECT_EQ(noticeImportanceLabel(noticeImportanceFromString("URGENT")), QStringLiteral("일반"));
    QJsonObject unpinned = validNotice();
    unpinned.insert("is_pinned", QJsonValue::Null);
    EXPECT_FALSE(Notice::fromJson(unpinned).isPinned);
}

TEST(NoticeRecord, MalformedRowsFailTheWholeRead)
{
    // An importance of 2 throws although the unknown text "x" reads as normal: the fallback covers
    // text, null and absence, not another type.
    const QList<std::pair<const char*, QJsonValue>> breaks = {
        {"id", QJsonValue::Undefined},
        {"title", QJsonValue::Null},
        {"created_at", QJsonValue::Undefined},
        {"created_at", "어제"},
        {"updated_at", QJsonValue::Undefined},
        {"updated_at", 5},
        {"importance", 2},
        {"is_pinned", "yes"},
        {"created_by", 7},
        {"body", QJsonArray{}},
        {"created_by_name", false},
    };
    for (const auto& [key, value] : breaks) {
        QJsonObject r = validNotice();
        if (value.isUndefined())
            r.remove(key);
        else
            r.insert(key, value);
        EXPECT_THROW(Notice::fromJson(r), json::RowFormatError) << key;
    }
}

TEST(NoticeRecord, AttachmentSizeIsTruncatedAndItsKeysAreRequired)
{
    QJsonObject r = row(R"({"id":"a1","notice_id":"n1","file_name":"점검표.XLSX","storage_path":"n1/1_2s.xlsx",
                            "size_bytes":1536.9,"created_at":"2025-03-07T09:05:00+09:00"})");
    const NoticeAttachment attachment = NoticeAttachment::fromJson(r);
    EXPECT_EQ(attachment.fileName, QStringLiteral("점검표.XLSX"));
    EXPECT_EQ(attachment.sizeBytes, 1536);
    // A null size is accepted and stays in r, so in the loop below the removed key is what makes
    // the read throw.
    r.insert("size_bytes", QJsonValue::Null);
    EXPECT_EQ(NoticeAttachment::fromJson(r).sizeBytes, std::nullopt);
    for (const char* key : {"id", "notice_id", "file_name", "storage_path", "created_at"}) {
        QJsonObject broken = r;
        broken.remove(key);
        EXPECT_THROW(NoticeAttachment::fromJson(broken), json::RowFormatError) << key;
    }
}

} // namespace
} // namespace veltaro
