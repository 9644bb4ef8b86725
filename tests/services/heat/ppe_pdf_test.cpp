/*
 * Builds PDFs of a protective-equipment record and checks them as a reader would see them: by
 * extracted text, page count and the colours on the drawn pages. A test changes the fixture's log,
 * then calls build, which writes the file and keeps its path for the page helpers, so those look
 * at the PDF built last. Photos are one-colour pictures put in the store, so a colour found on a
 * page tells which photo landed there.
 */
#include "services/heat/ppe_pdf.h"

#include "heat_fixture.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/stored_rows.h"

#include <QDir>
#include <QRegularExpression>

using namespace veltaro;

namespace {

// Two of these colours differ by at least 160 in some channel, far beyond the tolerance in shows,
// so one photo cannot be taken for another.
const QColor kRed{0xE0, 0x20, 0x20};
const QColor kGreen{0x20, 0xB0, 0x40};
const QColor kBlue{0x20, 0x40, 0xE0};
const QColor kYellow{0xF0, 0xD0, 0x10};

struct PpePdfTest : test::HeatFixture {
    PpeLog log = filled();

    // Two item flags are set, helmet and mask, and neither photos nor a signature; the counts of
    // 지급 in the tests rest on this.
    static PpeLog filled()
    {
        PpeLog log;
        log.id = "p1";
        log.workerName = "홍길동";
        log.workType = "철근";
        log.company = "한빛건설";
        log.phone = "010-1234-5678";
        log.birthDate = QDate(1990, 2, 3);
        log.issueDate = QDate(2025, 7, 1);
        log.address = "서울시 중구 세종대로 110";
        log.pastHistory = "고혈압";
        log.currentHistory = "없음";
        log.helmet = true;
        log.mask = true;
        log.etcText = "귀마개 2EA";
        log.receiverName = "홍길동";
        return log;
    }

    // A picture stored in the photo bucket, at its public address.
    QString photo(const QString& key, const QColor& color)
    {
        test::putObject("ppe-photos", key, test::imageBytes({60, 40}, color));
        return test::publicUrl("ppe-photos", key);
    }
    // A well-formed address in the same bucket, under a key that no test stores.
    QString missing() { return test::publicUrl("ppe-photos", "s/none.png"); }

    QString build(const char* name, const QString& siteName = QStringLiteral("한빛 신축공사"))
    {
        path = test::writeTestPdf(name, PpePdf::buildBytes(log, siteName));
        return test::pdfText(path);
    }
    int pages() const { return test::pdfPageCount(path); }

    // Whether the page shows a colour close to `wanted` (photos are resampled).
    bool shows(int page, const QColor& wanted) const
    {
        const QImage image = test::pdfPageImage(path, page, 30);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A channel may be off by up to 11: kRed matches a red of 213 to 235 with green
                // and blue of 21 to 43.
                if (std::abs(c.red() - wanted.red()) < 12 && std::abs(c.green() - wanted.green()) < 12
                    && std::abs(c.blue() - wanted.blue()) < 12)
                    return true;
            }
        return false;
    }

    void keepShot(int page, const QString& name) const
    {
        // Pictures are kept only when the variable names a directory; otherwise no page is drawn
        // here.
        const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
        if (!dir.isEmpty())
            test::pdfPageImage(path, page, 70).save(QDir(dir).filePath(name));
    }

    // Text taken from a PDF can carry spaces and line breaks that come from the layout, so strings
    // are compared with all whitespace removed.
    static QString compact(QString text) { return text.remove(QRegularExpression("\\s")); }

    QString path;
};

} // namespace

TEST_F(PpePdfTest, TheFormPrintsTheRecordAndNoPhotoBox)
{
    const QString text = build("ppe-plain.pdf");
    const QString flat = compact(text);
    EXPECT_EQ(pages(), 1);
    // Born on 3 February 1990, the worker is 35 on the issue date, 1 July 2025.
    for (const char* expected :
         {"근로자정보및보호구지급대장", "현장:한빛신축공사·근거:산업안전보건법제32조", "1.근로자정보", "소속(업체)",
          "한빛건설", "1990-02-03(만35세)", "2025-07-01", "서울시중구세종대로110", "2.건강상태(병력)", "고혈압",
          "3.보호구지급내역", "방진마스크", "귀마개2EA", "4.수령확인", "수령자성명", "5.사진", "사진없음"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(flat.count("지급"), 7) << "title, 지급일자, section, two headers and the two marks";
}

TEST_F(PpePdfTest, WithoutSiteBirthDateOrIssuedItems)
{
    log.birthDate.reset();
    // Clears each flag through its member pointer, so an item added to the list is covered without
    // a change here.
    for (const PpeLog::Item& item : PpeLog::items())
        log.*item.flag = false;
    // A site name of blanks counts as none. The subtitle then gains a 지급 of its own while the two
    // marks go: 7 + 1 - 2 = 6.
    const QString flat = compact(build("ppe-bare.pdf", "  "));
    EXPECT_TRUE(flat.contains("근거:산업안전보건법제32조·보호구지급기록"));
    EXPECT_FALSE(flat.contains("현장:"));
    EXPECT_FALSE(flat.contains("만"));
    EXPECT_EQ(flat.count("지급"), 6) << "title, subtitle, 지급일자, section and two headers: no mark";

    // A birth date after the issue date is still printed, but without an age.
    log.birthDate = QDate(2030, 1, 1);
    const QString future = compact(build("ppe-future.pdf"));
    EXPECT_TRUE(future.contains("2030-01-01"));
    EXPECT_FALSE(future.contains("만"));
}

TEST_F(PpePdfTest, TheCoverIsCountedAmongDownloadedPhotosAndTheRestGoTwoAPage)
{
    const QString red = photo("s/1.png", kRed);
    const QString green = photo("s/2.png", kGreen);
    const QString blue = photo("s/3.png", kBlue);
    const QString yellow = photo("s/4.png", kYellow);

    log.photoUrls = {red};
    // Index 3 with one photo falls back to the first, and with nothing left over there is no
    // second page.
    log.coverIndex = 3;
    build("ppe-one.pdf");
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(shows(1, kRed));

    log.photoUrls = {red, green, blue};
    log.coverIndex = 1;
    const QString three = build("ppe-three.pdf");
    ASSERT_EQ(pages(), 2);
    EXPECT_TRUE(shows(1, kGreen));
    EXPECT_FALSE(shows(1, kRed));
    EXPECT_TRUE(shows(2, kRed));
    EXPECT_TRUE(shows(2, kBlue));
    EXPECT_FALSE(shows(2, kGreen));
    EXPECT_FALSE(three.contains("사진 없음"));
    EXPECT_TRUE(compact(test::pdfText(path, 2)).contains("보호구지급사진"));
    keepShot(1, "ppe-pdf-form.png");
    keepShot(2, "ppe-pdf-photos.png");

    log.photoUrls = {red, green, blue, yellow};
    // One cover and three more photos take 1 + 2 pages, the last holding yellow alone.
    log.coverIndex = 0;
    build("ppe-four.pdf");
    ASSERT_EQ(pages(), 3);
    EXPECT_TRUE(shows(1, kRed));
    EXPECT_TRUE(shows(2, kGreen) && shows(2, kBlue));
    EXPECT_TRUE(shows(3, kYellow));
    EXPECT_FALSE(shows(3, kGreen));

    log.photoUrls = {red, green, blue};
    log.coverIndex = 5;
    build("ppe-out-of-range.pdf");
    EXPECT_TRUE(shows(1, kRed));
    EXPECT_FALSE(shows(1, kGreen));
}

TEST_F(PpePdfTest, PhotosThatDoNotDownloadAsImagesAreSkippedBeforeTheCoverIsCounted)
{
    // This object can be fetched, but its bytes are no picture, so it is left out just like a
    // missing one.
    test::putObject("ppe-photos", "s/page.bin", "<html><body>not a photo</body></html>");
    const QString html = test::publicUrl("ppe-photos", "s/page.bin");
    const QString green = photo("s/2.png", kGreen);
    const QString blue = photo("s/3.png", kBlue);

    log.photoUrls = {missing(), green, blue};
    // The missing address drops out first, leaving green at 0 and blue at 1. Counting over the
    // addresses would put green on the cover.
    log.coverIndex = 1;
    build("ppe-404.pdf");
    ASSERT_EQ(pages(), 2);
    EXPECT_TRUE(shows(1, kBlue)) << "the third address is the second photo that downloaded";
    EXPECT_TRUE(shows(2, kGreen));

    log.photoUrls = {html, "file:///etc/hostname", missing()};
    const QString text = build("ppe-none.pdf");
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(text.contains("사진 없음"));
}

TEST_F(PpePdfTest, AnUnreadableSignatureLeavesItsCellBlank)
{
    log.receiverSign = "not base64!";
    EXPECT_NO_THROW(build("ppe-bad-sign.pdf"));
    // The record has no photos, so red on page 1 is looked for as the drawn signature.
    log.receiverSign = QString::fromLatin1(test::imageBytes({40, 20}, kRed).toBase64());
    build("ppe-sign.pdf");
    EXPECT_TRUE(shows(1, kRed));
}
