/*
 * Checks how a PPE log row is read from JSON, written back to a row, and aged against the clock.
 * Rows enter through PpeLog::fromJson, which turns absent or unusable values into defaults and
 * throws only where the id is missing, and they leave through toMap. The last test sets birthDate
 * directly and pins the shared test clock, so it has to unpin it before it ends.
 */
#include "models/heat/ppe_log.h"

#include "models/kit/json_fields.h"
#include "support/pinned_clock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

using namespace veltaro;

TEST(PpeLogTest, ReadsWhatIsMissingOrMalformedAsNothing)
{
    // A null and an absent key must read alike: two columns are null here, while the cover index,
    // the dates and the other items are not in the row at all.
    const PpeLog bare = PpeLog::fromJson({{"id", "p1"}, {"ppe_helmet", QJsonValue()}, {"photo_urls", QJsonValue()}});
    for (const QString& item : PpeLog::itemNames())
        EXPECT_FALSE(bare.issued(item)) << item.toStdString();
    EXPECT_TRUE(bare.photoUrls.isEmpty());
    EXPECT_EQ(bare.coverIndex, 0);
    EXPECT_EQ(bare.issueDate, std::nullopt);
    EXPECT_EQ(bare.company, std::nullopt);

    const QJsonObject written = bare.toMap();
    for (const PpeLog::Item& item : PpeLog::items())
        EXPECT_EQ(written.value(item.column), QJsonValue(false)) << item.column.toStdString();
    EXPECT_EQ(written.value("photo_urls"), QJsonValue(QJsonArray()));
    EXPECT_EQ(written.value("cover_index"), QJsonValue(0));

    // The fields forgive different things: 2.0 reads as 2 and the number 3 among the URLs becomes
    // the text "3", but a date with slashes or one held as a number reads as no date.
    const PpeLog odd = PpeLog::fromJson({{"id", "p2"},
                                         {"cover_index", 2.0},
                                         {"photo_urls", QJsonArray{"a", 3}},
                                         {"issue_date", "05/01/2024"},
                                         {"birth_date", 19900203}});
    EXPECT_EQ(odd.coverIndex, 2);
    EXPECT_EQ(odd.photoUrls, (QStringList{"a", "3"}));
    EXPECT_EQ(odd.issueDate, std::nullopt);
    EXPECT_EQ(odd.birthDate, std::nullopt);
    EXPECT_TRUE(odd.toMap().value("issue_date").isNull()) << "an unreadable stored date is written back as null";
    // The fraction is cut, not rounded, so 2.9 gives 2. A number held as text is not parsed and
    // gives the default 0.
    EXPECT_EQ(PpeLog::fromJson({{"id", "p3"}, {"cover_index", 2.9}}).coverIndex, 2);
    EXPECT_EQ(PpeLog::fromJson({{"id", "p3"}, {"cover_index", "2"}}).coverIndex, 0);

    EXPECT_THROW(PpeLog::fromJson({{"worker_name", "홍길동"}}), json::RowFormatError);
}

TEST(PpeLogTest, WritesTheTwentyOneColumnsAsStored)
{
    const PpeLog log = PpeLog::fromJson({{"id", "p1"},
                                         {"site_id", "s1"},
                                         {"issue_date", "2024-05-01"},
                                         {"company", ""},
                                         {"ppe_vest", true},
                                         {"ppe_mask", true},
                                         {"photo_urls", QJsonArray{"u1", "u2"}},
                                         {"cover_index", 1},
                                         {"pdf_url", "x"},
                                         {"created_at", "2024-05-01T09:00:00Z"},
                                         {"deleted_at", QJsonValue()}});
    const QJsonObject row = log.toMap();
    QStringList columns = PpeLog::writtenColumns();
    EXPECT_EQ(columns.size(), 21);
    EXPECT_EQ(columns.first(), "site_id");
    EXPECT_EQ(columns.last(), "cover_index");
    // QJsonObject::keys() comes back sorted, so the declared order is checked first and the list
    // is sorted only for this comparison of the whole set.
    columns.sort();
    EXPECT_EQ(row.keys(), columns) << "never id, pdf_url, created_at or deleted_at";

    EXPECT_EQ(row.value("issue_date").toString(), "2024-05-01");
    EXPECT_EQ(row.value("company"), QJsonValue(QString())) << "an empty text stays empty";
    EXPECT_TRUE(row.value("phone").isNull()) << "an absent text is written as null";
    EXPECT_EQ(row.value("ppe_vest"), QJsonValue(true));
    EXPECT_EQ(row.value("ppe_helmet"), QJsonValue(false));
    EXPECT_EQ(row.value("photo_urls").toArray(), (QJsonArray{"u1", "u2"}));
    EXPECT_EQ(row.value("cover_index"), QJsonValue(1));

    EXPECT_EQ(PpeLog::itemNames(), (QStringList{"안전모", "안전화", "안전조끼", "안전대", "보안경", "방진마스크"}));
    EXPECT_TRUE(log.issued("안전조끼"));
    EXPECT_TRUE(log.issued("방진마스크"));
    EXPECT_FALSE(log.issued("안전모"));
    // The whole item name has to match: an unknown name, and 조끼 as a mere part of 안전조끼, both count
    // as not issued.
    EXPECT_FALSE(log.issued("기타"));
    EXPECT_FALSE(log.issued("조끼"));
}

TEST(PpeLogTest, AgeCountsFullYearsOnTheClocksDay)
{
    PpeLog log;
    log.birthDate = QDate(2000, 3, 15);
    // Born on 15 March 2000: the day before the birthday in 2025 gives 24, the birthday itself 25.
    // The day of birth gives 0, and a day before it gives no age rather than -1.
    const struct {
        QDate today;
        std::optional<int> age;
    } cases[] = {
        {QDate(2025, 3, 14), 24}, {QDate(2025, 3, 15), 25},           {QDate(2025, 2, 28), 24},
        {QDate(2000, 3, 15), 0},  {QDate(2000, 3, 14), std::nullopt},
    };
    for (const auto& c : cases) {
        // One minute before midnight, a clock read only slightly late would turn 14 March into the
        // birthday and 24 into 25.
        test::pinClock(QDateTime(c.today, QTime(23, 59)));
        EXPECT_EQ(log.age(), c.age) << c.today.toString(Qt::ISODate).toStdString();
    }
    log.birthDate.reset();
    EXPECT_EQ(log.age(), std::nullopt);
    // EXPECT failures do not leave the test, so this line is still reached after one. An ASSERT
    // above it would return early and leave the clock pinned for later tests.
    test::unpinClock();
}
