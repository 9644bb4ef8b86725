/*
 * Checks the council minutes PDF by reading its text and page count back: the printed agenda, the
 * padding and numbering of the tables, the page breaks, the photo pages and the file names. The
 * fixture's log is only held in memory, and its rows are handed to buildBytes directly. Only the
 * photo test stores minutes first, since photos hang on their id.
 */
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "services/tbm/safety_council_pdf.h"

#include "constants/tbm/council_agenda.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"

#include "safety_council_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace veltaro {
namespace {

// The text between two section titles, white space removed.
QString councilSection(const QString& text, const QString& from, const QString& to = {})
{
    const QString all = test::compact(text);
    const qsizetype start = all.indexOf(test::compact(from));
    if (start < 0)
        return {};
    // Without a closing title the section runs to the end of the text, as needed for the
    // attendees, which come last on this form.
    const qsizetype end = to.isEmpty() ? all.size() : all.indexOf(test::compact(to), start);
    // A closing title that is missing gives an empty string, so the row number checks fail instead
    // of reading on into other sections.
    return end < 0 ? QString() : all.mid(start, end - start);
}

// Joins all digits of a section, its own number first: section 3 with four blank rows reads 31234.
// This works only while the cells themselves contain no digits.
QString digits(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\D"))); }

struct SafetyCouncilPdfTest : test::SafetyCouncilFixture {
    SafetyCouncilLog log;

    SafetyCouncilPdfTest()
    {
        log.meetDate = QDate(2025, 3, 5);
        log.round = QStringLiteral("제 7 차");
        log.writer = QStringLiteral("홍길동");
        log.place = QStringLiteral("현장 회의실");
        log.attendeeCount = QStringLiteral("12");
        log.meetTime = QStringLiteral("14:00~14:40");
        // Only the first agenda item gets an entry and a note; pad() supplies blank entries for
        // the others.
        log.statutory =
            SafetyCouncilLog::pad({{QStringLiteral("합동 작업 07:30 시작"), QStringLiteral("우천 시 연기")}});
    }

    static QString text(const QString& name, const QByteArray& pdf)
    {
        return test::pdfText(test::writeTestPdf(name, pdf));
    }
};

TEST_F(SafetyCouncilPdfTest, TheFormPrintsItsFixedAgendaAndPadsTheTables)
{
    const QString printed = text("council-form.pdf", SafetyCouncilPdf::buildBytes(log, {}, {}));
    const QString all = test::compact(printed);
    for (const char* expected : {"안전보건협의체회의록", "근거:산업안전보건법제75조", "2025-03-05", "제7차",
                                 "14:00~14:40", "합동작업07:30시작", "우천시연기"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
    const QString statutory = councilSection(printed, "2. 안전보건협의체 협의사항", "3. 추가 협의사항");
    // The expected numbers and titles come from the same agenda list, so a changed agenda needs no
    // change here.
    for (const CouncilAgendaItem& item : councilAgenda()) {
        EXPECT_TRUE(statutory.contains(item.number));
        EXPECT_TRUE(statutory.contains(test::compact(item.title))) << item.title.toStdString();
    }
    // No extra rows: four numbered empty ones; no attendees: eight.
    EXPECT_EQ(digits(councilSection(printed, "3. 추가 협의사항", "4. 참석자")), QStringLiteral("31234"));
    // The leading 4 is the section number, followed by rows 1 to 8.
    EXPECT_EQ(digits(councilSection(printed, "4. 참석자")), QStringLiteral("412345678"));
}

// The attendee section keeps its bar with its rows: no page holds only its last rows.
TEST_F(SafetyCouncilPdfTest, TheAttendeeSectionIsNotSplitOffOntoAPageOfItsOwn)
{
    // The counts lie below, at and above the padded sizes of eight attendees and four extra rows,
    // so the attendee section starts at different heights and meets the page end in different
    // ways.
    for (int attendees : {0, 8, 14}) {
        for (int extras : {0, 4, 7}) {
            SCOPED_TRACE(QStringLiteral("%1 attendees, %2 extra rows").arg(attendees).arg(extras).toStdString());
            QList<SafetyCouncilAttendee> people;
            for (int i = 1; i <= attendees; ++i)
                people.append({.workType = QStringLiteral("공종%1").arg(i), .name = QStringLiteral("이름%1").arg(i)});
            QList<SafetyCouncilExtraRow> rows;
            for (int i = 1; i <= extras; ++i)
                rows.append({.item = QStringLiteral("항목%1").arg(i), .content = QStringLiteral("내용%1").arg(i)});
            const QString path =
                test::writeTestPdf(QStringLiteral("council-pages-%1-%2.pdf").arg(attendees).arg(extras),
                                   SafetyCouncilPdf::buildBytes(log, people, rows));
            const int pages = test::pdfPageCount(path);
            const QString last = test::compact(test::pdfText(path, pages));
            // The section title and, below, the column heading must both be on the last page. If
            // the rows had run over without them, this page would show names only.
            EXPECT_TRUE(last.contains(QStringLiteral("4.참석자"))) << "page " << pages << ": " << last.toStdString();
            EXPECT_TRUE(last.contains(QStringLiteral("공종명(업체)")));
        }
    }
}

TEST_F(SafetyCouncilPdfTest, EveryRowGivenIsPrintedBlankOnesIncluded)
{
    // Ten attendees exceed the eight padded rows. Their texts carry no digits, so digits() sees
    // row numbers alone: 4 followed by 1 to 10 gives 412345678910.
    QList<SafetyCouncilAttendee> attendees;
    for (int i = 1; i <= 10; ++i)
        attendees.append({.workType = QStringLiteral("업체"), .name = QStringLiteral("참석자")});
    // Three blank rows lie between two filled ones. All five must keep their numbers, unlike the
    // blank potentials of the TBM form, which are dropped.
    const QList<SafetyCouncilExtraRow> extras{
        {.item = QStringLiteral("교육")}, {}, {}, {}, {.note = QStringLiteral("끝")}};
    const QString printed = text("council-rows.pdf", SafetyCouncilPdf::buildBytes(log, attendees, extras));
    EXPECT_EQ(digits(councilSection(printed, "3. 추가 협의사항", "4. 참석자")), QStringLiteral("312345"));
    EXPECT_EQ(digits(councilSection(printed, "4. 참석자")), QStringLiteral("412345678910"));
    // Ten names and the section title itself make eleven.
    EXPECT_EQ(councilSection(printed, "4. 참석자").count(QStringLiteral("참석자")), 11);
}

TEST_F(SafetyCouncilPdfTest, FivePhotosGiveThreePhotoPagesOnlyForStoredMinutes)
{
    const SafetyCouncilLog stored = addLog(QDate(2025, 3, 5), QStringLiteral("제 7 차"));
    for (int i = 0; i < 5; ++i)
        PhotoSheetService::upload(PhotoOwnerType::safetyCouncil, stored.id, QStringLiteral("p%1.png").arg(i),
                                  test::strokedPng(QColor(40 * i, 120, 80), {300, 200}), i);
    SafetyCouncilLog withoutId = stored;
    // Without an id no photos are found, so this copy measures the form alone.
    withoutId.id.clear();
    const int formPages =
        test::pdfPageCount(test::writeTestPdf("council-no-id.pdf", SafetyCouncilPdf::buildBytes(withoutId, {}, {})));
    // buildStored gets only the minutes. No attendees or extra rows were stored for them, so its
    // form matches the one built above from empty lists and the page counts can be compared.
    const QString path = test::writeTestPdf("council-photos.pdf", SafetyCouncilPdf::buildStored(stored));
    const int pages = test::pdfPageCount(path);
    // Two photos go on a page, so five need 2 + 2 + 1, three pages.
    ASSERT_EQ(pages, formPages + 3);
    EXPECT_TRUE(test::compact(test::pdfText(path, pages)).contains(QStringLiteral("안전보건협의체회의록사진대지")));
}

TEST_F(SafetyCouncilPdfTest, FileNamesCarryTheDayWithoutLeadingZeros)
{
    EXPECT_EQ(SafetyCouncilPdf::fileName(QDate(2025, 3, 5)), QStringLiteral("3월 5일 안전보건협의체 회의록.pdf"));
    EXPECT_EQ(SafetyCouncilPdf::fileName(QDate(2025, 11, 12)), QStringLiteral("11월 12일 안전보건협의체 회의록.pdf"));
    // Minutes without a date have the word 회의록 where the day would stand.
    EXPECT_EQ(SafetyCouncilPdf::fileName(std::nullopt), QStringLiteral("회의록 안전보건협의체 회의록.pdf"));
}

} // namespace
} // namespace veltaro
