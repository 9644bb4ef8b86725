/*
 * Checks how worker profiles and TBM workers are read from rows, copied and written back. Profile
 * tests use sample() as a filled record and compare the results of toMap(), copyWith() and
 * cloneWith() with it. The two copies differ in identity: copyWith() keeps the id and creation
 * time, while cloneWith() drops both so that the result stands as a new record. The last test
 * covers the smaller TbmWorker, whose insert row leaves out some unset columns where a profile
 * writes null.
 */
#include "models/kit/json_fields.h"
#include "models/sites/tbm_worker.h"
#include "models/sites/worker_profile.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace veltaro {
namespace {

WorkerProfile sample()
{
    // The log id, signature, photo and medication are filled so that the copy tests can tell a
    // kept value from a default one.
    WorkerProfile p = WorkerProfile::fromJson(QJsonObject{{"id", "w1"},
                                                          {"site_id", "s1"},
                                                          {"submit_date", "2025-03-05"},
                                                          {"edu_category", "hire"},
                                                          {"doc_no", 2.0},
                                                          {"worker_name", "김철수"},
                                                          {"resident_no", "900101-1234567"},
                                                          {"company_name", "가나건설"},
                                                          {"photo_urls", QJsonArray{"https://x/p1.jpg"}},
                                                          {"signature_url", "https://x/s.png"},
                                                          {"education_log_id", "log-1"},
                                                          {"created_at", "2025-03-05T09:00:00+09:00"},
                                                          {"medication", true}});
    return p;
}

TEST(WorkerProfileTest, ReadingToleratesMissingAndNullValues)
{
    // Apart from the id, a profile can be read with its columns missing or null.
    const WorkerProfile p = WorkerProfile::fromJson(QJsonObject{{"id", "w1"},
                                                                {"photo_urls", QJsonValue()},
                                                                {"drinking_yesterday", QJsonValue()},
                                                                {"privacy_agreed", QJsonValue()},
                                                                {"doc_no", 3.9},
                                                                {"symptoms", QJsonArray{"두통", 7}}});
    EXPECT_TRUE(p.photoUrls.isEmpty());
    // A null answer stays unknown, but a null consent on the next line reads as false, so the two
    // must not share one way of reading.
    EXPECT_EQ(p.drinkingYesterday, std::nullopt);
    EXPECT_FALSE(p.privacyAgreed);
    // Fractions are cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(p.docNo, 3);
    // The number 7 is turned into text instead of being dropped or failing the row.
    EXPECT_EQ(p.symptoms, (QStringList{"두통", "7"}));
    EXPECT_EQ(p.createdAt, std::nullopt);

    const QJsonObject row = p.toMap();
    EXPECT_EQ(row.value("photo_urls").toArray(), QJsonArray());
    // True only when the key is present with null, so the unknown answer survives a round trip and
    // does not turn into false.
    EXPECT_TRUE(row.value("drinking_yesterday").isNull());
    EXPECT_EQ(row.value("privacy_agreed"), QJsonValue(false));
}

TEST(WorkerProfileTest, BadRowsFailToRead)
{
    EXPECT_THROW(WorkerProfile::fromJson(QJsonObject{{"worker_name", "x"}}), json::RowFormatError);
    // A date that is present must be readable. A missing one is tolerated, but day-first text and
    // "yesterday" fail the row.
    EXPECT_THROW(WorkerProfile::fromJson(QJsonObject{{"id", "w"}, {"submit_date", "05/03/2025"}}),
                 json::RowFormatError);
    EXPECT_THROW(WorkerProfile::fromJson(QJsonObject{{"id", "w"}, {"created_at", "yesterday"}}), json::RowFormatError);
}

TEST(WorkerProfileTest, WritesTheTwentyNineColumnsOnly)
{
    const QJsonObject row = sample().toMap();
    QStringList keys = WorkerProfile::writtenColumns();
    EXPECT_EQ(keys.size(), 29);
    // QJsonObject returns its keys sorted, so the column list has to be sorted before the two can
    // be compared.
    keys.sort();
    EXPECT_EQ(row.keys(), keys) << "never id, created_at or deleted_at";
    EXPECT_EQ(row.value("submit_date").toString(), "2025-03-05");
    // The sample has no birth date, and the column is still written, as null; this keeps the key
    // count at 29 whatever is filled in.
    EXPECT_TRUE(row.value("birth_date").isNull());
    EXPECT_EQ(row.value("doc_no").toInt(), 2);
    EXPECT_EQ(row.value("medication"), QJsonValue(true));
}

TEST(WorkerProfileTest, CopyWithOnlyChangesTheAssignment)
{
    const WorkerProfile source = sample();
    const WorkerProfile moved = source.copyWith(QStringLiteral("log-2"));
    EXPECT_EQ(moved.educationLogId, QStringLiteral("log-2"));
    EXPECT_EQ(moved.id, source.id);
    EXPECT_EQ(moved.createdAt, source.createdAt);
    // The sample holds log-1, so an empty result shows that passing true with no id clears the
    // link.
    EXPECT_EQ(source.copyWith(std::nullopt, true).educationLogId, std::nullopt);
}

TEST(WorkerProfileTest, CloneWithKeepsThePersonUnderANewSetKey)
{
    const WorkerProfile source = sample();
    // The company, special work number and date come from the arguments, so 2025-03-05 becomes
    // 2025-04-01. The site, resident number, photos, signature and medication answer come from the
    // source.
    const WorkerProfile copy =
        source.cloneWith(QStringLiteral("다라산업"), 4, QStringLiteral("special"), std::nullopt, 26, QDate(2025, 4, 1));
    EXPECT_EQ(copy.id, QString());
    EXPECT_EQ(copy.createdAt, std::nullopt);
    EXPECT_EQ(copy.educationLogId, std::nullopt) << "a copy without a log waits";
    EXPECT_EQ(copy.siteId, source.siteId);
    EXPECT_EQ(copy.companyName, QStringLiteral("다라산업"));
    EXPECT_EQ(copy.specialWorkNo, 26);
    EXPECT_EQ(copy.submitDate, QDate(2025, 4, 1));
    EXPECT_EQ(copy.residentNo, source.residentNo);
    EXPECT_EQ(copy.photoUrls, source.photoUrls);
    EXPECT_EQ(copy.signatureUrl, source.signatureUrl);
    EXPECT_EQ(copy.medication, source.medication);
}

TEST(TbmWorkerTest, InsertRowCarriesOnlyHeldOptionalColumns)
{
    TbmWorker bare;
    bare.name = QStringLiteral("홍길동");
    // The whole object is compared, so this also rules out id, site_id and signature. A missing
    // work type is sent as empty text, not left out.
    EXPECT_EQ(bare.toInsert(), (QJsonObject{{"work_type", ""}, {"name", "홍길동"}}));

    // The members are set by position: id, site, work type, name, signature. Reordering them in
    // the struct would silently mix up these texts.
    TbmWorker full{QStringLiteral("id-1"), QStringLiteral("s1"), QStringLiteral("형틀"), QStringLiteral("이몽룡"),
                   QStringLiteral("iVBOR")};
    // The id is held here and still does not appear in the insert row.
    EXPECT_EQ(full.toInsert().keys(), (QStringList{"name", "signature", "site_id", "work_type"}));

    const TbmWorker read = TbmWorker::fromMap(QJsonObject{{"id", "t1"}});
    EXPECT_EQ(read.name, QString());
    // Reading keeps a missing work type unset, although writing sends it as empty text.
    EXPECT_EQ(read.workType, std::nullopt);
    EXPECT_FALSE(read.hasSignature());
    EXPECT_THROW(TbmWorker::fromMap(QJsonObject{{"name", "x"}}), json::RowFormatError);
}

} // namespace
} // namespace veltaro
