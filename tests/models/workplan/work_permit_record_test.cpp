/*
 * Pins how permit rows become records and go back out as inserts. The header test feeds loosely
 * typed JSON to fromMap and expects text or empty values, while the child-row test expects
 * json::RowFormatError for values of the wrong type. Both end by checking exactly which keys
 * toInsert writes.
 */
#include "models/kit/json_fields.h"
#include "models/workplan/work_permit.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

TEST(WorkPermitRecordTest, HeaderReadsKindsAsTextAndAnyOtherSignaturesAsEmpty)
{
    EXPECT_EQ(WorkPermitLog::fromMap({{"id", "p"}, {"work_types", QJsonArray{3, true}}}).workTypes,
              (QStringList{"3", "true"}));
    EXPECT_TRUE(WorkPermitLog::fromMap({{"id", "p"}, {"work_types", QJsonValue::Null}}).workTypes.isEmpty());
    // An object written as text counts as no signatures here, unlike the sections of WorkPlanLog,
    // which are also parsed from text.
    for (const QJsonValue& signatures :
         {QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray{1}), QJsonValue("{\"approval\":{}}")})
        EXPECT_TRUE(WorkPermitLog::fromMap({{"id", "p"}, {"signatures", signatures}}).signatures.isEmpty());
    // A seal with an empty image is kept as stored; reading does not filter seats.
    const QJsonObject seals{{"approval", QJsonObject{{"writer", QJsonObject{{"img", ""}}}}}};
    EXPECT_EQ(WorkPermitLog::fromMap({{"id", "p"}, {"signatures", seals}}).signatures, seals);

    WorkPermitLog log;
    log.permitDate = QDateTime(QDate(2025, 3, 7), QTime(23, 59)).date();
    const QJsonObject insert = log.toInsert();
    EXPECT_EQ(insert.value("permit_date").toString(), "2025-03-07");
    // No key is written for write_date or id, while an empty work type list still goes out as [].
    EXPECT_FALSE(insert.contains("write_date"));
    EXPECT_FALSE(insert.contains("id"));
    EXPECT_EQ(insert.value("work_types").toArray(), QJsonArray());
}

TEST(WorkPermitRecordTest, ChildRowsReadStrictly)
{
    const QJsonObject base{{"id", "c1"}, {"permit_id", "p1"}};
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject row = base;
        row.insert(key, value);
        return row;
    };
    EXPECT_EQ(WorkPermitCheck::fromMap(with("done", true)).done, std::optional(true));
    // A null and a missing "done" both mean unanswered, which stays distinct from false.
    EXPECT_EQ(WorkPermitCheck::fromMap(with("done", QJsonValue::Null)).done, std::nullopt);
    EXPECT_EQ(WorkPermitCheck::fromMap(base).done, std::nullopt);
    EXPECT_THROW(WorkPermitCheck::fromMap(with("done", "yes")), json::RowFormatError);
    // A fraction is cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(WorkPermitRisk::fromMap(with("sort_order", 2.7)).sortOrder, 2);
    EXPECT_EQ(WorkPermitRisk::fromMap(base).sortOrder, 0);
    EXPECT_THROW(WorkPermitRisk::fromMap(with("sort_order", "2")), json::RowFormatError);
    EXPECT_THROW(WorkPermitManager::fromMap({{"id", "m1"}}), json::RowFormatError) << "the permit id is required";
    EXPECT_THROW(WorkPermitManager::fromMap({{"id", 4}, {"permit_id", "p1"}}), json::RowFormatError);

    // The unset note is written as an explicit null, and false is kept as an answer.
    const WorkPermitCheck check{.id = "c1", .permitId = "p1", .label = "확인", .done = false, .sortOrder = 3};
    EXPECT_EQ(
        check.toInsert(),
        (QJsonObject{
            {"permit_id", "p1"}, {"label", "확인"}, {"done", false}, {"note", QJsonValue::Null}, {"sort_order", 3}}));
    EXPECT_EQ(WorkPermitManager{.role = "작업지휘자"}.sealKey(), "leader");
    // Other roles, and no role at all, fall back to the supervisor's seal.
    for (const std::optional<QString>& role :
         {std::optional<QString>("관리감독자"), std::optional<QString>("반장"), std::optional<QString>()})
        EXPECT_EQ(WorkPermitManager{.role = role}.sealKey(), "supervisor");
}
