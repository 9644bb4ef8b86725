/*
 * Checks how a site row is read, defaulted, refused and written back. Tests start from the one
 * complete row of validSiteRow() and change single keys through with(), so a different result can
 * be traced to the changed key. Blank optional values fall back to defaults, while values of the
 * wrong kind or form raise RowFormatError.
 */
#include <gtest/gtest.h>

#include "models/kit/json_fields.h"
#include "models/sites/site.h"

#include <QJsonDocument>

namespace veltaro {
namespace {

QJsonObject validSiteRow()
{
    // The inactive flag and the 7.5 hours differ from the defaults, true and 8, so a reader that
    // ignored these columns would be noticed.
    return QJsonDocument::fromJson(R"({"id":"s1","name":"A현장","is_active":false,"address":"서울",
        "construction_start":"2026-01-05","construction_end":"2026-12-31T00:00:00+09:00",
        "daily_work_hours":7.5,"accident_free_target_hours":1000,"qr_token":"abc",
        "created_at":"2026-01-01T09:00:00.123+09:00","updated_at":"2026-01-02T09:00:00+09:00",
        "deleted_at":null})")
        .object();
}

// The row is taken by value, so the caller's object stays as it was. Undefined stands for a
// missing key, which is a separate case from a key holding null.
QJsonObject with(QJsonObject row, const char* key, const QJsonValue& value)
{
    if (value.isUndefined())
        row.remove(QLatin1String(key));
    else
        row.insert(QLatin1String(key), value);
    return row;
}

TEST(SiteTest, ReadsEveryField)
{
    const Site s = Site::fromJson(validSiteRow());
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.name, QStringLiteral("A현장"));
    EXPECT_FALSE(s.isActive);
    EXPECT_EQ(s.address, QStringLiteral("서울"));
    EXPECT_EQ(s.constructionStart, QDate(2026, 1, 5));
    // The day is taken as written. Converted to UTC, midnight at +09:00 would fall on 30 December.
    EXPECT_EQ(s.constructionEnd, QDate(2026, 12, 31));
    EXPECT_EQ(s.dailyWorkHours, 7.5);
    EXPECT_DOUBLE_EQ(s.workHoursPerDay(), 7.5);
}

TEST(SiteTest, BlankAndAbsentValuesTakeTheirDefaults)
{
    QJsonObject row = validSiteRow();
    row = with(row, "is_active", QJsonValue());
    row = with(row, "address", QJsonValue::Undefined);
    // Empty text in a date column counts as unset, unlike other unreadable text, which fails the
    // row.
    row = with(row, "construction_start", QStringLiteral(""));
    row = with(row, "construction_end", QJsonValue());
    row = with(row, "daily_work_hours", QJsonValue());
    row = with(row, "accident_free_target_hours", QJsonValue::Undefined);
    row = with(row, "deleted_at", QStringLiteral(""));
    const Site s = Site::fromJson(row);
    EXPECT_TRUE(s.isActive);
    // These are optionals, so the test is whether a value is held, not whether it is zero or
    // empty.
    EXPECT_FALSE(s.address || s.constructionStart || s.constructionEnd || s.dailyWorkHours);
    EXPECT_DOUBLE_EQ(s.workHoursPerDay(), 8);
    EXPECT_EQ(Site::fromJson(with(validSiteRow(), "daily_work_hours", 9)).dailyWorkHours, 9.0);
}

TEST(SiteTest, RejectsMalformedRows)
{
    // The kinds are strict: numbers sent as text and dates sent as numbers fail. A good day does
    // not rescue a bad time, as in "2026-01-05Tnoon", and 30 February is refused though its form
    // is right.
    const struct {
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"id", QJsonValue::Undefined},
        {"id", 3},
        {"name", QJsonValue()},
        {"is_active", QStringLiteral("yes")},
        {"address", 12},
        {"construction_start", QStringLiteral("2026/01/05")},
        {"construction_start", QStringLiteral("2026-02-30")},
        {"construction_end", QStringLiteral("2026-01-05Tnoon")},
        {"construction_end", QStringLiteral("soon")},
        {"construction_start", 20260105},
        {"daily_work_hours", QStringLiteral("8")},
        {"accident_free_target_hours", QStringLiteral("1000")},
        {"created_at", QJsonValue::Undefined},
        {"created_at", QStringLiteral("2026-13-01T00:00:00")},
        {"updated_at", QJsonValue()},
        {"deleted_at", QStringLiteral("gone")},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Site::fromJson(with(validSiteRow(), c.key, c.value)), json::RowFormatError) << c.key;
}

TEST(SiteTest, ToJsonWritesNameActiveAndAddress)
{
    Site s = Site::fromJson(validSiteRow());
    const QJsonObject out = s.toJson();
    // keys() comes back sorted, so the expected list must be alphabetical.
    EXPECT_EQ(out.keys(), (QStringList{"address", "is_active", "name"}));
    EXPECT_EQ(out.value("is_active").toBool(), false);
    s.address.reset();
    // A cleared address is sent as null, not left out; a missing key would be Undefined and fail
    // this check.
    EXPECT_TRUE(s.toJson().value("address").isNull());
}

} // namespace
} // namespace veltaro
