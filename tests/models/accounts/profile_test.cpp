/*
 * Checks how a stored row becomes a Profile and goes back to JSON, how role text maps to roles,
 * and which profiles are refused at sign-in. Reading is strict about value types and timestamps
 * but lenient about role text, where an unknown word becomes worker. Several tests start from one
 * valid row and change a key at a time, so a failure points at that key. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"

#include <QJsonDocument>

namespace veltaro {
namespace {

// Text that does not parse gives an empty object, not an error, so a slip in a literal shows up as
// missing keys.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Builds a new row on each call, so callers may change it freely. It mixes timestamps with and
// without fractions and with different offsets, and carries both a null flag and a null
// deleted_at.
QJsonObject validRow()
{
    return parse(R"({"id":"u1","display_name":"김현장","role":"site_manager","email":"kim",
        "site_id":"s1","phone":"010","job_grade":"과장","job_title":"소장","is_active":true,
        "push_enabled":false,"ai_test_enabled":true,"ai_settings_enabled":null,
        "created_at":"2026-03-01T09:00:00+09:00","updated_at":"2026-03-02T10:11:12.123456+00:00",
        "deleted_at":null})");
}

TEST(UserRoleTest, ParsesWireValuesAndFallsBackToWorker)
{
    // Matching is exact: "Admin" and " admin" both fall back to worker. Two wire values,
    // site_manager and hq_manager, read as the same role.
    const struct {
        const char* text;
        UserRole role;
    } cases[] = {
        {"admin", UserRole::admin},
        {"site_manager", UserRole::siteManager},
        {"hq_manager", UserRole::siteManager},
        {"worker", UserRole::worker},
        {"Admin", UserRole::worker},
        {" admin", UserRole::worker},
        {"", UserRole::worker},
        {"supervisor", UserRole::worker},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userRoleFromString(QString::fromUtf8(c.text)), c.role) << c.text;
}

TEST(UserRoleTest, WireValuesAndLabelsRoundTrip)
{
    // hq_manager is left out because it cannot round-trip: it reads as siteManager, which is
    // written as "site_manager".
    const struct {
        UserRole role;
        const char* wire;
        const char* label;
    } cases[] = {
        {UserRole::admin, "admin", "개발자"},
        {UserRole::siteManager, "site_manager", "현장관리자"},
        {UserRole::worker, "worker", "현장근로자"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(userRoleWireValue(c.role), QString::fromUtf8(c.wire));
        EXPECT_EQ(userRoleLabel(c.role), QString::fromUtf8(c.label));
        EXPECT_EQ(userRoleFromString(userRoleWireValue(c.role)), c.role);
    }
}

TEST(ProfileTest, ReadsEveryField)
{
    const Profile p = Profile::fromJson(validRow());
    EXPECT_EQ(p.id, "u1");
    EXPECT_EQ(p.displayName, QStringLiteral("김현장"));
    EXPECT_EQ(p.role, UserRole::siteManager);
    EXPECT_EQ(p.email, QStringLiteral("kim"));
    EXPECT_EQ(p.siteId, QStringLiteral("s1"));
    EXPECT_EQ(p.jobTitle, QStringLiteral("소장"));
    EXPECT_EQ(p.isActive, true);
    // An optional equals false only when it holds a value, so a flag that was dropped while
    // reading would fail here.
    EXPECT_EQ(p.pushEnabled, false);
    EXPECT_EQ(p.aiTestEnabled, true);
    // A null flag stays unset and is not turned into false.
    EXPECT_EQ(p.aiSettingsEnabled, std::nullopt);
}

TEST(ProfileTest, AbsentOptionalsStayNull)
{
    // The timestamps here have no zone offset and are still accepted.
    const Profile p = Profile::fromJson(parse(R"({"id":"u1","display_name":"a","role":"admin",
        "created_at":"2026-03-01T09:00:00","updated_at":"2026-03-01T09:00:00"})"));
    EXPECT_EQ(p.role, UserRole::admin);
    // Tests presence, not content: an optional holding an empty string or false would count as set
    // and fail.
    EXPECT_FALSE(p.email || p.siteId || p.phone || p.jobGrade || p.jobTitle);
    EXPECT_FALSE(p.isActive || p.pushEnabled || p.aiTestEnabled || p.aiSettingsEnabled);
}

TEST(ProfileTest, RejectsMalformedRows)
{
    // QJsonValue() is a key present with null, Undefined a key that is missing. Nothing is
    // coerced: the text "true" and the number 1 are both refused as flags, and an empty deleted_at
    // is refused although null is fine.
    const struct {
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"id", QJsonValue()},
        {"id", 17},
        {"display_name", QJsonValue()},
        {"display_name", QJsonValue::Undefined},
        {"role", QJsonValue()},
        {"role", 1},
        {"email", 5},
        {"site_id", true},
        {"phone", 10},
        {"is_active", QStringLiteral("true")},
        {"push_enabled", 1},
        {"ai_settings_enabled", QStringLiteral("no")},
        {"created_at", QJsonValue()},
        {"created_at", QStringLiteral("yesterday")},
        {"updated_at", QJsonValue::Undefined},
        {"updated_at", 1700000000},
        {"deleted_at", QStringLiteral("")},
        {"deleted_at", QStringLiteral("not a time")},
    };
    for (const auto& c : cases) {
        QJsonObject row = validRow();
        if (c.value.isUndefined())
            row.remove(QLatin1String(c.key));
        else
            row.insert(QLatin1String(c.key), c.value);
        // Expects the row-format error itself, so any other exception fails the case.
        EXPECT_THROW(Profile::fromJson(row), json::RowFormatError) << c.key;
    }
}

TEST(ProfileTest, DeletedAtMayBeATimestampOrAbsent)
{
    // Null, the third accepted form, is what validRow() already carries.
    QJsonObject row = validRow();
    row.insert(QStringLiteral("deleted_at"), QStringLiteral("2026-04-01T00:00:00Z"));
    EXPECT_NO_THROW(Profile::fromJson(row));
    row.remove(QStringLiteral("deleted_at"));
    EXPECT_NO_THROW(Profile::fromJson(row));
}

TEST(ProfileTest, ToJsonWritesTenKeysWithoutAiFlags)
{
    const QJsonObject out = Profile::fromJson(validRow()).toJson();
    // The input row has 15 keys. The exact count makes an extra written key fail even if it is not
    // named below.
    EXPECT_EQ(out.size(), 10);
    EXPECT_EQ(out.value("role").toString(), "site_manager");
    EXPECT_FALSE(out.contains("ai_test_enabled"));
    EXPECT_FALSE(out.contains("ai_settings_enabled"));

    Profile bare;
    bare.id = "u2";
    bare.displayName = "b";
    bare.role = UserRole::admin;
    const QJsonObject nulls = bare.toJson();
    // A missing key would read as Undefined, for which isNull() is false, so this proves the key
    // is written with an explicit null.
    EXPECT_TRUE(nulls.value("email").isNull());
    EXPECT_TRUE(nulls.value("is_active").isNull());
    EXPECT_EQ(nulls.value("role").toString(), "admin");
}

TEST(ProfileTest, OnlyActiveProfilesOrNoProfilePassTheSignIn)
{
    Profile p = Profile::fromJson(validRow());
    // An unset flag is refused just like false; only an explicit true passes.
    const struct {
        std::optional<bool> isActive;
        bool refused;
    } cases[] = {{true, false}, {false, true}, {std::nullopt, true}};
    for (const auto& c : cases) {
        p.isActive = c.isActive;
        // Prints -1 for the unset case, to tell it from false, which prints 0.
        EXPECT_EQ(refusesSignIn(p), c.refused) << (c.isActive ? int(*c.isActive) : -1);
    }
    // Having no profile at all is not a reason to refuse, unlike a profile whose flag is unset.
    EXPECT_FALSE(refusesSignIn(std::nullopt));

    // A deleted account (a session restored after "삭제") stays out though still marked active.
    QJsonObject deleted = validRow();
    deleted.insert("is_active", true);
    deleted.insert("deleted_at", "2026-01-05T09:00:00+00:00");
    EXPECT_TRUE(Profile::fromJson(deleted).deleted);
    EXPECT_TRUE(refusesSignIn(Profile::fromJson(deleted)));
    // Clearing deleted_at alone lets the same row pass again, so the refusal above came from that
    // key and not from is_active.
    deleted.insert("deleted_at", QJsonValue());
    EXPECT_FALSE(refusesSignIn(Profile::fromJson(deleted)));
}

} // namespace
} // namespace veltaro
