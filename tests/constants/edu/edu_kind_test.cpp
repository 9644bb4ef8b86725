/*
 * Pins the table of education kinds, the parser for their time ranges and the legal texts that
 * belong to them. Kinds are looked up by code, where some older codes lead to a current entry, and
 * the legal texts accept such codes too. Special works are looked up by number instead. The
 * expected values are literal copies of the tables, so a change to a table's order, wording or
 * line count has to be made here as well.
 */
#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

TEST(EduKindTest, TableOrderAndCodes)
{
    // The codes are collected in table order and compared as a whole list, so a moved, added or
    // dropped kind fails here. Position 5, checked below, is therefore "special".
    QStringList codes;
    for (const EduKind& k : EduKind::all()) {
        codes << k.code;
        EXPECT_EQ(k.legalCode, k.code);
    }
    EXPECT_EQ(codes,
              (QStringList{"hire", "change", "supervisor", "regular_worker", "regular_manager", "special", "stw"}));
    EXPECT_EQ(EduKind::all().at(5).label, QStringLiteral("특별교육"));
}

TEST(EduKindTest, ByCodeIsExactAndReadsOlderCodes)
{
    struct Case {
        std::optional<QString> code;
        const char* expected; // nullptr: no kind
    };
    // Matching is by exact text: upper case or a leading blank finds nothing. The last four rows
    // are older codes, and two of them lead to the same kind, "hire".
    const Case cases[] = {
        {QStringLiteral("special"), "special"},
        {QStringLiteral("SPECIAL"), nullptr},
        {QStringLiteral(" special"), nullptr},
        {QStringLiteral(""), nullptr},
        {std::nullopt, nullptr},
        {QStringLiteral("cb_general"), "hire"},
        {QStringLiteral("cb_manager"), "hire"},
        {QStringLiteral("regular"), "regular_worker"},
        {QStringLiteral("supervisor_regular"), "regular_manager"},
    };
    for (const Case& c : cases) {
        const EduKind* found = EduKind::byCode(c.code);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.code.value_or("<none>").toStdString();
            // The lookup gave null here, so the checks below, which read through the pointer, must
            // be skipped.
            continue;
        }
        ASSERT_NE(found, nullptr) << c.code->toStdString();
        EXPECT_EQ(found->code, QString::fromLatin1(c.expected));
        // This compares addresses, not contents: byCode has to return a pointer into one shared
        // table, and a fresh copy for an alias would fail.
        EXPECT_EQ(found, EduKind::byCode(QString::fromLatin1(c.expected))) << "an alias finds the same entry";
    }
    EXPECT_EQ(EduKind::labelOf(QStringLiteral("supervisor_regular")), QStringLiteral("정기교육 (관리자)"));
    EXPECT_EQ(EduKind::labelOf(QStringLiteral("unknown")), QString());
    EXPECT_EQ(EduKind::labelOf(std::nullopt), QString());
}

TEST(EduKindTest, ParseHoursMinutes)
{
    EXPECT_EQ(EduKind::parseHoursMinutes(QStringLiteral("09:00 ~ 11:00 (총 2시간)")), 120);
    // This text has a one-digit hour, no blanks and no written total, so the 30 can come only from
    // the two times.
    EXPECT_EQ(EduKind::parseHoursMinutes(QStringLiteral("9:30~10:00")), 30);
    // An end equal to or before the start, times without a colon and an empty text all give no
    // value rather than zero or a negative number.
    for (const char* none : {"10:00 ~ 10:00", "11:00 ~ 09:00", "0900 ~ 1100", ""})
        EXPECT_EQ(EduKind::parseHoursMinutes(QString::fromUtf8(none)), std::nullopt) << none;
    EXPECT_EQ(EduKind::parseHoursMinutes(std::nullopt), std::nullopt);
}

TEST(EduSpecialWorkTest, ThirtyNineWorksByNumber)
{
    const QList<EduSpecialWork>& works = EduContentStd1::specialWorks();
    ASSERT_EQ(works.size(), 39);
    for (int i = 0; i < works.size(); ++i) {
        // Numbers start at 1, so work 9 sits at index 8.
        EXPECT_EQ(works.at(i).no, i + 1);
        EXPECT_FALSE(works.at(i).contents.isEmpty()) << i + 1;
    }
    // A name can span several lines: two line breaks mean three lines, and number 31 has five.
    EXPECT_EQ(EduContentStd1::specialName(9).count(QLatin1Char('\n')), 2);
    EXPECT_EQ(EduContentStd1::specialName(10).count(QLatin1Char('\n')), 3);
    EXPECT_EQ(EduContentStd1::specialName(31).count(QLatin1Char('\n')), 4);
    EXPECT_TRUE(EduContentStd1::specialName(31).split(QLatin1Char('\n')).at(1).startsWith(QStringLiteral("  가.")));
    EXPECT_EQ(EduContentStd1::specialName(34), QStringLiteral("밀폐공간에서의 작업"));
    EXPECT_EQ(EduContentStd1::specialContents(36).size(), 4);
    // 0 and 40 lie just outside the valid range 1 to 39. Each lookup answers them with null or an
    // empty value, so callers can pass an unchecked number.
    for (int outside : {0, 40, -1}) {
        EXPECT_EQ(EduContentStd1::special(outside), nullptr);
        EXPECT_EQ(EduContentStd1::specialName(outside), QString());
        EXPECT_TRUE(EduContentStd1::specialContents(outside).isEmpty());
    }
}

TEST(EduLegalContentTest, KindsFindTheirEntries)
{
    // "special" is a known kind but has no entry among the legal items. "msds" does have one, yet
    // these three lookups give nothing for it; its texts come from the msds functions checked at
    // the end.
    for (const std::optional<QString>& none :
         {std::optional<QString>(QStringLiteral("special")), std::optional<QString>(),
          std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("msds")),
          std::optional<QString>(QStringLiteral("x"))}) {
        EXPECT_TRUE(EduContentStd1::legalContents(none).isEmpty()) << none.value_or("<none>").toStdString();
        EXPECT_EQ(EduContentStd1::legalBasis(none), QString());
        EXPECT_EQ(EduContentStd1::legalHours(none), QString());
    }
    EXPECT_EQ(EduContentStd1::legalBasis(QStringLiteral("cb_general")),
              EduContentStd1::legalBasis(QStringLiteral("hire")));
    EXPECT_EQ(EduContentStd1::legalHours(QStringLiteral("supervisor_regular")),
              EduContentStd1::legalHours(QStringLiteral("regular_manager")));
    EXPECT_TRUE(EduContentStd1::legalHours(QStringLiteral("regular_manager"))
                    .startsWith(QStringLiteral("법정 교육시간 : 연간 16시간")));

    const struct {
        const char* first;
        const char* second;
        int lines;
    } shared[] = {{"hire", "change", 11},
                  {"supervisor", "regular_manager", 13},
                  {"stw", "stw", 14},
                  {"regular_worker", "regular", 8}};
    // Each row checks a line count and that two codes give equal lines. "stw" is paired with
    // itself, so only its count matters, while "regular" is the older code for "regular_worker".
    for (const auto& c : shared) {
        const QStringList lines = EduContentStd1::legalContents(QString::fromLatin1(c.first));
        EXPECT_EQ(lines.size(), c.lines) << c.first;
        EXPECT_EQ(lines, EduContentStd1::legalContents(QString::fromLatin1(c.second))) << c.second;
    }
    EXPECT_EQ(EduContentStd1::specialCommon(), EduContentStd1::legalContents(QStringLiteral("hire")));
    EXPECT_TRUE(EduContentStd1::legalHours(QStringLiteral("stw")).contains(QStringLiteral("면제)  ※ 위 내용")))
        << "two blanks before the note";

    QStringList codes;
    for (const EduLegalItem& item : EduContentStd1::legalItems())
        codes << item.code;
    // Unlike the kinds table, this list has "msds" and no "special", though both hold seven codes.
    EXPECT_EQ(codes, (QStringList{"hire", "change", "supervisor", "regular_worker", "regular_manager", "msds", "stw"}));
    EXPECT_EQ(EduContentStd1::msdsContents().size(), 6);
    EXPECT_EQ(EduContentStd1::msdsBasis(),
              QStringLiteral("산업안전보건법 제114조제3항, 같은 법 시행규칙 제169조 관련"));
    EXPECT_TRUE(EduContentStd1::msdsHours().startsWith(
        QStringLiteral("물질안전보건자료 대상물질을 취급하는 작업공정에 근로자를 배치하기 전")));
}

} // namespace
} // namespace veltaro
