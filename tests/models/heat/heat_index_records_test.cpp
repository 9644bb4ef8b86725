/*
 * Checks the felt temperature calculation, the warning levels derived from it, and the records
 * that store heat rounds, heat logs and worker checklists. A temperature and humidity pair gives
 * one felt value, which maps to one of four named levels, and several levels can be reduced to the
 * highest. The records differ in strictness: a heat log forgives unreadable dates, whereas a
 * checklist refuses them.
 */
#include "models/heat/checklist_record.h"
#include "models/heat/heat_index.h"
#include "models/kit/json_fields.h"
#include "services/heat/heat_index_service.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace veltaro;

namespace {
// Text that does not parse yields an empty object, which the records then refuse for missing keys.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

TEST(HeatIndexFeelsLikeTest, FollowsTheWetBulbAndSummerFormulaWithItsLevel)
{
    struct Case {
        double t, rh, expected;
        const char* level;
    };
    // The cases reach each of the four levels and both ends of humidity, 0 and 100. Each expected
    // value lies at least 0.45 from a level boundary, the nearest being 33.45 against 33, so the
    // 0.01 tolerance cannot move a case into another level.
    for (const Case& c : {Case{30, 50, 29.53, "관심"}, Case{31, 70, 32.31, "주의"}, Case{33, 60, 33.45, "경고"},
                          Case{35, 80, 37.25, "위험"}, Case{20, 0, 15.52, "관심"}, Case{20, 100, 23.18, "관심"}}) {
        const double feels = HeatIndexService::feelsLike(c.t, c.rh);
        EXPECT_NEAR(feels, c.expected, 0.01) << c.t << " " << c.rh;
        EXPECT_EQ(HeatLevel::of(feels), QString::fromUtf8(c.level)) << c.t << " " << c.rh;
    }
}

TEST(HeatIndexFeelsLikeTest, BoundariesBelongToTheHigherLevel)
{
    // The lower bound of a level is inclusive: 31, 33 and 35 open the second, third and fourth
    // levels, and the values 0.01 below still belong to the level before.
    const QList<std::pair<double, const char*>> cases{{30.99, "관심"}, {31.0, "주의"},  {32.99, "주의"},
                                                      {33.0, "경고"},  {34.99, "경고"}, {35.0, "위험"}};
    for (const auto& [value, level] : cases)
        EXPECT_EQ(HeatLevel::of(value), QString::fromUtf8(level)) << value;
}

TEST(HeatIndexFeelsLikeTest, HighestLevelRanksTheFourNamesOnly)
{
    // The highest level stands in the middle of the list, so taking the first or the last entry
    // would fail.
    EXPECT_EQ(HeatLevel::highest({QStringLiteral("주의"), QStringLiteral("경고"), QStringLiteral("관심")}),
              QStringLiteral("경고"));
    EXPECT_EQ(HeatLevel::highest({std::nullopt, QStringLiteral("관심")}), QStringLiteral("관심"));
    // Absent, unknown and empty levels are passed over, not ranked lowest; with nothing left to
    // rank, the result is absent, as for an empty list.
    EXPECT_EQ(HeatLevel::highest({std::nullopt, QStringLiteral("매우 위험"), QString()}), std::nullopt);
    EXPECT_EQ(HeatLevel::highest({}), std::nullopt);
}

TEST(HeatIndexRecordsTest, RoundsReadNumbersAsDoublesAndRefuseOtherTypes)
{
    // sort_order is cut from 2.7 to 2, while the measured values keep their fractions and a whole
    // 31 reads as 31.0. Null and missing values both come out absent.
    const HeatIndexMeasurement m = HeatIndexMeasurement::fromMap(
        parsed(R"({"id":"r1","log_id":"L","sort_order":2.7,"temperature":31,"humidity":64.5,"feels_like":null})"));
    EXPECT_EQ(m.sortOrder, 2);
    EXPECT_EQ(m.temperature, 31.0);
    EXPECT_EQ(m.humidity, 64.5);
    EXPECT_EQ(m.feelsLike, std::nullopt);
    EXPECT_EQ(m.level, std::nullopt);

    // In turn: a quoted temperature, a number where the level text belongs, and a missing id.
    EXPECT_THROW(HeatIndexMeasurement::fromMap(parsed(R"({"id":"r1","log_id":"L","temperature":"31"})")),
                 json::RowFormatError);
    EXPECT_THROW(HeatIndexMeasurement::fromMap(parsed(R"({"id":"r1","log_id":"L","level":3})")), json::RowFormatError);
    EXPECT_THROW(HeatIndexMeasurement::fromMap(parsed(R"({"log_id":"L"})")), json::RowFormatError);
}

TEST(HeatIndexRecordsTest, LogWritesOnlyTheSetKeysBesideTheThreeTexts)
{
    // The three texts are written as null even when unset, so saving can clear them, while the
    // other unset keys are left out. The names appear in QJsonObject's sorted order.
    EXPECT_EQ(HeatIndexLog{}.toJson().keys(), (QStringList{"etc_actions", "measurer", "weather"}));
    EXPECT_TRUE(HeatIndexLog{}.toJson().value("measurer").isNull());

    HeatIndexLog log;
    log.siteId = "S";
    log.logDate = QDate(2025, 7, 1);
    log.measurer = "김측정";
    const QJsonObject json = log.toJson();
    EXPECT_EQ(json.value("log_date").toString(), "2025-07-01");
    EXPECT_EQ(json.value("site_id").toString(), "S");
    EXPECT_FALSE(json.contains("id"));
    EXPECT_FALSE(json.contains("pdf_url"));
}

TEST(HeatIndexRecordsTest, LogReadsDatesLenientlyAndNeedsItsId)
{
    // A timestamp is cut to its day, and dates that cannot be read become absent instead of
    // failing the log. The id has no such leniency: a number in its place throws.
    const HeatIndexLog log = HeatIndexLog::fromMap(
        parsed(R"({"id":"L","log_date":"2025-07-01T09:30:00","pdf_uploaded_at":"soon","measurer":null})"));
    EXPECT_EQ(log.logDate, QDate(2025, 7, 1));
    EXPECT_EQ(log.pdfUploadedAt, std::nullopt);
    EXPECT_EQ(log.measurer, std::nullopt);
    EXPECT_EQ(HeatIndexLog::fromMap(parsed(R"({"id":"L","log_date":"7월 1일"})")).logDate, std::nullopt);
    EXPECT_THROW(HeatIndexLog::fromMap(parsed(R"({"id":7})")), json::RowFormatError);
}

TEST(ChecklistRecordTest, ReadsTheWorkerAppsRow)
{
    const ChecklistRecord r = ChecklistRecord::fromMap(parsed(
        R"({"id":"c1","site_id":"S","author_name":null,"template_key":"heat_illness","category":"온열","title":"자가점검",
            "check_date":"2025-07-01","answers":{"q1":"예","q2":3,"q3":true},"heat_yes_count":2,
            "created_at":"2025-07-01T08:00:00+09:00"})"));
    // A null author reads as empty text, not as an absent value.
    EXPECT_EQ(r.authorName, "");
    EXPECT_EQ(r.checkDate, QDate(2025, 7, 1));
    // Answers may be text, numbers or booleans and are all held as text: 3 becomes "3" and true
    // becomes "true".
    EXPECT_EQ(r.answers.value("q1"), "예");
    EXPECT_EQ(r.answers.value("q2"), "3");
    EXPECT_EQ(r.answers.value("q3"), "true");
    EXPECT_EQ(r.heatYesCount, 2);
    // This row has no id, author or creation stamp and is still accepted, and null answers give an
    // empty map.
    EXPECT_TRUE(ChecklistRecord::fromMap(parsed(R"({"site_id":"S","template_key":"k","category":"c","title":"t",
                                                    "check_date":"2025-07-01","answers":null})"))
                    .answers.isEmpty());
}

TEST(ChecklistRecordTest, RefusesRowsOfTheWrongShape)
{
    // The base has no closing brace; each tail adds one bad key and closes the object. A new tail
    // must do the same, or the text would not parse and the throw would come from an empty object.
    // A count of 2.5 is refused here, unlike the sort order of a heat round, which is cut.
    const char* base = R"({"site_id":"S","template_key":"k","category":"c","title":"t","check_date":"2025-07-01")";
    for (const char* tail : {R"(,"heat_yes_count":2.5})", R"(,"answers":[1]})", R"(,"created_at":"yesterday"})",
                             R"(,"author_name":5})", R"(,"capture_url":false})"}) {
        // The joined string is a temporary that lives to the end of the full expression, so the
        // pointer from c_str() stays valid while the text is parsed.
        EXPECT_THROW(ChecklistRecord::fromMap(parsed((std::string(base) + tail).c_str())), json::RowFormatError)
            << tail;
    }
    // The required part of the row: no site_id, a day in the form "7/1", and no day at all.
    for (const char* row : {R"({"template_key":"k","category":"c","title":"t","check_date":"2025-07-01"})",
                            R"({"site_id":"S","template_key":"k","category":"c","title":"t","check_date":"7/1"})",
                            R"({"site_id":"S","template_key":"k","category":"c","title":"t"})"}) {
        EXPECT_THROW(ChecklistRecord::fromMap(parsed(row)), json::RowFormatError) << row;
    }
}
