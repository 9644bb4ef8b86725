/*
 * Pins the pure functions that turn an uploaded file's name into a storage key: the suffix rule is
 * checked alone first, then inside whole keys. A key is the owner's id, a slash, a number, an
 * underscore, a second number in a given base, and the suffix if there is one.
 */
#include <gtest/gtest.h>

#include "services/archive/attachment_key.h"

#include <QList>

namespace veltaro {
namespace {

// A name without "." is its own extension; only ASCII letters and digits make a suffix.
TEST(AttachmentKey, ASuffixOfAsciiLettersAndDigitsAfterTheLastDotOrTheWholeName)
{
    // The empty results are names whose last part holds a space, a slash or Hangul, or has nothing
    // after the dot.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("점검표.XLSX"), "xlsx"},
        {"Plan.PDF", "pdf"},
        {"a.b.tar.GZ", "gz"},
        {QStringLiteral("보고서"), ""},
        {"README", "readme"},
        {"notes.", ""},
        {QStringLiteral("도면.한글"), ""},
        {"x.p df", ""},
        {"x.pdf/", ""},
        {"a b", ""},
        {".env", "env"},
        {"scan.JPEG2", "jpeg2"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(storableExtension(name), extension) << name.toStdString();
}

TEST(AttachmentKey, NoticeAndSiteFileKeys)
{
    // 100 is 2 * 36 + 28, and digit 28 is "s" when "a" stands for 10.
    EXPECT_EQ(toBase36(100), "2s");
    EXPECT_EQ(toBase36(0), "0");
    EXPECT_EQ(toBase36(2147483647u), "zik0zj");
    EXPECT_EQ(noticeObjectKey("N", 1741305900000, 100, QStringLiteral("점검표.XLSX")), "N/1741305900000_2s.xlsx");
    EXPECT_EQ(noticeObjectKey("N", 5, 100, QStringLiteral("보고서")), "N/5_2s");
    // Site file keys write the second number in hexadecimal, so 255 gives "ff", where notice keys
    // use base 36.
    EXPECT_EQ(siteFileObjectKey("P", 5, 255, "Plan.PDF"), "P/5_ff.pdf");
    EXPECT_EQ(siteFileObjectKey("P", 5, 0x7ffffffe, "README"), "P/5_7ffffffe.readme");
    EXPECT_EQ(noticeObjectKey("N", 5, 100, "README"), "N/5_2s.readme");
    // With no suffix the dot is left out too.
    EXPECT_EQ(siteFileObjectKey("P", 5, 255, "notes."), "P/5_ff");
}

} // namespace
} // namespace veltaro
