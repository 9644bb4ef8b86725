/*
 * Builds TBM log PDFs with RaTbmPdf, writes them out as test files and checks the text and page
 * counts read back from them. The fixture's log exists only in memory, so the tests that use it as
 * it stands look at the form alone. The photo test replaces it with a stored log, since photos are
 * attached and found by log id. Most text checks compare compacted text, so they do not depend on
 * where the PDF puts spaces or line breaks.
 */
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "services/tbm/ra_tbm_pdf.h"

#include "platform/pdf/pdf_rasterizer.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/tbm_fixture.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/pinned_clock.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace veltaro {
namespace {

// The text between two section titles, white space removed.
QString section(const QString& text, const QString& from, const QString& to)
{
    // The titles are compacted like the text, so callers can write them with their normal spaces.
    const QString all = test::compact(text);
    const qsizetype start = all.indexOf(test::compact(from));
    // The search for the closing title begins at the opening one, so an earlier mention of it
    // cannot end the section too soon.
    const qsizetype end = all.indexOf(test::compact(to), start);
    // The result begins with the opening title itself, number included. A title that is not found
    // gives an empty string, which makes a contains() expectation fail.
    return start < 0 || end < 0 ? QString() : all.mid(start, end - start);
}

struct RaTbmPdfTest : test::TbmFixture {
    TbmLog log;

    RaTbmPdfTest()
    {
        log.siteName = site.name;
        log.tbmDate = QDate(2025, 3, 5);
        log.workCompany = QStringLiteral("가나건설");
        log.workName = QStringLiteral("지하 2층 거푸집 설치");
        log.leaderName = QStringLiteral("홍길동");
        // This signature is a real PNG in base64, while the worker representative's below cannot
        // be decoded. A PDF built from this log therefore has to come out whole with one good and
        // one unreadable signature.
        log.leaderSign = QString::fromLatin1(test::strokedPng(Qt::white, {120, 50}).toBase64());
        log.workerRepSign = QStringLiteral("이건 base64 가 아님!");
    }
    // Runs even when a test stops at a failed assertion, so a clock pinned in one test does not
    // reach the next.
    ~RaTbmPdfTest() override { test::unpinClock(); }

    static QString write(const QString& name, const QByteArray& pdf) { return test::writeTestPdf(name, pdf); }

    // Texts are numbered from 1, so pairs(7) ends with 위험7 and 대책7 and a lost last row shows up by
    // its number.
    static QList<TbmPair> pairs(int count)
    {
        QList<TbmPair> list;
        for (int i = 0; i < count; ++i)
            list.append({.cause = QStringLiteral("위험%1").arg(i + 1), .measure = QStringLiteral("대책%1").arg(i + 1)});
        return list;
    }
};

TEST_F(RaTbmPdfTest, FormNumbersRowsAndFillsTheFixedCounts)
{
    // Seven pairs go one past the circled numbers: rows 1 to 6 print ① to ⑥, the seventh a plain
    // 7, and ⑦ must not appear.
    const QByteArray pdf = RaTbmPdf::buildBytesWithHand(log, {}, QStringLiteral("07:30"), pairs(7),
                                                        {{QStringLiteral("   ")}, {QStringLiteral("낙하물")}});
    const QString text = test::pdfText(write("tbm-form.pdf", pdf));

    const QString pairSection = section(text, "2. 위험요인 및 개선대책", "3. 잠재위험요소");
    for (const char* expected : {"①", "②", "③", "④", "⑤", "⑥", "7", "위험7", "대책7"})
        EXPECT_TRUE(pairSection.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(pairSection.contains(QStringLiteral("⑦")));

    // The blank potential is dropped: 낙하물 moves up to row 1, rows 2 and 3 stay empty.
    const QString potentials = section(text, "3. 잠재위험요소", "4. 참석자");
    EXPECT_TRUE(potentials.contains(QStringLiteral("낙하물")));
    EXPECT_TRUE(potentials.contains(QStringLiteral("3")));

    // No attendees: eight numbered empty rows (the table may continue on the next page).
    const QString attendees = section(text, "4. 참석자", "5. 특이사항").mid(2);
    // The mid(2) above cuts "4." off the compacted title, so the digits left are row numbers only.
    // Eight rows read as 12345678, and a missing or a ninth row changes the string.
    EXPECT_EQ(QString(attendees).remove(QRegularExpression(QStringLiteral("\\D"))), QStringLiteral("12345678"))
        << attendees.toStdString();

    const QString all = test::compact(text);
    // The log has no notice, and the form says so instead of leaving the section blank.
    EXPECT_TRUE(all.contains(QStringLiteral("특이사항없음")));
    EXPECT_TRUE(all.contains(QStringLiteral("TBM일지")));
    EXPECT_TRUE(all.contains(QStringLiteral("2025-03-05")));
    EXPECT_TRUE(all.contains(QStringLiteral("07:30")));
    EXPECT_TRUE(all.contains(QStringLiteral("가나건설")));
}

// The attendee section and the notice after it stay on one page: no page of the form holds
// only the notice, or only the last rows of the attendees, whatever the counts.
TEST_F(RaTbmPdfTest, TheNoticeNeverStandsAloneOnAPage)
{
    // With 0 attendees the table is padded to eight rows, 8 fill it exactly and 12 go beyond it.
    // The pair counts move the place on the page where the attendee section starts, so the page
    // break falls differently among the nine combinations.
    for (int attendees : {0, 8, 12}) {
        for (int pairCount : {0, 6, 9}) {
            SCOPED_TRACE(QStringLiteral("%1 attendees, %2 pairs").arg(attendees).arg(pairCount).toStdString());
            QList<TbmHandAttendee> hand;
            for (int i = 1; i <= attendees; ++i)
                hand.append({.workType = QStringLiteral("공종%1").arg(i), .name = QStringLiteral("이름%1").arg(i)});
            const QString path = write(QStringLiteral("tbm-pages-%1-%2.pdf").arg(attendees).arg(pairCount),
                                       RaTbmPdf::buildBytesWithHand(log, hand, {}, pairs(pairCount), {}));
            const int pages = test::pdfPageCount(path);
            // Pages are counted from 1, so the page count is also the number of the last page.
            const QString last = test::compact(test::pdfText(path, pages));
            EXPECT_TRUE(last.contains(QStringLiteral("5.특이사항/공지사항")));
            // Finding the attendee title on the same page as the notice shows that the section
            // moved as a whole: had it been split, its title would be on an earlier page.
            EXPECT_TRUE(last.contains(QStringLiteral("4.참석자"))) << "page " << pages << ": " << last.toStdString();
        }
    }
}

TEST_F(RaTbmPdfTest, HandRowsKeepALoneSpaceWhileStoredRowsDropIt)
{
    // Nine named rows go past the eight that the form pads to, so a number 10 can come only from a
    // further row that was really kept, not from padding.
    QList<TbmHandAttendee> hand;
    QList<TbmAttendee> stored;
    for (int i = 1; i <= 9; ++i) {
        hand.append({.workType = QStringLiteral("공종%1").arg(i), .name = QStringLiteral("이름%1").arg(i)});
        stored.append({.workType = QStringLiteral("공종%1").arg(i), .name = QStringLiteral("이름%1").arg(i)});
    }
    // Of these two extra rows the one holding a single space is kept and becomes row 10, and the
    // one with nothing set is dropped.
    hand.append({.workType = QStringLiteral(" ")});
    hand.append(TbmHandAttendee{});
    // The stored list ends with a row holding only a space and one holding only an empty
    // signature. Neither is printed, so its numbering stops at 9.
    stored.append({.workType = QStringLiteral(" ")});
    stored.append({.signature = QString()});
    log.notice = QStringLiteral("  우천 시 작업 중지  ");

    const QString handText =
        section(test::pdfText(write("tbm-hand.pdf", RaTbmPdf::buildBytesWithHand(log, hand, {}, {}, {}))), "4. 참석자",
                "5. 특이사항");
    const QString storedText = section(
        test::pdfText(write("tbm-stored.pdf", RaTbmPdf::buildBytes(log, stored, {}, {}))), "4. 참석자", "5. 특이사항");
    EXPECT_TRUE(handText.contains(QStringLiteral("이름9")));
    // Row 10 has no visible text besides its number, so the section must end with it. A row 11
    // would change the ending.
    EXPECT_TRUE(handText.endsWith(QStringLiteral("10"))) << handText.toStdString();
    EXPECT_TRUE(storedText.contains(QStringLiteral("이름9")));
    // The names and work types run from 1 to 9 and contain no zero, so "10" could only be a row
    // number.
    EXPECT_FALSE(storedText.contains(QStringLiteral("10"))) << storedText.toStdString();
}

TEST_F(RaTbmPdfTest, ThreePhotosGiveTwoPhotoPagesWithPrintedCaptions)
{
    // Photos are stored under a log id, so this test needs a log that the service has created.
    log = addLog(QDate(2025, 3, 5), QStringLiteral("타설"));
    // The first bar separates date and memo and prints as a space; later bars belong to the memo,
    // so "a|b|c" becomes "a b|c". When one side is empty the other is printed alone, without a
    // leading or trailing space.
    const QStringList captions{QStringLiteral("2025-03-01|메모"), QStringLiteral("2025-03-01|"),
                               QStringLiteral("|메모"), QStringLiteral("a|b|c")};
    for (int i = 0; i < captions.size(); ++i) {
        const PhotoSheetItem item =
            PhotoSheetService::upload(PhotoOwnerType::tbm, log.id, QStringLiteral("p%1.png").arg(i),
                                      test::strokedPng(QColor(40 * i, 120, 80), {300, 200}), i);
        // The caption is set in a second call, because the item's id is known only once the upload
        // has returned it.
        PhotoSheetService::updateCaption(item.id, captions[i]);
    }
    // A fourth row whose photo is missing is left out.
    PhotoSheetService::upload(PhotoOwnerType::tbm, log.id, QStringLiteral("broken.png"), "not an image", 9);

    const QByteArray pdf = RaTbmPdf::buildBytes(log, {}, {}, {});
    const QString path = write("tbm-photos.pdf", pdf);
    // The same log without its id finds no photos, so its PDF gives the number of form pages to
    // compare with.
    TbmLog withoutId = log;
    withoutId.id.clear();
    const int formPages = test::pdfPageCount(write("tbm-photos-form.pdf", RaTbmPdf::buildBytes(withoutId, {}, {}, {})));
    const int pages = test::pdfPageCount(path);
    // Four readable photos take two pages at two to a page. The unreadable one must not count, as
    // a fifth picture would need a third page. The assertion stops the test here because the page
    // numbers below rely on it.
    ASSERT_EQ(pages, formPages + 2);
    const QString photos = test::pdfText(path, pages - 1) + test::pdfText(path, pages);
    EXPECT_TRUE(test::compact(photos).contains(QStringLiteral("TBM사진대지")));
    const QStringList lines = photos.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Whole lines are compared and spaces are kept: "2025-03-01" has to stand on a line of its own
    // and is not satisfied by "2025-03-01 메모".
    for (const char* caption : {"2025-03-01 메모", "2025-03-01", "메모", "a b|c"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(caption))) << caption;

    // When VELTARO_SHOTS names an existing directory, the pages are also saved there as PNG files
    // to look at. Nothing is asserted on them, and a file that cannot be opened is skipped.
    const QString shots = qEnvironmentVariable("VELTARO_SHOTS");
    if (!shots.isEmpty()) {
        const QList<QByteArray> images = pdf::PdfRasterizer::toPngPages(pdf, 60);
        for (int i = 0; i < images.size(); ++i) {
            QFile file(QDir(shots).filePath(QStringLiteral("tbm-pdf-%1.png").arg(i + 1)));
            if (file.open(QIODevice::WriteOnly))
                file.write(images[i]);
        }
    }
}

TEST_F(RaTbmPdfTest, FileNameUsesTwoDigitsAndTodayWithoutDate)
{
    EXPECT_EQ(RaTbmPdf::fileName(QDate(2025, 3, 5)), QStringLiteral("03월 05일 TBM일지.pdf"));
    EXPECT_EQ(RaTbmPdf::fileName(QDate(2025, 11, 12)), QStringLiteral("11월 12일 TBM일지.pdf"));
    // The date-less name below depends on the current day, so the clock is fixed first; the
    // fixture's destructor releases it.
    test::pinClock(QDateTime(QDate(2026, 5, 7), QTime(8, 0)));
    EXPECT_EQ(RaTbmPdf::fileName(std::nullopt), QStringLiteral("05월 07일 TBM일지.pdf"));
}

} // namespace
} // namespace veltaro
