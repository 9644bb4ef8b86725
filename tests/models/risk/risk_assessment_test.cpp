/*
 * Checks risk grading and the records of a risk assessment: library entries, initial, occasional
 * (susi) and regular assessments, and the lines of the last two. Reading is lenient about absent
 * values, fractions and bad dates, but strict about ids and parent keys. Writing goes through
 * toInsert, which leaves out the id, so the round trip at the end has to add it again before
 * reading. Frequency and severity feed both the level and the total of a line.
 */
#include <gtest/gtest.h>

#include "models/kit/json_fields.h"
#include "models/risk/ra_grade.h"
#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"

#include <QJsonArray>

namespace veltaro {
namespace {

TEST(RaGrade, LevelFollowsTheProductOfFrequencyAndSeverity)
{
    struct Case {
        int frequency, severity;
        const char* level;
    };
    // Products 1 and 2 give 하, 3 and 4 give 중, and 6 and 9 give 상, so 1x3 and 2x2 share a level. A
    // frequency of 0 makes the product 0 and stays in the lowest level.
    for (const Case& c : {Case{1, 1, "하"}, Case{1, 2, "하"}, Case{1, 3, "중"}, Case{2, 2, "중"}, Case{2, 3, "상"},
                          Case{3, 3, "상"}, Case{0, 3, "하"}}) {
        EXPECT_EQ(RaGrade::level(c.frequency, c.severity), QString::fromUtf8(c.level))
            << c.frequency << "x" << c.severity;
    }
}

TEST(RaRecords, MissingValuesTakeTheirDefaults)
{
    // A null source takes the default just as an absent one would, and that default differs by
    // record: 엑셀 here, 용역 for the initial assessment below.
    const RaLibraryItem entry = RaLibraryItem::fromMap({{"id", "l1"}, {"source", QJsonValue()}});
    EXPECT_EQ(entry.source, QStringLiteral("엑셀"));
    EXPECT_EQ(entry.hazard, "");
    EXPECT_EQ(entry.frequency, 1);
    EXPECT_EQ(entry.severity, 1);
    EXPECT_FALSE(entry.workerOpinion);
    EXPECT_FALSE(entry.createdBy);

    const RaInitial initial = RaInitial::fromMap({{"id", "i1"}, {"rows", QJsonValue()}});
    EXPECT_EQ(initial.source, QStringLiteral("용역"));
    EXPECT_TRUE(initial.isOriginal());

    const RaSusiItem item = RaSusiItem::fromMap({{"id", "s1"}, {"susi_id", "h1"}, {"hazard", QJsonValue()}});
    EXPECT_EQ(item.hazard, "");
    EXPECT_EQ(item.sortOrder, 0);
    EXPECT_EQ(item.level(), QStringLiteral("하"));
}

TEST(RaRecords, NumbersKeepTheirIntegerPart)
{
    // Fractions are cut toward zero, so -1.5 gives -1 and not -2. The severity is not forced into
    // the grading range either: the negative value stays.
    const RaRegularItem item = RaRegularItem::fromMap(
        {{"id", "r1"}, {"regular_id", "h1"}, {"frequency", 2.7}, {"severity", -1.5}, {"sort_order", 3.99}});
    EXPECT_EQ(item.frequency, 2);
    EXPECT_EQ(item.severity, -1);
    EXPECT_EQ(item.sortOrder, 3);
    EXPECT_EQ(RaRegular::fromMap({{"id", "h1"}, {"year", 2025.9}}).year, 2025);
    // A value far outside int is clamped, never cast.
    EXPECT_EQ(RaLibraryItem::fromMap({{"id", "l"}, {"frequency", 1e300}}).frequency, std::numeric_limits<int>::max());
}

TEST(RaRecords, DatesAreReadLeniently)
{
    EXPECT_EQ(RaSusi::fromMap({{"id", "s"}, {"assessed_at", "2026-06-05"}}).assessedAt, QDate(2026, 6, 5));
    EXPECT_EQ(RaSusi::fromMap({{"id", "s"}, {"assessed_at", "2026-06-05T00:00:00+00:00"}}).assessedAt,
              QDate(2026, 6, 5));
    EXPECT_FALSE(RaSusi::fromMap({{"id", "s"}, {"assessed_at", "어제"}}).assessedAt);
    // A number in the date column is forgiven here and reads as no date, unlike the sheet_date of
    // a photo sheet, which throws.
    EXPECT_FALSE(RaRegular::fromMap({{"id", "s"}, {"assessed_at", 20260605}}).assessedAt);
}

TEST(RaRecords, IdsAndParentKeysMustBeText)
{
    EXPECT_THROW(RaSusi::fromMap({{"site_id", "x"}}), json::RowFormatError);
    EXPECT_THROW(RaSusiItem::fromMap({{"id", "x"}}), json::RowFormatError);
    // A parent key that is a number is not turned into text but refuses the line.
    EXPECT_THROW(RaRegularItem::fromMap({{"id", "x"}, {"regular_id", 7}}), json::RowFormatError);
}

TEST(RaRecords, InsertMapsWriteSiteAndDateOnlyWhenSet)
{
    RaInitial initial;
    initial.source = RaInitial::sourceDirect;
    initial.rows = {QJsonObject{{"hazard", "떨어짐"}}};
    const QJsonObject row = initial.toInsert();
    EXPECT_FALSE(row.contains("site_id"));
    EXPECT_FALSE(row.contains("id"));
    // An absent key would give an undefined value, for which isNull() is false, so this also
    // proves that the title is written.
    EXPECT_TRUE(row.value("title").isNull());
    EXPECT_EQ(row.value("rows").toArray().size(), 1);

    RaSusi susi{.id = "", .siteId = QStringLiteral("site-1"), .siteName = QStringLiteral("현장")};
    EXPECT_FALSE(susi.toInsert().contains("assessed_at"));
    susi.assessedAt = QDate(2026, 3, 7);
    EXPECT_EQ(susi.toInsert().value("assessed_at").toString(), "2026-03-07");
    EXPECT_EQ(susi.toInsert().value("site_id").toString(), "site-1");
    EXPECT_TRUE(RaRegular{}.toInsert().value("year").isNull());

    RaLibraryItem entry;
    entry.id = "l1";
    entry.createdBy = QStringLiteral("user-1");
    const QJsonObject libraryRow = entry.toInsert();
    EXPECT_FALSE(libraryRow.contains("id"));
    // created_by is set on the entry and still not sent.
    EXPECT_FALSE(libraryRow.contains("created_by"));
    EXPECT_FALSE(libraryRow.contains("site_id"));
}

TEST(RaRecords, LinesRoundTripThroughTheirInsertMaps)
{
    // The values are kept away from empty and zero, so a column lost on writing or reading would
    // break the equality below.
    RaSusiItem item;
    item.id = "x";
    item.susiId = "h1";
    item.repWork = QStringLiteral("가설공사");
    item.hazard = QStringLiteral("추락");
    item.frequency = 2;
    item.severity = 3;
    item.workerOpinion = true;
    item.sortOrder = 4;
    QJsonObject row = item.toInsert();
    EXPECT_FALSE(row.contains("id"));
    EXPECT_TRUE(row.contains("work_type_id")) << "nulls are written";
    row.insert("id", "x");
    EXPECT_EQ(RaSusiItem::fromMap(row), item);
    // Frequency 2 times severity 3.
    EXPECT_EQ(item.total(), 6);
}

} // namespace
} // namespace veltaro
