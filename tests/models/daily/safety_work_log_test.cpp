/*
 * Checks the daily safety work log row and the helpers that read its free-form content object.
 * Rows are strict about ids, dates and types, with a few tolerated gaps. The content helpers turn
 * scalars into text, take older one-line checks as well as objects, and refuse lists of the wrong
 * shape.
 */
#include "models/daily/safety_work_log.h"

#include "models/kit/json_fields.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {

// Builds a valid row, applies the overrides, then removes one key. Removal comes last, so it wins
// over an override of the same key; left at its default it removes nothing.
QJsonObject row(const QJsonObject& overrides, const QString& removed = {})
{
    QJsonObject r{{"id", "l1"},
                  {"site_id", "s1"},
                  {"log_date", "2025-03-07"},
                  {"content", QJsonObject{{"weather", "맑음"}}},
                  {"pdf_url", QJsonValue()},
                  {"created_by", QJsonValue()},
                  {"created_at", "2025-03-07T09:00:00+09:00"},
                  {"updated_at", "2025-03-07T09:00:00+09:00"},
                  {"deleted_at", QJsonValue()},
                  {"attendance_auto_at", "2025-03-07T17:05:00+09:00"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        r.insert(it.key(), it.value());
    r.remove(removed);
    return r;
}

} // namespace

TEST(SafetyWorkLog, ReadsAStoredRow)
{
    const SafetyWorkLog log = SafetyWorkLog::fromMap(row({}));
    EXPECT_EQ(log.id, "l1");
    EXPECT_EQ(log.siteId, "s1");
    EXPECT_EQ(log.logDate, QDate(2025, 3, 7));
    EXPECT_EQ(log.content.value("weather").toString(), "맑음");
    // A fatal check, since the next line dereferences the optional.
    ASSERT_TRUE(log.attendanceAutoAt);
    // 17 is the hour in the stamp's own +09:00 offset; the same instant in UTC would be hour 8.
    EXPECT_EQ(log.attendanceAutoAt->time().hour(), 17);
}

TEST(SafetyWorkLog, ToleratesANullContentAndAnUnreadableStamp)
{
    // Null and missing content both read as an empty object. An unreadable attendance_auto_at
    // becomes absent, whereas an unreadable deleted_at fails the row in the next test.
    const SafetyWorkLog log = SafetyWorkLog::fromMap(row({{"content", QJsonValue()}, {"attendance_auto_at", "abc"}}));
    EXPECT_TRUE(log.content.isEmpty());
    EXPECT_FALSE(log.attendanceAutoAt);
    EXPECT_TRUE(SafetyWorkLog::fromMap(row({}, "content")).content.isEmpty());
}

TEST(SafetyWorkLog, RefusesMalformedRows)
{
    // Cases that leave out the third member get an empty key to remove, so their override alone
    // breaks the row.
    const struct {
        const char* what;
        QJsonObject overrides;
        QString removed;
    } cases[] = {
        {"no log date", {}, "log_date"},
        {"impossible log date", {{"log_date", "2025-13-40"}}},
        {"content as a list", {{"content", QJsonArray{1}}}},
        {"content as text", {{"content", "{}"}}},
        {"pdf_url a number", {{"pdf_url", 3}}},
        {"no created_at", {}, "created_at"},
        {"updated_at null", {{"updated_at", QJsonValue()}}},
        {"deleted_at unreadable", {{"deleted_at", "gestern"}}},
        {"no id", {}, "id"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(SafetyWorkLog::fromMap(row(c.overrides, c.removed)), json::RowFormatError) << c.what;
}

TEST(WorkLogContent, SplitsLegacyMustChecksAtTheLastColon)
{
    // "a:b:c" splits into "a:b" and "c", so an item may itself contain colons. Text without a
    // colon becomes the item and gets the default result "이상없음". Spaces around both halves are
    // trimmed.
    const struct {
        QString text;
        MustCheck split;
    } cases[] = {
        {"분전반 : 이상없음", {"분전반", "이상없음"}},
        {"a:b:c", {"a:b", "c"}},
        {"abc", {"abc", "이상없음"}},
        {" 보호구 :불량 ", {"보호구", "불량"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkLogContent::splitLegacyMustCheck(c.text), c.split) << c.text.toStdString();

    // Objects and older one-line texts may be mixed in one list. An object without a result gives
    // empty text, not the default used for split text, and the number 5 is read as "5".
    const QJsonObject content{
        {"must_checks", QJsonArray{QJsonObject{{"item", "분전반"}}, "보호구: 양호", QJsonObject{{"result", 5}}}}};
    EXPECT_EQ(WorkLogContent::mustCheckList(content),
              (QList<MustCheck>{{"분전반", ""}, {"보호구", "양호"}, {"", "5"}}));
}

TEST(WorkLogContent, ReadsScalarsByTheirTextAndRefusesListsOfTheWrongShape)
{
    const QJsonObject content{{"staff_count", 5},
                              {"weather", QJsonValue()},
                              {"workers", QJsonArray{QJsonObject{{"job", "철근"}}, "형틀"}},
                              {"risk_works", "고소작업"}};
    EXPECT_EQ(WorkLogContent::text(content, "staff_count"), "5");
    EXPECT_EQ(WorkLogContent::text(content, "weather"), "");
    EXPECT_EQ(WorkLogContent::text(content, "opinions"), "");
    // A missing key counts as an empty list, but a key holding plain text throws, as "risk_works"
    // does below.
    EXPECT_TRUE(WorkLogContent::list(content, "equipment").isEmpty());
    // One plain text among the objects fails the whole list; it is not skipped.
    EXPECT_THROW(WorkLogContent::objects(content, "workers"), json::RowFormatError);
    EXPECT_THROW(WorkLogContent::list(content, "risk_works"), json::RowFormatError);
    // Pins the number of editor keys and both ends of their order, so adding or moving a key at
    // either end must be reflected here.
    EXPECT_EQ(WorkLogContent::editorKeys().size(), 18);
    EXPECT_EQ(WorkLogContent::editorKeys().first(), "site_name");
    EXPECT_EQ(WorkLogContent::editorKeys().last(), "approval_manager_seal");
}
