/*
 * Checks the regular assessment of a site: the list of lines proposed for a year, the replacing of
 * stored lines, and the work types kept for each site. The proposal tests put ad-hoc headers and
 * lines straight into the tables, build the seed for one site and year, and compare the hazards in
 * order. The other tests write and read through the service alone. All of them run as the
 * administrator, who is signed in before the two sites are added.
 */
#include <gtest/gtest.h>

#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "services/risk/risk_assessment_service.h"
#include "support/embedded_backend.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QJsonArray>

namespace veltaro {
namespace {

using test::insertRow;

// The sites are filled in the constructor body, not by member initialisers, so that the sign-in
// comes before them.
struct RegularAssessmentEmbedded : ::testing::Test {
    test::EmbeddedBackend backend;
    test::SiteRef site;
    test::SiteRef other;

    RegularAssessmentEmbedded()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::SampleSites::addSite(QStringLiteral("가 현장"));
        other = test::SampleSites::addSite(QStringLiteral("나 현장"));
    }

    // Stores all the given rows in a single initial record of the first site.
    void initialRows(const QList<QJsonObject>& rows)
    {
        RaInitial initial;
        initial.siteId = site.id;
        initial.rows = rows;
        RiskAssessmentService::createInitial(initial);
    }

    // Inserts a header with its lines and returns the header's id. Without a date the column is
    // left out of the insert, which makes the header undated. The lines are numbered from 0 in the
    // order given.
    QString susi(const std::optional<QString>& date, const QList<QJsonObject>& lines)
    {
        QJsonObject header{{"site_id", site.id}};
        if (date)
            header.insert("assessed_at", *date);
        const QString id = insertRow("ra_susi", header);
        int order = 0;
        // Taken by value, because the parent id and the order are added to each line before it is
        // inserted.
        for (QJsonObject line : lines) {
            line.insert("susi_id", id);
            line.insert("sort_order", order++);
            insertRow("ra_susi_items", line);
        }
        return id;
    }

    static QStringList hazards(const QList<RaRegularItem>& lines)
    {
        QStringList out;
        for (const RaRegularItem& line : lines)
            out << line.hazard;
        return out;
    }
};

TEST_F(RegularAssessmentEmbedded, SeedTakesInitialRowsFirstAndDropsRepeatedKeys)
{
    // The spaces around the hazard and the fraction in the severity matter: the seed has to match
    // the trimmed text, and 2.7 comes out as 2, where rounding would give 3.
    initialRows({QJsonObject{{"rep_work", "가설"},
                             {"sub_work", "비계"},
                             {"hazard", " 떨어짐 "},
                             {"measure", "안전대"},
                             {"accident_type", "추락"},
                             {"frequency", 3},
                             {"severity", 2.7}}});
    // Work type, sub-work, hazard and measure form the key, compared after trimming. Lines one and
    // four repeat the initial row and are dropped, whatever their accident type or owner. Spaces
    // inside a word and the case of letters do make a new key, so lines two, three, five and six
    // stay. The last has a blank hazard and is dropped. One initial row plus seven lines minus
    // three leaves five.
    susi("2026-04-01",
         {QJsonObject{{"rep_work", " 가설 "},
                      {"sub_work", "비계 "},
                      {"hazard", "떨어짐"},
                      {"measure", " 안전대"},
                      {"accident_type", "다른 형태"},
                      {"frequency", 1}},
          QJsonObject{{"rep_work", "가설"}, {"sub_work", "비계"}, {"hazard", "떨 어짐"}, {"measure", "안전대"}},
          QJsonObject{{"rep_work", "가설"}, {"sub_work", "비계"}, {"hazard", "떨어짐"}, {"measure", "안전 대"}},
          QJsonObject{
              {"rep_work", "가설"}, {"sub_work", "비계"}, {"hazard", "떨어짐"}, {"measure", "안전대"}, {"owner", "김"}},
          QJsonObject{{"rep_work", "Ab"}, {"hazard", "감전"}}, QJsonObject{{"rep_work", "ab"}, {"hazard", "감전"}},
          QJsonObject{{"hazard", "  "}}});

    const QList<RaRegularItem> seed = RiskAssessmentService::buildRegularSeed(site.id, 2026);
    // "Ab" < "ab" < "가설" code unit by code unit.
    EXPECT_EQ(hazards(seed), QStringList({"감전", "감전", "떨어짐", "떨 어짐", "떨어짐"}));
    ASSERT_EQ(seed.size(), 5);
    // The two Latin work types sort first, so index 2 is the line that came from the initial row.
    const RaRegularItem& first = seed[2];
    EXPECT_EQ(first.accidentType, QStringLiteral("추락")) << "the initial row wins over the ad-hoc line";
    EXPECT_EQ(first.frequency, 3);
    EXPECT_EQ(first.severity, 2);
    // The dropped line had an owner; it is not merged into the line that was kept.
    EXPECT_FALSE(first.owner);
    EXPECT_EQ(seed[0].repWork, QStringLiteral("Ab"));
    EXPECT_EQ(seed[1].repWork, QStringLiteral("ab"));
    // Seed lines are proposals that are not stored yet, so they have neither an id nor a parent.
    EXPECT_TRUE(seed[0].id.isEmpty());
    EXPECT_TRUE(seed[0].regularId.isEmpty());
}

TEST_F(RegularAssessmentEmbedded, SeedTakesTheYearsAndUndatedAdHocLinesWithBlankWorkTypesLast)
{
    // Dated one day before the requested year begins, so it must not appear.
    susi("2025-12-31", {QJsonObject{{"rep_work", "가설"}, {"hazard", "지난해"}}});
    susi(std::nullopt, {QJsonObject{{"rep_work", "  "}, {"hazard", "날짜 없음"}}});
    susi("2026-02-01", {QJsonObject{{"hazard", "공종 없음"}}, QJsonObject{{"rep_work", "토공"}, {"hazard", "올해"}}});
    const QString elsewhere = insertRow("ra_susi", {{"site_id", other.id}, {"assessed_at", "2026-02-01"}});
    insertRow("ra_susi_items", {{"susi_id", elsewhere}, {"hazard", "다른 현장"}});

    const QList<RaRegularItem> seed = RiskAssessmentService::buildRegularSeed(site.id, 2026);
    // A missing work type and one made of spaces count alike as blank, so both come after the
    // named one.
    EXPECT_EQ(hazards(seed), QStringList({"올해", "공종 없음", "날짜 없음"}));
    // The other site's only header is dated 2026, so its seed for 2025 is empty.
    EXPECT_TRUE(RiskAssessmentService::buildRegularSeed(other.id, 2025).isEmpty());
}

TEST_F(RegularAssessmentEmbedded, ReplacingLinesKeepsTheOldOnesWhenTheInsertFails)
{
    RaRegular header;
    header.siteId = site.id;
    header.siteName = site.name;
    const RaRegular stored = RiskAssessmentService::createRegular(header);
    EXPECT_FALSE(stored.year) << "a null year is written and read back as none";
    RaRegularItem kept;
    kept.hazard = QStringLiteral("기존");
    kept.workerOpinion = true;
    // The same line is passed twice with order 7; the second copy comes back with 1, its position
    // in the list.
    kept.sortOrder = 7;
    const QList<RaRegularItem> first = RiskAssessmentService::replaceRegularItems(stored.id, {kept, kept});
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1].sortOrder, 1);
    EXPECT_EQ(first[1].regularId, stored.id);

    // Only the insert of new lines is refused, which is the step where a replacement could lose
    // the old ones.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_regular_items", "POST"); });
    RaRegularItem fresh;
    fresh.hazard = QStringLiteral("새 줄");
    EXPECT_ANY_THROW(RiskAssessmentService::replaceRegularItems(stored.id, {fresh}));
    backend.refuseWhen({});
    EXPECT_EQ(hazards(RiskAssessmentService::listRegularItems(stored.id)), QStringList({"기존", "기존"}));

    // An empty list is a valid replacement: it clears the lines and returns none.
    EXPECT_TRUE(RiskAssessmentService::replaceRegularItems(stored.id, {}).isEmpty());
    EXPECT_TRUE(RiskAssessmentService::listRegularItems(stored.id).isEmpty());
}

TEST_F(RegularAssessmentEmbedded, WorkTypesAreKeptPerSiteByName)
{
    const RaWorkType added = RiskAssessmentService::addWorkType(QStringLiteral("토공"), site.id);
    EXPECT_FALSE(added.id.isEmpty());
    EXPECT_EQ(added.name, QStringLiteral("토공"));
    // Added after the first work type but listed before it, so the list is sorted by name and not
    // by time of adding.
    RiskAssessmentService::addWorkType(QStringLiteral("가설"), site.id);
    RiskAssessmentService::addWorkType(QStringLiteral("철골"), other.id);

    QStringList names;
    for (const RaWorkType& type : RiskAssessmentService::listWorkTypes(site.id))
        names << type.name;
    EXPECT_EQ(names, QStringList({"가설", "토공"}));
    EXPECT_EQ(RiskAssessmentService::listWorkTypes().size(), 3) << "without a site: every site's";

    RiskAssessmentService::deleteWorkType(added.id);
    EXPECT_EQ(RiskAssessmentService::listWorkTypes(site.id).size(), 1);
}

} // namespace
} // namespace veltaro
