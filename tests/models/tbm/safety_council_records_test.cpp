/*
 * Checks how safety council logs and their child rows are read from JSON and prepared for insert
 * or update. The statutory list gets the most attention: whatever the column holds, short of an
 * entry with a member of the wrong kind, it reads as five entries and is written back as five.
 * Reading tells apart values that are merely unusable, which become blank, from values of the
 * wrong kind, which raise RowFormatError. Writing tells apart columns that are left out when unset
 * from those sent as null.
 */
#include "models/kit/json_fields.h"
#include "models/tbm/safety_council.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace veltaro;

namespace {

// With present set to false the key is left out entirely, which lets the cases cover a missing
// column as well as one holding null.
QJsonObject rowWith(const QJsonValue& statutory, bool present = true)
{
    QJsonObject row{{"id", "c1"}};
    if (present)
        row.insert("statutory", statutory);
    return row;
}

QJsonObject entry(const QString& decision, const QString& note) { return {{"decision", decision}, {"note", note}}; }

// Comparing this list checks the number and the order of the entries along with their texts.
QStringList decisions(const SafetyCouncilLog& log)
{
    QStringList out;
    for (const CouncilStatutory& s : log.statutory)
        out << s.decision;
    return out;
}

} // namespace

TEST(SafetyCouncilRecordsTest, StatutoryAlwaysReadsAsFiveEntries)
{
    QJsonArray three{entry("a", ""), entry("b", ""), entry("c", "")};
    QJsonArray seven;
    for (const char* d : {"1", "2", "3", "4", "5", "6", "7"})
        seven.append(entry(d, ""));
    // Short lists are filled up with blanks and long ones cut, so seven entries keep 1 to 5.
    // Elements that are not objects take no place: "x", a, 3, null, b reads as a, b and three
    // blanks.
    const struct {
        const char* name;
        QJsonObject row;
        QStringList expected;
    } cases[] = {
        {"null", rowWith(QJsonValue::Null), {"", "", "", "", ""}},
        {"missing", rowWith({}, false), {"", "", "", "", ""}},
        {"text", rowWith("[]"), {"", "", "", "", ""}},
        {"three objects", rowWith(three), {"a", "b", "c", "", ""}},
        {"seven objects", rowWith(seven), {"1", "2", "3", "4", "5"}},
        {"non-objects skipped",
         rowWith(QJsonArray{"x", entry("a", ""), 3, QJsonValue::Null, entry("b", "")}),
         {"a", "b", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decisions(SafetyCouncilLog::fromMap(c.row)), c.expected) << c.name;
}

TEST(SafetyCouncilRecordsTest, AnEntryWithoutNoteReadsEmptyAndIsWrittenBackWithIt)
{
    const SafetyCouncilLog log =
        SafetyCouncilLog::fromMap(rowWith(QJsonArray{QJsonObject{{"decision", "07:30 합동 작업 시작"}}}));
    EXPECT_EQ(log.statutory[0], (CouncilStatutory{"07:30 합동 작업 시작", ""}));

    const QJsonArray written = log.toInsert().value("statutory").toArray();
    // ASSERT stops the test here if the size is wrong, before index 4 is read below.
    ASSERT_EQ(written.size(), 5);
    EXPECT_EQ(written[0].toObject(), entry("07:30 합동 작업 시작", ""));
    EXPECT_EQ(written[4].toObject(), entry("", ""));
}

TEST(SafetyCouncilRecordsTest, WrongKindsFailTheRow)
{
    // An element that is no object is skipped, but an object whose decision is a number fails the
    // whole row. Likewise a numeric meet_date fails, while unreadable text in that column does
    // not.
    const QJsonObject wrong[] = {
        {{"statutory", QJsonArray{QJsonObject{{"decision", 3}}}}, {"id", "c1"}}, // a member of another kind
        {{"site_id", "s"}},                                                      // no id
        {{"id", 7}},
        {{"id", "c1"}, {"round", 7}},
        {{"id", "c1"}, {"meet_date", 20250305}},
        {{"id", "c1"}, {"deleted_at", true}},
    };
    for (const QJsonObject& row : wrong)
        EXPECT_THROW(SafetyCouncilLog::fromMap(row), json::RowFormatError) << QJsonDocument(row).toJson().toStdString();
}

TEST(SafetyCouncilRecordsTest, MeetDateReadsTheDayAndLeavesOtherTextUndated)
{
    EXPECT_EQ(SafetyCouncilLog::fromMap({{"id", "c1"}, {"meet_date", "2025-03-05"}}).meetDate, QDate(2025, 3, 5));
    // The time part is cut off and the day kept as written.
    EXPECT_EQ(SafetyCouncilLog::fromMap({{"id", "c1"}, {"meet_date", "2025-03-05T09:00:00"}}).meetDate,
              QDate(2025, 3, 5));
    // Text that is no date leaves the log undated instead of failing, so one odd value does not
    // make the record unreadable.
    EXPECT_EQ(SafetyCouncilLog::fromMap({{"id", "c1"}, {"meet_date", "3월 5일"}}).meetDate, std::nullopt);
}

TEST(SafetyCouncilRecordsTest, InsertLeavesOutUnsetSiteAndDateAndSendsNullTexts)
{
    SafetyCouncilLog log;
    log.round = "제 7 차";
    QJsonObject row = log.toInsert();
    EXPECT_FALSE(row.contains("site_id"));
    // The site and the date are left out when unset, whereas an unset text such as writer is sent
    // as null.
    EXPECT_FALSE(row.contains("meet_date"));
    EXPECT_FALSE(row.contains("id"));
    // isNull() is false for a missing key, so this shows that the column is present.
    EXPECT_TRUE(row.value("writer").isNull());
    EXPECT_EQ(row.value("round").toString(), "제 7 차");

    log.siteId = "s1";
    log.meetDate = QDate(2025, 3, 4);
    row = log.toInsert();
    EXPECT_EQ(row.value("site_id").toString(), "s1");
    EXPECT_EQ(row.value("meet_date").toString(), "2025-03-04");
    // The site is set at this point, and the insert row above carries it, so the update row leaves
    // it out by rule and not for lack of a value.
    EXPECT_FALSE(log.toUpdate().contains("site_id"));
}

TEST(SafetyCouncilRecordsTest, ChildRowsReadTheirColumns)
{
    // A fractional sort order is cut, 2.9 to 2, and a missing one below becomes 0.
    const SafetyCouncilExtraRow extra =
        SafetyCouncilExtraRow::fromMap({{"id", "e1"}, {"log_id", "c1"}, {"item", "교육"}, {"sort_order", 2.9}});
    EXPECT_EQ(extra.item, "교육");
    EXPECT_EQ(extra.content, std::nullopt);
    EXPECT_EQ(extra.sortOrder, 2);
    EXPECT_EQ(SafetyCouncilExtraRow::fromMap({{"id", "e1"}, {"log_id", "c1"}}).sortOrder, 0);
    // A child row needs its own id as well as the id of its log; this row lacks the log id and the
    // next one lacks its own.
    EXPECT_THROW(SafetyCouncilExtraRow::fromMap({{"id", "e1"}}), json::RowFormatError);
    EXPECT_THROW(SafetyCouncilAttendee::fromMap({{"log_id", "c1"}}), json::RowFormatError);

    const SafetyCouncilAttendee attendee = SafetyCouncilAttendee::fromMap(
        {{"id", "a1"}, {"log_id", "c1"}, {"work_type", "철근"}, {"name", "김철수"}, {"signature", QJsonValue::Null}});
    EXPECT_EQ(attendee.signature, std::nullopt);
    // An unset attendee signature is sent as an explicit null. TbmAttendee differs here: it leaves
    // the key out.
    EXPECT_TRUE(attendee.toInsert().value("signature").isNull());
    EXPECT_TRUE(attendee.toInsert().contains("signature"));
}
