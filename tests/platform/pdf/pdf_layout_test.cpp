/*
 * Lays out small documents, writes them as PDF and reads them back with poppler's tools, so that
 * the checks see what a reader of the file would see. Nodes such as text, tables, boxes and images
 * are composed into a tree, handed to a PdfDocument as a fixed page, a flow or a framed page, and
 * turned into bytes by toPdf(). Where the output is too coarse, tests measure, split or paint a
 * node directly through a LayoutContext. Lengths are in points, and many expected page cuts follow
 * from the 785.89 pt body of a portrait A4 page.
 */
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_element.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>

#include <thread>

using namespace veltaro;
using namespace veltaro::pdf;

namespace {

const TextStyle kCell{.size = 9, .align = Qt::AlignCenter};
const TextStyle kHeader{.size = 9, .bold = true, .align = Qt::AlignCenter};

// Puts 5 pt of padding left and right and 4 pt above and below the text, so a column offers its
// text 10 pt less than its width.
Node cell(const QString& t, const TextStyle& style = kCell)
{
    return box(text(t, style), {.padding = Edges::symmetric(5, 4)});
}

// Sets up columns and grid lines but no rows; the caller appends those and sets headerRows itself
// if the first ones are a header.
Table gridTable(QList<Col> columns)
{
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(0.7, QColor(0x8FA9C4));
    return t;
}

// A table of one header row and `rows` body rows of the given height, texts "행 n".
Node numberedTable(int rows, double rowHeight, bool repeatHeader = true)
{
    // The first column is a fixed 40 pt for the row number and the second takes the rest of the
    // width.
    Table t = gridTable({Col::fixed(40), Col::flex(1)});
    t.headerRows = 1;
    t.repeatHeader = repeatHeader;
    // The header must be appended first, since headerRows counts from the top. Its 20 pt enter the
    // page sums in the tests below.
    t.rows.append({{cell(QStringLiteral("번호"), kHeader), cell(QStringLiteral("머리글"), kHeader)}, 20});
    for (int i = 1; i <= rows; ++i)
        t.rows.append({{cell(QString::number(i)), cell(QStringLiteral("행 %1").arg(i))}, rowHeight});
    return table(t);
}

// Page text without white space: the extractor's blanks between words are a guess.
QString squeezed(QString text)
{
    // Expected strings compared with this result must be written without blanks too: "행 1" is
    // looked up as "행1".
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Pages count from 1; the default 0 reads the whole document, which suits checks that a text is
// printed somewhere.
QString pageText(const QString& path, int page = 0) { return squeezed(test::pdfText(path, page)); }

QString build(const QString& name, const PdfDocument& doc) { return test::writeTestPdf(name, doc.toPdf()); }

// A measuring context like the one documents use.
struct Measure {
    // The order of the members matters: the writer takes the address of the sink and the context
    // that of the writer, and C++ initializes them as declared. At a resolution of 72 one device
    // unit is one point. The sink stays closed while a test just measures; painting through the
    // writer needs it opened first.
    QBuffer sink;
    QPdfWriter writer{&sink};
    LayoutContext ctx{&writer};
    Measure() { writer.setResolution(72); }
};

// The buffer writes straight into the byte array, so the PNG is made in memory without a file.
QByteArray pngBytes(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

int embeddedImageCount(const QString& path)
{
    // The list has one row per picture with its type in a column. Matching " image " with blanks
    // skips the heading and the rows for transparency masks, which have another type.
    const QStringList lines = test::popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int count = 0;
    for (const QString& line : lines)
        count += line.contains(QStringLiteral(" image ")) ? 1 : 0;
    return count;
}

} // namespace

TEST(PdfColumnWidths, FixedColumnsKeepTheirWidthAndFlexibleOnesShareTheRest)
{
    struct Case {
        QList<Col> columns;
        double total;
        QList<double> expected;
    };
    // Fixed widths come off the total first, then the flexible columns share what is left by
    // weight. In the second case 539.28 - 160 = 379.28, halved to 189.64; in the last, 400 is
    // split 1 to 3 into 100 and 300.
    const QList<Case> cases = {
        // The regular risk-assessment items table on landscape A4: 252 pt fixed, 541.89 pt shared by 9.2.
        {{Col::fixed(28), Col::flex(2), Col::flex(3), Col::flex(1.2), Col::fixed(32), Col::fixed(32), Col::fixed(28),
          Col::fixed(32), Col::flex(3), Col::fixed(50), Col::fixed(50)},
         793.89,
         {28, 117.80, 176.70, 70.68, 32, 32, 28, 32, 176.70, 50, 50}},
        {{Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)}, 539.28, {80, 189.64, 80, 189.64}},
        // Fixed columns wider than the table leave nothing to the flexible ones.
        {{Col::fixed(300), Col::flex(1), Col::fixed(300)}, 500, {300, 0, 300}},
        {{Col::flex(1), Col::flex(3)}, 400, {100, 300}},
    };
    for (const Case& c : cases) {
        const QList<double> widths = columnWidths(c.columns, c.total);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(widths.size(), c.expected.size());
        for (int i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.01) << "column " << i << " of total " << c.total;
    }
}

TEST(PdfDocumentOutput, KoreanTextIsExtractableOnA4PagesInBothOrientations)
{
    PdfDocument doc;
    doc.addPage(text(QStringLiteral("위험성평가표 (정기)"), {.size = 20, .bold = true}), PageFormat::a4Landscape(24));
    doc.addPage(text(QStringLiteral("안전보건교육 일지 본문"), {.size = 10}), PageFormat::a4Portrait(28));
    const QString path = build(QStringLiteral("orientations.pdf"), doc);

    EXPECT_EQ(test::pdfPageCount(path), 2);
    EXPECT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(test::pdfText(path, 1).contains(QStringLiteral("위험성평가표 (정기)")));
    EXPECT_TRUE(test::pdfText(path, 2).contains(QStringLiteral("안전보건교육 일지 본문")));
    // With a page range pdfinfo prints a size line for every page in it, which lets the two
    // orientations be told apart.
    const QString sizes =
        test::popplerOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("2"), path});
    // The writer rounds the media box to whole points; poppler still names it A4.
    EXPECT_TRUE(sizes.contains(
        QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+84[12][.\\d]* x 595[.\\d]* pts \\(A4\\)"))))
        << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(
        QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+595[.\\d]* x 84[12][.\\d]* pts \\(A4\\)"))))
        << sizes.toStdString();
}

TEST(PdfDocumentOutput, FontsAreEmbeddedSubsetsAndAOnePageFormStaysSmall)
{
    PdfDocument doc;
    Table t = gridTable({Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)});
    for (int i = 0; i < 12; ++i)
        t.rows.append({{cell(QStringLiteral("현장명"), kHeader), cell(QStringLiteral("가나다라 현장 %1").arg(i)),
                        cell(QStringLiteral("작성일"), kHeader), cell(QStringLiteral("2025-03-07"))},
                       18});
    doc.addPage(column({fitText(QStringLiteral("T B M 일 지"), {.size = 18, .bold = true, .align = Qt::AlignCenter}),
                        gap(8), table(t)}));
    const QByteArray bytes = doc.toPdf();
    const QString path = test::writeTestPdf(QStringLiteral("one-page-form.pdf"), bytes);

    // The bound of 102400 bytes stands in for a check on subsetting: the font list cannot show it,
    // but whole Korean fonts would push the file far above the limit.
    EXPECT_LE(bytes.size(), 100 * 1024);
    // The first two lines are pdffonts' column heading and its rule of dashes; dropping them
    // leaves one line per font.
    const QStringList fonts =
        test::popplerOutput(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) {
        EXPECT_TRUE(font.contains(QStringLiteral("NanumGothic"))) << font.toStdString();
        // Embedded with a Unicode map; the writer subsets without tagging the name, hence the size check.
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+(yes|no)\\s+yes"))))
            << font.toStdString();
    }
}

TEST(PdfTableFlow, ARowThatDoesNotFitMovesWholeToTheNextPageUnderARepeatedHeader)
{
    // 785.89 pt of body: after 700 pt the header (20) and row 1 (40) fit, row 2 does not.
    PdfDocument doc;
    // The body is A4's 841.89 pt less 28 at the top and bottom. Here 700 + 20 + 40 = 760 are used
    // after row 1, and the 25.89 left cannot take a 40 pt row.
    doc.addFlow({gap(700), numberedTable(3, 40)});
    const QString path = build(QStringLiteral("row-moves.pdf"), doc);

    ASSERT_EQ(test::pdfPageCount(path), 2);
    // Each page is read on its own, since the text of the whole file would not show on which side
    // of the cut a row landed.
    const QString first = pageText(path, 1), second = pageText(path, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("머리글")));
    EXPECT_TRUE(first.contains(QStringLiteral("행1")));
    EXPECT_FALSE(first.contains(QStringLiteral("행2")));
    EXPECT_TRUE(second.contains(QStringLiteral("머리글")));
    EXPECT_TRUE(second.contains(QStringLiteral("행2")));
    EXPECT_TRUE(second.contains(QStringLiteral("행3")));
}

TEST(PdfTableFlow, HeaderIsNotRepeatedWhenNotAskedAndLongTablesRunOverManyPages)
{
    PdfDocument once;
    once.addFlow({gap(700), numberedTable(3, 40, false)});
    const QString path = build(QStringLiteral("header-once.pdf"), once);
    ASSERT_EQ(test::pdfPageCount(path), 2);
    EXPECT_FALSE(pageText(path, 2).contains(QStringLiteral("머리글")));

    // 19 rows of 40 pt follow a 20 pt header on each 785.89 pt page.
    PdfDocument many;
    // 20 + 19 x 40 = 780 fits, and a twentieth row would not. The 60 rows split into 19, 19, 19
    // and 3, so row 57 ends page 3 and page 4 begins with row 58.
    many.addFlow({numberedTable(60, 40)});
    const QString manyPath = build(QStringLiteral("many-pages.pdf"), many);
    ASSERT_EQ(test::pdfPageCount(manyPath), 4);
    for (int page = 1; page <= 4; ++page)
        EXPECT_TRUE(pageText(manyPath, page).contains(QStringLiteral("머리글"))) << "page " << page;
    EXPECT_TRUE(pageText(manyPath, 4).contains(QStringLiteral("행60")));
    EXPECT_FALSE(pageText(manyPath, 4).contains(QStringLiteral("행57")));
}

// Pages are cut by asking whether what is left fits, which stops measuring at the first
// part that does not: the answer must be the measured height's, to the boundary.
TEST(PdfTableFlow, FitsInAnswersAsTheMeasuredHeightDoes)
{
    Measure m;
    // The column mixes wrapping text, a gap, a table and a block kept together, so that the answer
    // has to be right across different kinds of parts.
    const Node flow = column({text(QStringLiteral("제목 ") + QString(40, QChar(0xAC00)), {.size = 11}), gap(12.5),
                              numberedTable(25, 33.3), keepTogether(numberedTable(4, 21.7, false))});
    const double width = 500;
    const double total = flow->height(m.ctx, width);
    // The heights include both ends and points inside the content: half the total falls within the
    // first table, whose rows alone make 25 x 33.3 = 832.5 pt. A space exactly as high as the
    // content counts as fitting, while 1e-9 less does not.
    for (const double available : {0.0, 20.0, total / 2, total - 1, total - 1e-9, total, total + 1e-9, total + 1}) {
        Measure fresh; // nothing measured yet: fitsIn works out only what it needs
        EXPECT_EQ(flow->fitsIn(fresh.ctx, width, available), total <= available) << available << " of " << total;
    }
}

TEST(PdfTableFlow, KeepTogetherBlocksMoveWholeAndABarStaysWithItsTable)
{
    // The same node goes into two documents below, once inside a block that is kept together and
    // once tied to the table that follows it.
    const Node bar = box(text(QStringLiteral("2. 위험요인 및 개선대책"), {.size = 10, .bold = true}),
                         {.padding = Edges::symmetric(9, 4), .border = Border::all(0.7)});

    PdfDocument together;
    // The gap leaves 65.89 pt. The table takes 20 + 40 = 60 and the bar's padding alone 8 more, so
    // the block cannot fit and moves whole, bar included.
    together.addFlow({gap(720), keepTogether(column({bar, numberedTable(1, 40)}))});
    const QString path = build(QStringLiteral("keep-together.pdf"), together);
    ASSERT_EQ(test::pdfPageCount(path), 2);
    EXPECT_FALSE(pageText(path, 1).contains(QStringLiteral("위험요인")));
    EXPECT_TRUE(pageText(path, 2).contains(QStringLiteral("위험요인")));
    EXPECT_TRUE(pageText(path, 2).contains(QStringLiteral("행1")));

    // The bar fits after 740 pt but the table's header and first row do not: the bar moves along.
    PdfDocument withNext;
    // 45.89 pt are left, less than the 60 that the header and row 1 need together. Unlike the
    // block above, the table itself may still break between later rows.
    withNext.addFlow({gap(740), keepWithNext(bar), numberedTable(3, 40)});
    const QString nextPath = build(QStringLiteral("keep-with-next.pdf"), withNext);
    ASSERT_EQ(test::pdfPageCount(nextPath), 2);
    EXPECT_FALSE(pageText(nextPath, 1).contains(QStringLiteral("위험요인")));
    EXPECT_TRUE(pageText(nextPath, 2).contains(QStringLiteral("위험요인")));

    // A block taller than a whole page is still printed rather than lost.
    PdfDocument tall;
    // The table is 20 + 30 x 40 = 1220 pt high, so no page can hold it and the request to keep it
    // together has to give way.
    tall.addFlow({keepTogether(numberedTable(30, 40))});
    const QString tallPath = build(QStringLiteral("keep-together-tall.pdf"), tall);
    EXPECT_TRUE(pageText(tallPath).contains(QStringLiteral("행30")));
}

TEST(PdfTableFlow, FixedPageDropsTheRowsThatDoNotFitAboveTheFooter)
{
    Table t = gridTable({Col::flex(1)});
    t.headerRows = 1;
    // With this set the table leaves out rows instead of carrying them to another page. All 40
    // would need 28 + 40 x 38 = 1548 pt.
    t.dropRowsThatDoNotFit = true;
    t.rows.append({{cell(QStringLiteral("항목"), kHeader)}, 28});
    for (int i = 1; i <= 40; ++i)
        t.rows.append({{cell(QStringLiteral("항목 %1").arg(i))}, 38});
    PdfDocument doc;
    // The flexible table gets the height that the title, the gaps and the signature line leave
    // over, which is why that last line still prints below the cut rows.
    doc.addPage(column({fitText(QStringLiteral("사용내역서"), {.size = 18, .bold = true}), gap(12), flexible(table(t)),
                        gap(10), fitText(QStringLiteral("서명란"))}));
    const QString path = build(QStringLiteral("drop-rows.pdf"), doc);

    ASSERT_EQ(test::pdfPageCount(path), 1);
    const QString page = pageText(path);
    // About 730 pt are left for the table: its header (28) and 18 rows of 38.
    EXPECT_TRUE(page.contains(QStringLiteral("항목18")));
    // Row 19 would end at 28 + 19 x 38 = 750 pt, close enough to the approximate 730 that the
    // checks take rows clearly on either side of the cut.
    EXPECT_FALSE(page.contains(QStringLiteral("항목20")));
    EXPECT_FALSE(page.contains(QStringLiteral("항목40")));
    EXPECT_TRUE(page.contains(QStringLiteral("서명란")));
}

TEST(PdfFitText, ALineShrinksToItsCellButNotBelowEightPointsAndShortOrBlankTextKeepsItsSize)
{
    Measure m;
    const QString longText = QStringLiteral("아주 긴 공종 이름이 칸을 넘어가는 경우 한 줄로 줄여서 표시합니다");
    const Node fitted = fitText(longText, {.size = 9});
    const Node wrapped = text(longText, {.size = 9});
    // The natural width is that of the text on one line at its own size. The tests below scale it,
    // so they do not depend on exact glyph widths.
    const double natural = fitted->naturalWidth(m.ctx);
    // Makes sure that the 100 pt used further down is less than half of what the text wants, which
    // shrinking from 9 to 8 pt cannot make up.
    ASSERT_GT(natural, 200);
    // A little too wide: shrunk onto one line, lower than at full width and than the wrapped form.
    EXPECT_LT(fitted->height(m.ctx, natural * 0.95), fitted->height(m.ctx, natural + 1));
    // 0.95 of the width asks for about 9 x 0.95 = 8.55 pt, still above the floor of 8, so the
    // fitted text stays on one line where the plain one wraps at 9 pt.
    EXPECT_LT(fitted->height(m.ctx, natural * 0.95), wrapped->height(m.ctx, natural * 0.95));
    // Far too wide: 8 pt lines, as many as it takes.
    EXPECT_GT(fitted->height(m.ctx, 100), 2 * fitText(QStringLiteral("가"), {.size = 8})->height(m.ctx, 100));
    EXPECT_DOUBLE_EQ(fitText(QStringLiteral("짧음"), {.size = 9})->height(m.ctx, 100),
                     fitText(QStringLiteral("짧음"), {.size = 9})->height(m.ctx, 500));
    // Blanks give nothing to shrink or wrap, so even a width of 1 must not change the height.
    EXPECT_DOUBLE_EQ(fitText(QStringLiteral("   "), {.size = 9})->height(m.ctx, 1),
                     fitText(QStringLiteral("   "), {.size = 9})->height(m.ctx, 500));
    // Line breaks in the text still start lines.
    EXPECT_GT(fitText(QStringLiteral("결\n재"), {.size = 9})->height(m.ctx, 100),
              fitText(QStringLiteral("결재"), {.size = 9})->height(m.ctx, 100) * 1.8);
    // Letter spacing goes between the five characters.
    EXPECT_NEAR(fitText(QStringLiteral("작업계획서"), {.size = 20, .letterSpacing = 10})->naturalWidth(m.ctx)
                    - fitText(QStringLiteral("작업계획서"), {.size = 20})->naturalWidth(m.ctx),
                40, 0.5);
    // A figure never wraps: it asks for its width at 8 pt, and a word for its own.
    EXPECT_NEAR(numberText(QStringLiteral("1,234,567,890원"), {.size = 9.5})->minWidth(m.ctx),
                fitText(QStringLiteral("1,234,567,890원"), {.size = 8})->naturalWidth(m.ctx), 0.01);
    // The text may break at its blank, so its narrowest width is that of one word rather than of
    // the line.
    EXPECT_NEAR(fitText(QStringLiteral("사용 일자"), {.size = 9.5})->minWidth(m.ctx),
                fitText(QStringLiteral("일자"), {.size = 8})->naturalWidth(m.ctx), 0.01);
    EXPECT_DOUBLE_EQ(numberText(QStringLiteral("1,234원"), {.size = 6})->minWidth(m.ctx),
                     numberText(QStringLiteral("1,234원"), {.size = 6})->naturalWidth(m.ctx))
        << "a style below 8 pt is never shrunk";
}

// What every printed cell promises: a long text is complete and at least 8 pt, a figure and
// a header word stay on one line (their columns widen), the row grows instead.
TEST(PdfFitText, LongTextWrapsAtEightPointsFiguresAndWordsNeverBreak)
{
    QString remark;
    while (remark.size() < 400)
        remark += QStringLiteral("작업 발판 고정 상태 및 안전난간 설치 확인 후 ");
    // The padding leaves 30 pt of the 40 pt column for text. A word or figure that needs more at 8
    // pt must widen its column, even though the width is given as fixed.
    Table t = gridTable({Col::fixed(80), Col::fixed(40), Col::flex(1), Col::fixed(90)});
    t.headerRows = 1;
    const auto fitted = [](const QString& s, double size = 9) {
        return box(fitText(s, {.size = size, .align = Qt::AlignCenter}), {.padding = Edges::symmetric(5, 4)});
    };
    t.rows.append({{fitted(QStringLiteral("점검 및 조치사항")), fitted(QStringLiteral("사용일자")),
                    fitted(QStringLiteral("내용")), fitted(QStringLiteral("금액"))},
                   18});
    // The 18 pt are a minimum: the long remark wraps in its 80 pt column and makes the row much
    // higher, while the figures beside it must stay whole.
    t.rows.append({{fitted(remark), box(numberText(QStringLiteral("03-07"), {.size = 9.5}), {.padding = Edges::all(5)}),
                    fitted(QStringLiteral("비고")),
                    box(numberText(QStringLiteral("1,234,567,890원"), {.size = 9.5}), {.padding = Edges::all(5)})},
                   18});
    PdfDocument doc;
    doc.addFlow({table(t)}, PageFormat::a4Portrait(28));
    const QString path = build(QStringLiteral("fit-floor.pdf"), doc);

    // Words come with their boxes, so one pass can check both the size of the print and the
    // completeness of the text.
    const QList<test::PdfWord> words = test::pdfWords(path);
    QString all;
    for (const test::PdfWord& w : words) {
        all += w.text;
        EXPECT_GE(w.height(), test::wordHeightOf(8) - 0.05) << w.text.toStdString();
    }
    // The words are joined without blanks, so the remark must be squeezed as well. A lost line, a
    // changed order or another cell's text in between would break the match.
    EXPECT_TRUE(all.contains(squeezed(remark))) << "complete, in order";
    // Looks for a word that equals the text exactly. A figure broken over two lines would come
    // back as two shorter words and not be found.
    const auto lineOf = [&](const QString& word) {
        for (const test::PdfWord& w : words)
            if (w.text == word)
                return true;
        return false;
    };
    EXPECT_TRUE(lineOf(QStringLiteral("1,234,567,890원"))) << "the amount is one word on one line";
    EXPECT_TRUE(lineOf(QStringLiteral("사용일자"))) << "a header word is not broken";
    EXPECT_TRUE(lineOf(QStringLiteral("03-07")));
}

// A remark longer than a page goes on in its cell on the next pages, under the repeated header.
TEST(PdfTableFlow, ARowTallerThanWhatIsLeftOfThePageGoesOnOnTheNextPage)
{
    // The sentences are numbered so that a lost, repeated or misplaced one shows in the joined
    // text.
    QString remark;
    for (int i = 1; i <= 260; ++i)
        remark += QStringLiteral("문장%1 ").arg(i);
    Table t = gridTable({Col::fixed(80), Col::flex(1)});
    t.headerRows = 1;
    t.rows.append({{cell(QStringLiteral("구분"), kHeader), cell(QStringLiteral("머리글"), kHeader)}, 20});
    // No height is given for this row, so it follows from the content. The gap leaves 185.89 pt,
    // of which the header takes 20, and the remark has to start in the rest.
    t.rows.append(
        {{cell(QStringLiteral("특이사항")), box(fitText(remark, {.size = 9}), {.padding = Edges::symmetric(5, 4)})}});
    PdfDocument doc;
    doc.addFlow({gap(600), table(t)});
    const QString path = build(QStringLiteral("row-breaks.pdf"), doc);

    const int pages = test::pdfPageCount(path);
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("문장1문장2"))) << "the row starts under the 600 pt";
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(pageText(path, page).contains(QStringLiteral("머리글"))) << page;
    EXPECT_TRUE(pageText(path).contains(QStringLiteral("문장259문장260")));
    // Every sentence once and in order, the repeated header aside.
    QString all;
    for (const test::PdfWord& w : test::pdfWords(path))
        all += w.text;
    // The repeated header would otherwise stand in the middle of the remark at each page cut.
    // Removing it lets one search prove the text unbroken across pages.
    all.remove(QStringLiteral("구분머리글"));
    EXPECT_TRUE(all.contains(squeezed(remark)));
}

TEST(PdfFitText, ALongLineShrinksEvenlyToItsCellWhileItStaysReadable)
{
    const QString line = QStringLiteral("아주 긴 공종 이름이 칸을 넘어가는 경우");
    Measure m;
    const double natural = fitText(line, {.size = 9})->naturalWidth(m.ctx);
    // At 0.92 of the natural width the 9 pt text shrinks to about 8.28 pt, still above the floor
    // of 8, so it must stay on one line.
    const double width = natural * 0.92 + 10; // 10: the cell's padding
    Table t = gridTable({Col::fixed(width), Col::flex(1)});
    t.rows.append({{box(fitText(line, kCell), {.padding = Edges::symmetric(5, 4)}), cell(QStringLiteral("값"))}, 18});
    PdfDocument doc;
    doc.addPage(table(t), PageFormat::a4Portrait(28));
    const QString path = build(QStringLiteral("fit-text.pdf"), doc);
    double right = 0;
    QSet<int> lines;
    QString words;
    for (const test::PdfWord& w : test::pdfWords(path)) {
        // The second column's word is left out, as it would spoil both the joined text and the
        // right edge.
        if (w.text == QStringLiteral("값"))
            continue;
        words += w.text;
        right = std::max(right, w.right);
        // Tops are rounded to whole points so that tiny differences between words on a line do not
        // count as further lines.
        lines.insert(qRound(w.top));
    }
    EXPECT_EQ(words, squeezed(line));
    EXPECT_EQ(lines.size(), 1);
    // The text must end inside the cell: the page margin of 28 plus the column width, less 5 of
    // right padding, with half a point of tolerance.
    EXPECT_LE(right, 28 + width - 5 + 0.5);
}

TEST(PdfImages, UndecodableImagesLeaveTheirBoxEmptyAndNeverFailTheDocument)
{
    const QByteArray png = pngBytes(QSize(40, 20), Qt::red);
    struct Case {
        const char* name;
        QString base64;
        bool decodes;
    };
    // The cases fail at different stages: nothing to decode, bad base64, valid base64 that is no
    // picture, and a PNG cut at 30 bytes, which is before any pixel data. The last one is sound
    // and shows that the checks can also succeed.
    const QList<Case> cases = {
        {"empty", QString(), false},
        {"not base64", QStringLiteral("@@ 이것은 서명이 아님 @@"), false},
        {"base64 of text", QString::fromLatin1(QByteArray("hello, world").toBase64()), false},
        {"truncated png", QString::fromLatin1(png.left(30).toBase64()), false},
        {"png", QString::fromLatin1(png.toBase64()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!decodeBase64Image(c.base64).isNull(), c.decodes);
        Measure m;
        // The signature cell keeps its 22 pt whether or not the image decodes.
        const Node signature = imageBase64(c.base64, {.height = 22});
        EXPECT_DOUBLE_EQ(signature->height(m.ctx, 100), 22);

        PdfDocument doc;
        // The line after the picture shows that the layout goes on past an image that could not be
        // drawn.
        doc.addPage(column({text(QStringLiteral("서명")), box(signature, {.border = Border::all(0.7)}),
                            text(QStringLiteral("다음 줄"))}));
        const QString path =
            build(QStringLiteral("image-%1.pdf").arg(QString::fromLatin1(c.name).replace(' ', '-')), doc);
        EXPECT_EQ(test::pdfPageCount(path), 1);
        EXPECT_TRUE(pageText(path).contains(QStringLiteral("다음줄")));
        // Counting pictures in the file tells an empty box from a drawn one, which the text alone
        // could not.
        EXPECT_EQ(embeddedImageCount(path), c.decodes ? 1 : 0);
    }
}

TEST(PdfImages, ContainKeepsTheWholePictureAndCoverFillsTheBox)
{
    // A wide red picture in a square box: contain leaves white bands, cover fills it.
    const QByteArray wide = pngBytes(QSize(200, 100), Qt::red);
    for (const ImageFit fit : {ImageFit::contain, ImageFit::cover}) {
        QImage canvas(200, 200, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        Measure m;
        image(wide, {.fit = fit})->paint(m.ctx, painter, QRectF(0, 0, 200, 200));
        // Painting has to end before the canvas is read.
        painter.end();
        const bool topIsRed = canvas.pixelColor(100, 10) == QColor(Qt::red);
        // Contain keeps the picture at 200 x 100 in the middle, so y 10 lies in the white band
        // above it. Cover doubles it to 400 x 200 and the whole height turns red. The centre is
        // red either way.
        EXPECT_EQ(topIsRed, fit == ImageFit::cover);
        EXPECT_EQ(canvas.pixelColor(100, 100), QColor(Qt::red));
    }
}

TEST(PdfDocumentComposition, AnotherBuilderAppendsPagesToADocument)
{
    PdfDocument doc;
    doc.addFlow({text(QStringLiteral("작업계획서 본문"))}, PageFormat::a4Portrait(24));
    const auto appendPhotoPages = [](PdfDocument& target, int photos) {
        // Each page takes two photos, so 3 photos make 2 pages (i = 0 and 2). With the page of
        // body text before them the document has 3.
        for (int i = 0; i < photos; i += 2)
            target.addPage(column({fitText(QStringLiteral("사 진 대 지"), {.size = 24, .bold = true}),
                                   expanded(image(pngBytes(QSize(30, 20), Qt::blue))),
                                   expanded(box(nullptr, {.border = Border::all(0.8)}))}));
    };
    appendPhotoPages(doc, 3);
    const QString path = build(QStringLiteral("appended.pdf"), doc);
    ASSERT_EQ(test::pdfPageCount(path), 3);
    EXPECT_TRUE(pageText(path, 3).contains(QStringLiteral("사진대지")));
}

TEST(PdfDocumentOutput, DocumentsBuildOnWorkerThreadsAtTheSameTime)
{
    const auto buildOne = [](int n) {
        PdfDocument doc;
        doc.addFlow({text(QStringLiteral("작업자 스레드 문서 %1").arg(n), {.size = 12}), numberedTable(30, 30)});
        return doc.toPdf();
    };
    // The list gets its full size before the threads start. Each thread then writes its own
    // element, and none has to grow the list while others use it.
    QList<QByteArray> results(4);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run; the
    // results are shared by reference.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { results[i] = buildOne(i); });
    // Results may be read once the threads are joined. The checks also stay on the main thread,
    // where a failed ASSERT can end the test.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(results[i].startsWith("%PDF")) << i;
        const QString path = test::writeTestPdf(QStringLiteral("worker-%1.pdf").arg(i), results[i]);
        EXPECT_TRUE(pageText(path).contains(QStringLiteral("작업자스레드문서%1").arg(i)));
        // The table is 20 + 30 x 30 = 920 pt high, more than one body of 785.89 and, with the line
        // above it, less than two.
        EXPECT_EQ(test::pdfPageCount(path), 2);
    }
}

TEST(PdfFlow, WrappedTextBreaksBetweenLinesAndPageBreaksStartNewPages)
{
    QString longText;
    for (int i = 1; i <= 120; ++i)
        longText += QStringLiteral("문장 %1 입니다. ").arg(i);
    PdfDocument doc;
    doc.addFlow({gap(600), text(longText, {.size = 13}), pageBreak(), text(QStringLiteral("마지막 쪽"))});
    const QString path = build(QStringLiteral("text-flow.pdf"), doc);
    const int pages = test::pdfPageCount(path);
    // The text starts in the 185.89 pt under the gap and runs on to at least one more page, and
    // the page break adds another for the last line.
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("문장1")));
    EXPECT_TRUE(pageText(path, pages).contains(QStringLiteral("마지막쪽")));
    // The break must leave the last page to what follows it, with no end of the long text on it.
    EXPECT_FALSE(pageText(path, pages).contains(QStringLiteral("문장120")));
    EXPECT_TRUE(pageText(path).contains(QStringLiteral("문장120")));
}

// A long text is shaped once: the parts it breaks into over pages show lines of that one layout.
TEST(PdfFlow, ATextBrokenOverPagesIsShapedOnceAndShowsEveryLineOnce)
{
    QString remark;
    for (int i = 1; i <= 1000; ++i)
        remark += QStringLiteral("문장%1 ").arg(i);
    const TextStyle style{.size = 10, .lineSpacing = 1.5};
    {
        Measure m;
        const Node whole = text(remark, style);
        constexpr double width = 300, page = 600;
        const double total = whole->height(m.ctx, width);
        // The loop below really paints to the writer, so its sink must be open before the painter
        // begins.
        m.sink.open(QIODevice::WriteOnly);
        QPainter painter(&m.writer);
        double shown = 0;
        int breaks = 0;
        Node rest = whole;
        // Each round cuts off a head that fits the page and goes on with the tail. When nothing
        // more needs cutting the result is empty, and the remainder is measured and painted after
        // the loop.
        while (auto part = rest->split(m.ctx, width, page, true)) {
            const double h = part->head->height(m.ctx, width);
            EXPECT_LE(h, page);
            part->head->paint(m.ctx, painter, QRectF(0, 0, width, h));
            shown += h;
            ++breaks;
            rest = part->tail;
        }
        shown += rest->height(m.ctx, width);
        rest->paint(m.ctx, painter, QRectF(0, 0, width, page));
        EXPECT_GE(breaks, 3);
        // The spacing between two lines disappears where a page cut falls between them, so it is
        // added back once per break: 3 breaks at 1.5 make 4.5 pt.
        EXPECT_NEAR(shown + breaks * style.lineSpacing, total, 0.01) << "no line lost or shown twice";
        // Measuring, splitting and painting have all used one shaping so far. This has to be
        // checked before the call at half the width, which makes the second.
        EXPECT_EQ(m.ctx.shapesMade(), 1);
        // At another width a part lays its own text out anew.
        EXPECT_GT(rest->height(m.ctx, width / 2), rest->height(m.ctx, width));
        EXPECT_EQ(m.ctx.shapesMade(), 2);
    }

    Table t = gridTable({Col::fixed(80), Col::flex(1)});
    t.headerRows = 1;
    t.rows.append({{cell(QStringLiteral("구분"), kHeader), cell(QStringLiteral("머리글"), kHeader)}, 20});
    t.rows.append({{cell(QStringLiteral("특이사항")), box(text(remark, style), {.padding = Edges::symmetric(5, 4)})}});
    PdfDocument doc;
    // Sends the same text through a table cell and the real page flow, where the parts must also
    // join up without loss under the repeated header.
    doc.addFlow({gap(400), table(t)});
    const QString path = build(QStringLiteral("text-broken-over-pages.pdf"), doc);
    ASSERT_GE(test::pdfPageCount(path), 3);
    QString all;
    for (const test::PdfWord& w : test::pdfWords(path))
        all += w.text;
    all.remove(QStringLiteral("구분머리글"));
    EXPECT_TRUE(all.contains(squeezed(remark)));
}

TEST(PdfFramedPage, ContentThatFitsFillsOneFrameAndTallerContentGoesOnInFurtherFrames)
{
    // The 7 pt of padding keep text away from the border, which the pixel probe at the end relies
    // on.
    const BoxStyle frame{.padding = Edges::all(7), .border = Border::all(1.2)};
    PdfDocument fits;
    // The spacer takes up the spare height and pushes the last text down; it must not make the
    // content count as taller than the page.
    fits.addFramedPage(column({text(QStringLiteral("위")), spacer(), text(QStringLiteral("아래"))}),
                       PageFormat::a4Portrait(28), frame);
    EXPECT_EQ(fits.pageCount(), 1);

    QString longText;
    for (int i = 1; i <= 500; ++i)
        longText += QStringLiteral("문장 %1 입니다. ").arg(i);
    PdfDocument doc;
    doc.addFramedPage(
        column({text(QStringLiteral("제목")), text(longText, {.size = 13}), spacer(), text(QStringLiteral("확인란"))}),
        PageFormat::a4Portrait(28), frame);
    const QString path = build(QStringLiteral("framed-overflow.pdf"), doc);
    const int pages = test::pdfPageCount(path);
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("문장1입니다")));
    EXPECT_TRUE(pageText(path).contains(QStringLiteral("문장500입니다"))) << "no line is cut off";
    // What follows the long text belongs on the last page, even though a spacer stands before it.
    EXPECT_TRUE(pageText(path, pages).contains(QStringLiteral("확인란")));
    // Every page keeps its frame: the frame's top-left corner is dark on each.
    for (int page = 1; page <= pages; ++page) {
        // At 72 dpi one pixel is one point. The probe crosses the frame's left edge at y 200, from
        // x 26 to 31 around the 28 pt margin, and keeps the darkest value because the thin line
        // may be blended over neighbouring pixels.
        const QImage image = test::pdfPageImage(path, page, 72);
        int darkest = 255;
        for (int x = 26; x <= 31; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, 200)));
        EXPECT_LT(darkest, 128) << page;
    }
}
