/*
 * Checks the parts of the site service that work without a backend: the row built for a save, the
 * form of a QR token and the revision counter. The row tests depend on whether the arguments carry
 * an id, which decides between a full row for an insert and a partial one for an update. The
 * counter test bumps from two threads and waits for both notifications.
 */
#include <gtest/gtest.h>

#include "services/site_service.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QSet>

#include <thread>

namespace veltaro {
namespace {

// With no id the row holds all seven columns. Those not passed are null, except is_active, which
// becomes true.
TEST(SiteServiceTest, InsertRowWritesEveryColumnWithDefaults)
{
    SiteSaveArgs args;
    args.name = QStringLiteral("새 현장");
    args.constructionStart = std::optional<QDate>(QDate(2026, 3, 9));
    const QJsonObject row = SiteService::saveRow(args);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
    // saveRow fills the row in.
    EXPECT_EQ(row.keys(), (QStringList{"accident_free_target_hours", "address", "construction_end", "construction_start",
                                       "daily_work_hours", "is_active", "name"}));
    EXPECT_EQ(row.value("name").toString(), QStringLiteral("새 현장"));
    EXPECT_TRUE(row.value("is_active").toBool());
    EXPECT_EQ(row.value("construction_start").toString(), "2026-03-09");
    for (const char* key : {"address", "construction_end", "daily_work_hours", "accident_free_target_hours"})
        EXPECT_TRUE(row.value(key).isNull()) << key;

    args.isActive = std::optional<bool>(false);
    args.dailyWorkHours = std::optional<double>(7.5);
    const QJsonObject inactive = SiteService::saveRow(args);
    EXPECT_FALSE(inactive.value("is_active").toBool());
    EXPECT_DOUBLE_EQ(inactive.value("daily_work_hours").toDouble(), 7.5);
}

// With an id, a column that was not passed stays out of the row, so the stored value survives. The
// exception is accident_free_target_hours, which is in the row even for a plain rename.
TEST(SiteServiceTest, UpdateRowWritesOnlyThePassedColumns)
{
    SiteSaveArgs rename;
    rename.id = QStringLiteral("s1");
    rename.name = QStringLiteral("이름만 바꾼 현장");
    EXPECT_EQ(SiteService::saveRow(rename).keys(), (QStringList{"accident_free_target_hours", "name"}))
        << "a rename keeps address, dates, hours and the active flag";

    SiteSaveArgs form = rename;
    form.address = std::optional<QString>();          // passed as null: clears the column
    form.isActive = std::optional<bool>(false);
    // A year below 1000 shows that dates are padded to four digits: 999 becomes "0999".
    form.constructionStart = std::optional<QDate>(QDate(999, 1, 2));
    form.constructionEnd = std::optional<QDate>();
    form.dailyWorkHours = std::optional<double>(9);
    const QJsonObject row = SiteService::saveRow(form);
    // The five fields passed here join the two columns that the rename already wrote.
    EXPECT_EQ(row.size(), 7);
    EXPECT_TRUE(row.value("address").isNull());
    // The key itself must be there, since a column left out of the row would keep its old value
    // and not be cleared.
    EXPECT_TRUE(row.contains("address"));
    EXPECT_FALSE(row.value("is_active").toBool());
    EXPECT_EQ(row.value("construction_start").toString(), "0999-01-02");
    EXPECT_TRUE(row.value("construction_end").isNull());
    EXPECT_EQ(row.value("daily_work_hours").toDouble(), 9);
}

TEST(SiteServiceTest, QrTokensAre32LowercaseHexDigitsAndFresh)
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = SiteService::newQrToken();
        EXPECT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
        // The first two groups of a UUID have 8 + 4 = 12 digits, so without dashes index 12 is the
        // first digit of the third group, which holds the version.
        EXPECT_EQ(token.at(12), QLatin1Char('4')) << "UUID version 4";
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 50);
}

TEST(SiteServiceTest, RevisionNotifiesOnTheUiThreadAfterEachBump)
{
    RevisionCounter& revision = SiteService::revision();
    // The counter is shared by the process and may have been raised before, so values are compared
    // relative to this start.
    const int start = revision.value();
    QList<int> seen;
    // Declared after the list and therefore destroyed before it, which ends the connection while
    // the list the lambda writes to still exists.
    QObject context;
    QObject::connect(&revision, &RevisionCounter::changed, &context, [&](int value) { seen << value; });
    revision.bump();
    std::thread([&] { revision.bump(); }).join();
    // The second bump came from another thread, so its signal may arrive only once events are
    // processed, even though that thread has already been joined.
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QList<int>{start + 1, start + 2}));
    EXPECT_EQ(revision.value(), start + 2);
}

} // namespace
} // namespace veltaro
