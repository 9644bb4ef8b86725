/*
 * Checks the shared helpers that read a date from text or from a row key and write it as
 * yyyy-MM-dd.
 */
#include <gtest/gtest.h>

#include "models/kit/json_fields.h"

#include <QJsonDocument>

namespace veltaro {
namespace {

TEST(WireDates, OneLenientReaderForEveryRecord)
{
    // Blanks around the date and a time after it are ignored. Late evening at -05:00 is already 4
    // June in UTC, yet the written day, 3 June, is kept.
    const struct {
        const char* text;
        std::optional<QDate> date;
    } cases[] = {
        {"2025-06-03", QDate(2025, 6, 3)},
        {" 2025-06-03 ", QDate(2025, 6, 3)},
        {"2025-06-03T23:30:00", QDate(2025, 6, 3)},
        {"2025-06-03T00:00:00+09:00", QDate(2025, 6, 3)},
        {"2025-06-03T23:30:00.123-05:00", QDate(2025, 6, 3)}, // never moved into another day
        {"2025-02-30", std::nullopt},
        {"2025/06/03", std::nullopt},
        {"20250603", std::nullopt},
        {"어제", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::lenientDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(WireDates, RowKeysAndTheirTypes)
{
    const QJsonObject row = QJsonDocument::fromJson(R"({"a":"2025-06-03","n":20250603,"z":null})").object();
    EXPECT_EQ(json::lenientDate(row, "a"), QDate(2025, 6, 3));
    EXPECT_FALSE(json::lenientDate(row, "n")) << "a number is no date";
    // The added true makes a value of the wrong kind throw; null and an absent key still read as
    // no date.
    EXPECT_THROW(json::lenientDate(row, "n", true), json::RowFormatError);
    EXPECT_FALSE(json::lenientDate(row, "z", true));
    EXPECT_FALSE(json::lenientDate(row, "absent", true));

    // The year is padded to four digits, so 987 is written as 0987.
    EXPECT_EQ(json::wireDate(QDate(987, 1, 5)), "0987-01-05");
    EXPECT_EQ(json::wireDateOrNull(std::nullopt), QJsonValue());
    EXPECT_EQ(json::wireDateOrNull(QDate(2025, 3, 7)), QJsonValue("2025-03-07"));
}

} // namespace
} // namespace veltaro
