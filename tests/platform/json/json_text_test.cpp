/*
 * Checks how JSON values turn into display text. numberText gets a bare double, valueText a scalar
 * with a fallback for what has no text, and valueOrJsonText also writes containers as compact
 * JSON. One table of numbers runs through the first two functions, so a number reads the same
 * whether it comes bare or wrapped in a QJsonValue.
 */
#include "platform/json/json_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace veltaro;

namespace {
struct NumberCase {
    double value;
    const char* text;
};
} // namespace

TEST(JsonText, NumbersPrintAsStoredAndAsAPersonReadsThem)
{
    // Negative zero loses its sign, and sums are cut to 15 significant digits, so 0.1 + 0.2 reads
    // 0.3. Whole numbers keep all their digits up to 1e20; at 1e21 the exponent form takes over.
    const NumberCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-42.0, "-42"},
        {1500000.0, "1500000"},
        // Ids and amounts past 'g' 15's exponent switch stay whole digits.
        {1e15, "1000000000000000"},
        {1234567890123456.0, "1234567890123456"},
        {9007199254740991.0, "9007199254740991"},
        {-9007199254740991.0, "-9007199254740991"},
        {9007199254740992.0, "9007199254740992"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {2.5, "2.5"},
        {-0.75, "-0.75"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {12345.678, "12345.678"},
        {0.0001, "0.0001"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(json::numberText(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(json::valueText(QJsonValue(c.value)), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(JsonText, NotANumberAndInfinityGiveTheFallback)
{
    EXPECT_EQ(json::numberText(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("-")), QStringLiteral("-"));
    // Without a second argument the fallback is an empty string.
    EXPECT_EQ(json::numberText(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(json::numberText(-std::numeric_limits<double>::infinity()), QString());
}

TEST(JsonText, ScalarsAndWhatIsNotOne)
{
    const QString fb = QStringLiteral("fb");
    EXPECT_EQ(json::valueText(QJsonValue(QStringLiteral("현장 1.0")), fb), QStringLiteral("현장 1.0"));
    // An empty string is a value of its own, so it must not turn into the fallback as null and
    // undefined do.
    EXPECT_EQ(json::valueText(QJsonValue(QString()), fb), QString());
    EXPECT_EQ(json::valueText(QJsonValue(true), fb), QStringLiteral("true"));
    EXPECT_EQ(json::valueText(QJsonValue(false), fb), QStringLiteral("false"));
    EXPECT_EQ(json::valueText(QJsonValue(qint64(7)), fb), QStringLiteral("7"));
    EXPECT_EQ(json::valueText(QJsonValue(), fb), fb);
    EXPECT_EQ(json::valueText(QJsonValue(QJsonValue::Undefined), fb), fb);
    EXPECT_EQ(json::valueText(QJsonArray{1, 2}, fb), fb);
    EXPECT_EQ(json::valueText(QJsonObject{{QStringLiteral("a"), 1}}, fb), fb);
}

TEST(JsonText, ContainersAsCompactJsonWithTheSameNumbers)
{
    EXPECT_EQ(json::valueOrJsonText(QJsonArray{QStringLiteral("고소"), 1, 2.5}), QStringLiteral("[\"고소\",1,2.5]"));
    EXPECT_EQ(json::valueOrJsonText(QJsonObject{{QStringLiteral("a"), true}}), QStringLiteral("{\"a\":true}"));
    // A bare number here must follow the same whole-digit rule as numberText, not the exponent
    // form.
    EXPECT_EQ(json::valueOrJsonText(QJsonValue(1e15)), QStringLiteral("1000000000000000"));
    EXPECT_EQ(json::valueOrJsonText(QJsonValue(), QStringLiteral("null")), QStringLiteral("null"));
}
