/*
 * Pins down the pure text and image helpers behind the worker forms: number formatting while
 * typing, birth dates, masking, labels and the registration QR file. No backend is involved;
 * inputs are fixed and results are compared exactly, so partial and overlong input is covered
 * beside complete values.
 */
#include "services/sites/worker_profile_format.h"

#include <gtest/gtest.h>

#include <QImage>

namespace veltaro {
namespace {

using namespace WorkerProfileFormat;

TEST(WorkerProfileFormatTest, ResidentNumberInputAndBirthDate)
{
    // Non-digits are removed first, then the hyphen is inserted once a seventh digit exists, so
    // six digits stay without one.
    EXPECT_EQ(formatResident(QStringLiteral("12a34 5")), "12345");
    EXPECT_EQ(formatResident(QStringLiteral("900101")), "900101");
    EXPECT_EQ(formatResident(QStringLiteral("9001011")), "900101-1");
    EXPECT_EQ(formatResident(QStringLiteral("900101-1234567890")), "900101-1234567") << "digits past 13 dropped";

    struct Case {
        const char* digits;
        QDate birth; // null date: none
    };
    // The seventh digit selects the century: 1 gives the 1900s, 3 and 8 the 2000s, 5 and 6 the
    // 1900s, 9 and 0 the 1800s. So 000229 is valid with 3 but not with 1. Seven digits are enough,
    // six are not, and impossible days or months yield no date.
    const Case cases[] = {
        {"0002293123456", QDate(2000, 2, 29)},
        {"0002291123456", QDate()}, // 1900 had no 29 February
        {"0502293123456", QDate()},
        {"9001011234567", QDate(1990, 1, 1)},
        {"9001019", QDate(1890, 1, 1)},
        {"9001010", QDate(1890, 1, 1)},
        {"9004311", QDate()},
        {"9013011", QDate()},
        {"9000011", QDate()},
        {"900101", QDate()},
        {"0101016", QDate(1901, 1, 1)},
        {"0101018", QDate(2001, 1, 1)},
    };
    for (const Case& c : cases) {
        const std::optional<QDate> birth = residentToBirth(QString::fromLatin1(c.digits));
        if (c.birth.isValid())
            EXPECT_EQ(birth, c.birth) << c.digits;
        else
            EXPECT_EQ(birth, std::nullopt) << c.digits;
    }
}

TEST(WorkerProfileFormatTest, PhoneInput)
{
    // Groups of 3, 4 and 4 digits. A hyphen appears only when the next group has a digit, so
    // 0101234 ends without one, and a twelfth digit is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"010", "010"},
        {"0101", "010-1"},
        {"0101234", "010-1234"},
        {"01012345", "010-1234-5"},
        {"0101234567", "010-1234-567"},
        {"01012345678", "010-1234-5678"},
        {"010-1234-56789", "010-1234-5678"},
        {"tel 02 ab", "02"},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(formatPhone(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
}

TEST(WorkerProfileFormatTest, MaskedResidentNumber)
{
    EXPECT_EQ(maskResident(QStringLiteral("900101-1234567")), "900101-1******");
    // Six stars follow the seventh digit even when nothing was typed after it, so the mask does
    // not reveal how much is stored. Five digits are too few to mask and come back unchanged.
    EXPECT_EQ(maskResident(QStringLiteral("9001011")), "900101-1******");
    EXPECT_EQ(maskResident(QStringLiteral("90010")), "90010");
    EXPECT_EQ(maskResident(QString()), "");
}

TEST(WorkerProfileFormatTest, SetKeyLabel)
{
    WorkerProfile p;
    // Each unset part has its own placeholder, so the label keeps three parts.
    EXPECT_EQ(setKeyLabel(p), QStringLiteral("날짜 미정  ·  교육 미정  ·  문서 -"));
    p.submitDate = QDate(2025, 3, 5);
    p.eduCategory = QStringLiteral("regular");
    p.docNo = 3;
    EXPECT_EQ(setKeyLabel(p), QStringLiteral("2025-03-05  ·  정기교육 (근로자)  ·  문서 3"));
    p.eduCategory = QStringLiteral("special");
    EXPECT_EQ(setKeyLabel(p), QStringLiteral("2025-03-05  ·  특별교육  ·  문서 3"));
    p.specialWorkNo = 26;
    // The work number shows only once it is set; before that, special education appears by its
    // plain name.
    EXPECT_EQ(setKeyLabel(p), QStringLiteral("2025-03-05  ·  특별교육 제26호  ·  문서 3"));
    EXPECT_EQ(specialWorkEntry(26), QStringLiteral("제26호 · 비계의 조립·해체 또는 변경작업"));
}

TEST(WorkerProfileFormatTest, RegistrationQrFile)
{
    EXPECT_EQ(regQrFileName(QStringLiteral("A/B:C")), QStringLiteral("ABC 근로자등록QR.png"));
    // Removing the forbidden characters and the outer spaces leaves nothing, so the default 현장
    // stands in for the site name.
    EXPECT_EQ(regQrFileName(QStringLiteral(" \\/:*?\"<>| ")), QStringLiteral("현장 근로자등록QR.png"));
    EXPECT_EQ(regQrFileName(QStringLiteral(" 서울 현장 ")), QStringLiteral("서울 현장 근로자등록QR.png"));

    QImage png;
    ASSERT_TRUE(png.loadFromData(regQrPng(QStringLiteral("https://worker.example?site=s1&t=abc")), "PNG"));
    EXPECT_EQ(png.size(), QSize(720, 720));
    EXPECT_EQ(png.pixelColor(5, 5), QColor(Qt::white)) << "quiet zone";
    // Samples every third pixel of the middle row and stops at the first exact black one, proving
    // a code was drawn and not just a white square.
    bool anyDark = false;
    for (int x = 0; x < 720 && !anyDark; x += 3)
        anyDark = png.pixelColor(x, 360) == QColor(Qt::black);
    EXPECT_TRUE(anyDark);
}

} // namespace
} // namespace veltaro
