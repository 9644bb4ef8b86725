/*
 * Checks how memo, work plan and work permit rows are read from JSON, and how a permit is written
 * for insert. The readers differ in strictness: a memo throws on a missing id or a value of the
 * wrong kind, while a plan opens even without an id and turns a number into text. A permit sits
 * between them, lenient about its lists and date but not about an id that is a number.
 */
#include "models/home/home_memo.h"
#include "models/kit/json_fields.h"
#include "models/workplan/work_permit.h"
#include "models/workplan/work_plan.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

TEST(HomeMemoRecordTest, ReadsRowsAndRefusesWrongKinds)
{
    const HomeMemo memo = HomeMemo::fromMap({{"id", "m1"},
                                             {"content", "메모"},
                                             {"memo_date", "2026-03-05"},
                                             {"is_favorite", true},
                                             {"category", "daily"},
                                             {"site_id", QJsonValue()}});
    EXPECT_EQ(memo.memoDate, QDate(2026, 3, 5));
    EXPECT_TRUE(memo.isFavorite);
    // 2026-02-30 has the right shape but is no calendar day, so the memo is accepted without a
    // date.
    const HomeMemo bare = HomeMemo::fromMap({{"id", "m2"}, {"memo_date", "2026-02-30"}});
    EXPECT_EQ(bare.content, "");
    EXPECT_FALSE(bare.memoDate.has_value()) << "no valid date";
    EXPECT_FALSE(bare.isFavorite);
    EXPECT_THROW(HomeMemo::fromMap({{"content", "x"}}), json::RowFormatError);
    EXPECT_THROW(HomeMemo::fromMap({{"id", "m3"}, {"is_deleted", "no"}}), json::RowFormatError);
    EXPECT_THROW(HomeMemo::fromMap({{"id", "m3"}, {"content", 5}}), json::RowFormatError);

    EXPECT_EQ(HomeMemo::ymdKo(QDate(2026, 3, 5)), "2026-03-05(목)");
    // Sunday is the edge of the weekday names, because QDate::dayOfWeek() numbers it 7 and not 0.
    EXPECT_EQ(HomeMemo::ymdKo(QDate(2026, 3, 8)), "2026-03-08(일)");
}

TEST(WorkRecordTest, PlansAndPermitsReadTolerantly)
{
    const WorkPlanLog fromText =
        WorkPlanLog::fromMap({{"sections", R"({"equip": {"a": 1}})"}, {"write_date", "2026-03-05"}});
    EXPECT_TRUE(fromText.sections.contains("equip"));
    // The column holds a day without a time, which reads as midnight.
    EXPECT_EQ(fromText.writeDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(fromText.id, "");
    // Empty text, the text null, an array as text, cut-off JSON and a real array are all not
    // objects, so each gives empty sections instead of throwing.
    for (const QJsonValue& broken :
         {QJsonValue(""), QJsonValue("null"), QJsonValue("[1]"), QJsonValue("{oops"), QJsonValue(QJsonArray{})})
        EXPECT_TRUE(WorkPlanLog::fromMap({{"sections", broken}}).sections.isEmpty());
    EXPECT_FALSE(WorkPlanLog::fromMap({{"write_date", "03/05/2026"}}).writeDate.has_value());
    EXPECT_EQ(WorkPlanLog::fromMap({{"work_name", 42}}).workName, "42");

    const WorkPermitLog permit = WorkPermitLog::fromMap({{"id", "p1"},
                                                         {"work_types", QJsonArray{"hot_work", 3}},
                                                         {"signatures", QJsonArray{}},
                                                         {"permit_date", "bad"}});
    EXPECT_EQ(permit.workTypes, QStringList({"hot_work", "3"}));
    EXPECT_TRUE(permit.signatures.isEmpty());
    EXPECT_FALSE(permit.permitDate.has_value());
    EXPECT_TRUE(WorkPermitLog::fromMap({{"id", "p2"}, {"work_types", QJsonValue()}}).workTypes.isEmpty());
    EXPECT_THROW(WorkPermitLog::fromMap({{"id", 7}}), json::RowFormatError);

    WorkPermitLog dated;
    dated.permitDate = QDate(2025, 3, 7);
    EXPECT_EQ(dated.toInsert().value("permit_date").toString(), "2025-03-07");
    // A site that is not set is left out of the insert, not sent as null.
    EXPECT_FALSE(dated.toInsert().contains("site_id"));
}
