#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

TEST(EduKindTest, TableOrderAndCodes)
{
    QStringList codes;
    for (const EduKind& k : EduKind::all()) {
        codes << k.code;
        EXPECT_EQ(k.legalCode, k.code);
    }
    EXPECT_EQ(codes, (QStringList{"hire", "change", "supervisor", "regular_worker", "regular_manager", "special", "stw"}));
    EXPECT_EQ(EduKind::all().at(5).label, QStringLiteral("특별교육"));
}

TEST(EduKindTest, ByCodeIsExactAndReadsOlderCodes)
{
    struct Case {
        std::optional<QString> code;
        const char* expected;  // nullptr: no kind
    };
    const Case cases[] = {
        {QStringLiteral("special"), "special"}, {QStringLiteral("SPECIAL"), nullptr}, {QStringLiteral(" special"), nullptr},
        {QStringLiteral(""), nullptr},          {std::nullopt, nullptr},              {QStringLiteral("cb_general"), "hire"},
        {QStringLiteral("cb_manager"), "hire"}, {QStringLiteral("regular"), "regular_worker"},
        {QStringLiteral("supervisor_regular"), "regular_manager"},
    };
    for (const Case& c : cases) {
        const EduKind* found = EduKind::byCode(c.code);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.code.value_or("<none>").toStdString();
            continue;
        }
        ASSERT_NE(found, nullptr) << c.code->toStdString();
        EXPECT_EQ(found->code, QString::fromLatin1(c.expected));
        EXPECT_EQ(found, EduKind::byCode(QString::fromLatin1(c.expected))) << "an alias finds the same entry";
    }
    EXPECT_EQ(EduKind::labelOf(QStringLiteral("supervisor_regular")), QStringLiteral("정기교육 (관리자)"));
    EXPECT_EQ(EduKind::labelOf(QStringLiteral("unknown")), QString());
    EXPECT_EQ(EduKind::labelOf(std::nullopt), QString());
}

TEST(EduKindTest, ParseHoursMinutes)
{
    EXPECT_EQ(EduKind::parseHoursMinutes(QStringLiteral("09:00 ~ 11:00 (총 2시간)")), 120);
    EXPECT_EQ(EduKind::parseHoursMinutes(QStringLiteral("9:30~10:00")), 30);
    for (const char* none : {"10:00 ~ 10:00", "11:00 ~ 09:00", "0900 ~ 1100", ""})
        EXPECT_EQ(EduKind::parseHoursMinutes(QString::fromUtf8(none)), std::nullopt) << none;
    EXPECT_EQ(EduKind::parseHoursMinutes(std::nullopt), std::nullopt);
}

TEST(EduSpecialWorkTest, ThirtyNineWorksByNumber)
{
    const QList<EduSpecialWork>& works = EduContentStd1::specialWorks();
    ASSERT_EQ(works.size(), 39);
    for (int i = 0; i < works.size(); ++i) {
        EXPECT_EQ(works.at(i).no, i + 1);
        EXPECT_FALSE(works.at(i).contents.isEmpty()) << i + 1;
    }
    EXPECT_EQ(EduContentStd1::specialName(9).count(QLatin1Char('\n')), 2);
    EXPECT_EQ(EduContentStd1::specialName(10).count(QLatin1Char('\n')), 3);
    EXPECT_EQ(EduContentStd1::specialName(31).count(QLatin1Char('\n')), 4);
    EXPECT_TRUE(EduContentStd1::specialName(31).split(QLatin1Char('\n')).at(1).startsWith(QStringLiteral("  가.")));
    EXPECT_EQ(EduContentStd1::specialName(34), QStringLiteral("밀폐공간에서의 작업"));
    EXPECT_EQ(EduContentStd1::specialContents(36).size(), 4);
    for (int outside : {0, 40, -1}) {
        EXPECT_EQ(EduContentStd1::special(outside), nullptr);
        EXPECT_EQ(EduContentStd1::specialName(outside), QString());
        EXPECT_TRUE(EduContentStd1::specialContents(outside).isEmpty());
    }
}

} // namespace
} // namespace veltaro
