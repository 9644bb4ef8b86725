/*
 * Checks how the regular and ad-hoc assessment sheets are laid out and what the finished PDFs
 * contain. Estimated text lines give the row heights, the row heights decide how items are split
 * into chunks, and separate steps group the items by work type and merge equal sub-work cells. The
 * later tests build whole documents and read the page count, page size and text back from them.
 * Because the steps build on each other, a change to a column width or a height budget shifts
 * expected numbers in several tests.
 */
#include <gtest/gtest.h>

#include "platform/pdf/pdf_rasterizer.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/ra_susi_pdf.h"
#include "support/pdf_tools.h"

#include <QDir>

namespace veltaro {
namespace {

RaRegularItem regularItem(const QString& repWork, const QString& hazard, const QString& subWork = {})
{
    RaRegularItem item;
    item.repWork = repWork;
    item.hazard = hazard;
    item.subWork = subWork;
    return item;
}

// Hazards are numbered from 1 and short enough for one line, so every row has the minimum height
// and a text search can tell which page an item landed on.
QList<RaRegularItem> oneLineItems(int count, const QString& repWork = QStringLiteral("가설공사"))
{
    QList<RaRegularItem> items;
    for (int i = 0; i < count; ++i)
        items << regularItem(repWork, QStringLiteral("추락 %1").arg(i + 1));
    return items;
}

// Saves page 1 as a picture into $VELTARO_SHOTS when it is set.
void savePageOne(const QByteArray& pdf, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
    if (dir.isEmpty())
        return;
    pdf::PdfRasterizer::rasterize(pdf, 60, [&](int, int, const QImage& page) {
        page.save(QDir(dir).filePath(name));
        // Returning false stops the rasterizer after the first page.
        return false;
    });
}

TEST(RaSheetEstimate, LinesCountCodePointsPerLineBreakAtTheColumnsWidth)
{
    // Within one piece of text the result is the number of code points divided by the characters
    // per line, rounded up: at 15 per line, 30 characters take 2 lines and 31 take 3. Null or
    // blank text still takes one line, so a row never gets a height of zero lines.
    const struct {
        std::optional<QString> text;
        double width;
        int lines;
    } cases[] = {
        {std::nullopt, 170, 1},
        {QStringLiteral("   "), 170, 1},
        {QString(30, QChar(0xAC00)), 170, 2}, // 15 per line in the regular hazard column
        {QString(31, QChar(0xAC00)), 170, 3},
        {QStringLiteral("짧은 줄\n둘째 줄"), 170, 2},
        {QStringLiteral("한 줄\n"), 170, 1},  // trailing line break trimmed first
        {QStringLiteral("가\n\n나"), 170, 3}, // an empty piece counts one line
        {QString(10, QChar(0xAC00)), 115, 1}, // cpl 10
        {QString(11, QChar(0xAC00)), 115, 2},
        {QString::fromUcs4(std::u32string(15, U'\U0001F600').c_str(), 15), 170, 1}, // surrogate pairs count once
        {QStringLiteral("가나다라마바"), 70, 2},                                    // cpl 5
        {QStringLiteral("x"), 5, 1},                                                // cpl at least 1
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing case with its text
    // and width.
    for (const auto& c : cases)
        EXPECT_EQ(RaSheetPdf::estLines(c.text, c.width), c.lines)
            << c.text.value_or("<null>").toStdString() << " @" << c.width;
}

TEST(RaSheetEstimate, RowHeightIsFourteenPerLinePlusEightAtLeastTwentySix)
{
    // Two lines give 2 * 14 + 8 = 36. A single line would give 22, which the minimum raises to 26.
    RaRegularItem item = regularItem("", QString(30, QChar(0xAC00)));
    EXPECT_EQ(RaRegularPdf::estRowH(item), 36);
    item.hazard = "x";
    EXPECT_EQ(RaRegularPdf::estRowH(item), 26);
    // The tallest cell sets the height: the hazard now has one line, the measure three, and 3 * 14
    // + 8 = 50.
    item.measure = QString(45, QChar(0xAC00)); // 3 lines
    EXPECT_EQ(RaRegularPdf::estRowH(item), 50);
    RaSusiItem susi;
    // The same 30 characters are measured at 18 per line here, so the ad-hoc sheet has its own
    // column widths. Exactly 18 characters still fit on one line.
    susi.hazard = QString(30, QChar(0xAC00)); // cpl 18 in the ad-hoc column: 2 lines
    EXPECT_EQ(RaSusiPdf::estRowH(susi), 36);
    susi.hazard = QString(18, QChar(0xAC00));
    EXPECT_EQ(RaSusiPdf::estRowH(susi), 26);
}

TEST(RaSheetPaginate, ChunksFollowTheBudgetsAndFillerRulesOfTheGroup)
{
    // Flattens the chunks to pairs of item count and filler count, so {13, 0, 1, 1} means 13 items
    // without filler, then 1 item with 1 filler.
    auto sizes = [](const QList<RaSheetPdf::Chunk>& chunks) {
        QList<int> out;
        for (const RaSheetPdf::Chunk& c : chunks)
            out << int(c.items.size()) << c.fillers;
        return out;
    };
    // A group that fits one chunk is filled up to six rows, and from six items on it still gets
    // one filler: 3 items get 3, 6 get 1, and none get 6.
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(3))), (QList<int>{3, 3}));
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(6))), (QList<int>{6, 1}));
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(13))), (QList<int>{13, 1}));
    // The first chunk holds 13 one-line items, so the 14th opens a second one. A chunk that is
    // continued gets no filler, and the last one gets a single filler without being filled up to
    // six rows.
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(14))), (QList<int>{13, 0, 1, 1}));
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(13 + 18))), (QList<int>{13, 0, 18, 1}));
    // A continuation holds 18 one-line items, more than the first chunk, so 32 items split into
    // 13, 18 and 1.
    EXPECT_EQ(sizes(RaRegularPdf::paginate(oneLineItems(13 + 19))), (QList<int>{13, 0, 18, 0, 1, 1}));
    EXPECT_EQ(sizes(RaRegularPdf::paginate({})), (QList<int>{0, 6})) << "no items still give one chunk";

    const QList<RaSheetPdf::Chunk> chunks = RaRegularPdf::paginate(oneLineItems(14));
    EXPECT_TRUE(chunks[0].first);
    EXPECT_FALSE(chunks[1].first);

    // An item taller than any budget still gets a chunk of its own.
    QList<RaRegularItem> tall = oneLineItems(1);
    // 600 characters at 15 per line make 40 lines, a row of 40 * 14 + 8 = 568. Pagination has to
    // place such an item anyway instead of looking for a chunk with enough room.
    tall << regularItem("가설공사", QString(15 * 40, QChar(0xAC00)));
    EXPECT_EQ(sizes(RaRegularPdf::paginate(tall)), (QList<int>{1, 0, 1, 1}));
}

TEST(RaSheetGroups, WorkTypesKeepTheirFirstAppearanceAndBlankOnesShareOneGroup)
{
    // The first and third items name the same work type apart from outer spaces, so they share a
    // group even though another type stands between them.
    QList<RaRegularItem> items{regularItem(" 토공 ", "a"), regularItem("철근", "b"), regularItem("토공", "c"),
                               regularItem("", "d"), regularItem("  ", "e")};
    // Here the work type is never set, unlike the empty and blank strings above; all three kinds
    // must end up in the placeholder group.
    RaRegularItem noRep;
    noRep.hazard = "f";
    items << noRep;
    const QList<RaSheetPdf::Group> groups = RaSheetPdf::groupByWorkType(RaSheetPdf::linesOf(items));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].workType, QStringLiteral("토공"));
    EXPECT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[1].hazard, "c");
    EXPECT_EQ(groups[1].workType, QStringLiteral("철근"));
    EXPECT_EQ(groups[2].workType, QStringLiteral("(공종 미지정)"));
    EXPECT_EQ(groups[2].items.size(), 3);
}

TEST(RaSheetSubWork, EqualNeighboursMergeWithTheTextOnTheMiddleRow)
{
    // The third entry differs from the first two only by a leading space and still joins their
    // run.
    QList<RaRegularItem> items;
    for (const char* sub : {"A", "A", " A", "B", "", ""})
        items << regularItem("x", "h", QString::fromUtf8(sub));
    const QList<RaSheetPdf::SubWorkCell> cells = RaSheetPdf::mergeSubWork(RaSheetPdf::linesOf(items));
    // T and B stand for the top and bottom line of a cell and x for its text, so "T.-" is the
    // first cell of a run whose text sits further down.
    auto describe = [](const RaSheetPdf::SubWorkCell& c) {
        return QString("%1%2%3").arg(c.top ? "T" : "-", c.showsText ? "x" : ".", c.bottom ? "B" : "-");
    };
    QStringList shown;
    for (const RaSheetPdf::SubWorkCell& c : cells)
        shown << describe(c);
    EXPECT_EQ(shown, (QStringList{"T.-", "-x-", "-.B", "TxB", "TxB", "TxB"}))
        << "A once on the second row, no lines inside the run; B alone; blanks never merge";

    QList<RaRegularItem> five;
    for (int i = 0; i < 5; ++i)
        five << regularItem("x", "h", "S");
    const QList<RaSheetPdf::SubWorkCell> run = RaSheetPdf::mergeSubWork(RaSheetPdf::linesOf(five));
    EXPECT_TRUE(run[2].showsText) << "the third of five";
    EXPECT_FALSE(run[1].showsText || run[3].showsText);
}

TEST(RaSheetPdfText, FourteenItemsContinueUnderTheBandOnLandscapePages)
{
    RaRegular regular{.siteName = QStringLiteral("한빛 현장"), .year = 2025, .assessedAt = QDate(2025, 3, 7)};
    // Fourteen one-line items split into 13 and 1, the smallest count that needs a second page.
    const QByteArray bytes = RaRegularPdf::buildBytes(regular, oneLineItems(14));
    const QString path = test::writeTestPdf("ra_regular_14.pdf", bytes);
    savePageOne(bytes, "ra_regular_pdf.png");
    EXPECT_EQ(test::pdfPageCount(path), 2);
    // A4 landscape, 841.89 x 595.28, which the PDF writer stores in whole points.
    const QStringList size = test::pdfInfoField(path, "Page size").split(' ');
    // After the split the width is at index 0 and the height at index 2, so three parts must exist
    // before they are read.
    ASSERT_GE(size.size(), 3);
    // Half a point of tolerance covers the rounding to whole points: 842 is 0.11 away from the
    // exact width and 595 is 0.28 away from the height.
    EXPECT_NEAR(size[0].toDouble(), 841.89, 0.5);
    EXPECT_NEAR(size[2].toDouble(), 595.28, 0.5);
    const QString first = test::pdfText(path, 1);
    const QString second = test::pdfText(path, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("위험성평가표 (정기)"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("대표공종 : 가설공사"))) << first.toStdString();
    EXPECT_EQ(first.count(QStringLiteral("확인자")), 1) << "the regular items table has owner and checker";
    for (const char* label :
         {"결", "공사담당", "안전담당", "현장대리인", "현장명", "한빛 현장", "2025-03-07", "담당자", "확인자"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(label))) << label;
    // The pair around the page break is searched because neither label is part of a longer one;
    // "추락 1" would also match items 10 to 14.
    EXPECT_TRUE(first.contains(QStringLiteral("추락 13")));
    EXPECT_FALSE(first.contains(QStringLiteral("추락 14")));
    EXPECT_TRUE(second.contains(QStringLiteral("대표공종 : 가설공사 (이어서)"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("추락 14")));
    EXPECT_FALSE(second.contains(QStringLiteral("현장대리인"))) << "no title or info table on a continuation";
}

TEST(RaSheetPdfText, AnEmptySheetSaysSoAndEachGroupStartsWithTheTitle)
{
    // With no header data and no items the sheet still has one page with its title, but no work
    // type band.
    const QString empty = test::writeTestPdf("ra_susi_empty.pdf", RaSusiPdf::buildBytes({}, {}));
    EXPECT_EQ(test::pdfPageCount(empty), 1);
    const QString text = test::pdfText(empty);
    EXPECT_TRUE(text.contains(QStringLiteral("작성된 항목이 없습니다")));
    EXPECT_TRUE(text.contains(QStringLiteral("위험성평가표 (수시)")));
    EXPECT_FALSE(text.contains(QStringLiteral("대표공종")));

    RaSusiItem a;
    a.repWork = QStringLiteral("토공");
    a.hazard = QStringLiteral("붕괴");
    a.frequency = 2;
    a.severity = 3;
    // Copies the first item, then clears the work type, which moves it to the placeholder group
    // and so to a page of its own.
    RaSusiItem b = a;
    b.repWork.reset();
    b.frequency = 1;
    b.severity = 2;
    const QByteArray bytes =
        RaSusiPdf::buildBytes({.siteName = QStringLiteral("한빛"), .assessedAt = QDate(2025, 5, 3)}, {a, b},
                              QStringLiteral("2025.01~2026.12"));
    savePageOne(bytes, "ra_susi_pdf.png");
    const QString two = test::writeTestPdf("ra_susi_two.pdf", bytes);
    ASSERT_EQ(test::pdfPageCount(two), 2);
    const QString page1 = test::pdfText(two, 1), page2 = test::pdfText(two, 2);
    EXPECT_TRUE(page1.contains(QStringLiteral("2025.01~2026.12")));
    EXPECT_TRUE(page1.contains(QStringLiteral("평가일시")));
    EXPECT_EQ(page1.count(QStringLiteral("확인자")), 1)
        << "only the info table's; the items table has no checker column";
    // The grade follows from frequency and severity: 2 and 3 are expected to show as 상, while 1
    // and 2 on the next page show as 하.
    EXPECT_TRUE(page1.contains(QStringLiteral("상")));
    EXPECT_TRUE(page2.contains(QStringLiteral("위험성평가표 (수시)")));
    EXPECT_TRUE(page2.contains(QStringLiteral("대표공종 : (공종 미지정)")));
    EXPECT_TRUE(page2.contains(QStringLiteral("하")));
}

TEST(RaSheetFileNames, DateLabelOrYearOrNothing)
{
    // The assessment date wins over the year when both are set, and month and day are written
    // without leading zeros.
    EXPECT_EQ(RaRegularPdf::fileName({.year = 2025, .assessedAt = QDate(2025, 5, 3)}),
              QStringLiteral("5월 3일 위험성평가표(정기).pdf"));
    EXPECT_EQ(RaRegularPdf::fileName({.year = 2025}), QStringLiteral("2025년 위험성평가표(정기).pdf"));
    // With neither a date nor a year the prefix is empty, but the space after it stays in the
    // name.
    EXPECT_EQ(RaRegularPdf::fileName({}), QStringLiteral(" 위험성평가표(정기).pdf"));
    EXPECT_EQ(RaSusiPdf::fileName({.assessedAt = QDate(2025, 11, 12)}),
              QStringLiteral("11월 12일 위험성평가표(수시).pdf"));
    EXPECT_EQ(RaSusiPdf::fileName({}), QStringLiteral(" 위험성평가표(수시).pdf"));
}

} // namespace
} // namespace veltaro
