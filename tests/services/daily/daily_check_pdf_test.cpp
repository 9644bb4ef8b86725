/*
 * Builds daily check PDFs from records made in memory and reads them back as text or as pixels; no
 * service or backend takes part. A log and its lines go through buildBytes into a test file, from
 * which a page is extracted. The text is mostly compacted before it is searched, so expected
 * strings are written without spaces and do not depend on line breaks in the layout.
 */
#include "services/daily/daily_check_pdf.h"

#include "support/image_bytes.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace veltaro {
namespace {

// Passing nullopt gives an undated check; the other fields stay fixed, so the tests can look for
// their printed values.
DailyCheckLog checkOf(std::optional<QDate> day = QDate(2025, 3, 7))
{
    return {.id = "c1",
            .siteId = "s1",
            .siteName = "한빛 신축공사",
            .checkDate = day,
            .checkTime = "16:30",
            .weather = "맑음",
            .remarks = "우천 대비 배수로 정비"};
}

DailyCheckItem item(const QString& label, std::optional<QString> category, std::optional<QString> result = {},
                    const QString& note = {})
{
    return {.category = std::move(category), .label = label, .result = std::move(result), .note = note};
}

QString printed(const QString& name, const DailyCheckLog& log, const QList<DailyCheckItem>& items, int page = 0)
{
    return test::pdfText(test::writeTestPdf(name, DailyCheckPdf::buildBytes(log, items)), page);
}

// Pixels of the page near the faulty result's red.
int reddish(const QImage& page)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // No grey can count, since its channels are equal and red above 130 would put green
            // above 90 too. Black fails on red, white on green and blue.
            const QColor c = page.pixelColor(x, y);
            count += c.red() > 130 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}

TEST(DailyCheckPdf, PrintsBothGroupsWithTheTbmLinesFirst)
{
    // The TBM line comes second here and must be printed first. The last line has no category at
    // all and still has to appear, after the other typed lines and in the order given.
    const QList<DailyCheckItem> items{
        item("정리정돈 상태는 양호한가?", "추가 점검", "양호"),
        item("개구부 추락 — 덮개 설치", "TBM 반영", "불량", "덮개 미고정"),
        item("자재의 적재상태는 양호한가?", "일반", "양호"),
        item("차량유도원은 배치되었는가?", std::nullopt),
    };
    const QString text = test::compact(printed("dailycheck-both.pdf", checkOf(), items));
    for (const char* expected :
         {"일일안전및순회점검일지", "1.기본정보", "현장명", "한빛신축공사", "점검일자", "2025-03-07", "점검시간",
          "16:30", "2.순회점검항목", "3.종합특이사항", "우천대비배수로정비", "결재", "안전관리자", "현장대리인"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(text.count("TBM반영"), 1);
    EXPECT_EQ(text.count("추가점검"), 1) << "일반 and uncategorised lines join the typed group, named once";
    EXPECT_LT(text.indexOf("TBM반영"), text.indexOf("추가점검"));
    EXPECT_LT(text.indexOf("개구부추락"), text.indexOf("정리정돈"));
    EXPECT_LT(text.indexOf("자재의적재"), text.indexOf("차량유도원"));
}

TEST(DailyCheckPdf, OneGroupAloneAndNoLinesAtAll)
{
    const QString tbmOnly = test::compact(printed("dailycheck-tbm.pdf", checkOf(), {item("가 — 나", "TBM 반영")}));
    EXPECT_TRUE(tbmOnly.contains("TBM반영"));
    EXPECT_FALSE(tbmOnly.contains("추가점검"));
    // "일반" and an empty category both fall into the typed group, so its name is printed once and
    // no TBM heading appears.
    const QString typedOnly =
        test::compact(printed("dailycheck-typed.pdf", checkOf(), {item("가", "일반"), item("나", "")}));
    EXPECT_EQ(typedOnly.count("추가점검"), 1);
    EXPECT_FALSE(typedOnly.contains("TBM반영"));
    // Even without lines the table keeps its header; compacting runs the header cells together
    // into one string.
    const QString none = test::compact(printed("dailycheck-none.pdf", checkOf(), {}));
    EXPECT_TRUE(none.contains("분류점검항목결과")) << none.toStdString();
    EXPECT_TRUE(none.contains("지적사항"));
}

TEST(DailyCheckPdf, AnUndatedCheckWithBlankRemarksAndABadSeal)
{
    DailyCheckLog log = checkOf(std::nullopt);
    log.remarks = "   ";
    // A seal that cannot be decoded must not stop the build. The other seal is a real image, so
    // both paths run in one document.
    log.sealSafety = "not base64 !!";
    log.sealManager = QString::fromLatin1(test::imageBytes(QSize(40, 20)).toBase64());
    const QString text = test::compact(printed("dailycheck-undated.pdf", log, {}));
    // The two labels stand next to each other only if nothing is printed in the date cell between
    // them.
    EXPECT_TRUE(text.contains("점검일자점검시간")) << "the date cell is empty: " << text.toStdString();
    EXPECT_TRUE(text.contains("특이사항없음"));
    // Without a date the name begins with "점검일지" in place of the day; with one, month and day have
    // no leading zeros.
    EXPECT_EQ(DailyCheckPdf::fileName(log), QStringLiteral("점검일지 일일안전 및 순회점검일지.pdf"));
    EXPECT_EQ(DailyCheckPdf::fileName(checkOf()), QStringLiteral("3월 7일 일일안전 및 순회점검일지.pdf"));
}

TEST(DailyCheckPdf, ALongCheckContinuesWithItsHeaderOnTheNextPage)
{
    QList<DailyCheckItem> items;
    for (int i = 1; i <= 40; ++i)
        items << item(QStringLiteral("점검 항목 %1").arg(i), i <= 5 ? "TBM 반영" : "추가 점검", "양호");
    const QString path = test::writeTestPdf("dailycheck-long.pdf", DailyCheckPdf::buildBytes(checkOf(), items));
    // Has to stop the test on failure, as page 2 is read next.
    ASSERT_GE(test::pdfPageCount(path), 2);
    const QString second = test::compact(test::pdfText(path, 2));
    EXPECT_TRUE(second.contains("분류점검항목결과")) << second.toStdString();
    EXPECT_TRUE(second.contains("지적사항"));
    EXPECT_TRUE(second.contains("점검항목40"));
}

TEST(DailyCheckPdf, AFaultyResultIsRed)
{
    // The two documents differ only in the result text, so a difference in red pixels must come
    // from it.
    const auto redOf = [](const QString& name, const QString& result) {
        const QString path =
            test::writeTestPdf(name, DailyCheckPdf::buildBytes(checkOf(), {item("난간", "추가 점검", result),
                                                                           item("발판", "추가 점검", result)}));
        return reddish(test::pdfPageImage(path, 1, 144));
    };
    EXPECT_GT(redOf("dailycheck-faulty.pdf", "불량"), 20);
    // Exactly zero shows that nothing else on the page is red, which is what gives the count above
    // its meaning.
    EXPECT_EQ(redOf("dailycheck-good.pdf", "양호"), 0);
}

} // namespace
} // namespace veltaro
