/*
 * Builds a two-part document shaped like a filled-in paper form and checks that it comes out as
 * two A4 pages with the expected text. Small cell helpers give the tables a common look, and
 * sampleForm combines them into a flow of sections followed by a separate photo page. The same
 * bytes are then read back with PDF tools and rasterized to PNG files for a person to look at. The
 * data includes empty cells, a signature that is not an image and an empty photo slot, so these
 * have to render too.
 */
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

using namespace veltaro;
using namespace veltaro::pdf;

namespace {

const QColor kLine(0x8F, 0xA9, 0xC4);
const QColor kLabelFill(0xDD, 0xE7, 0xF3);
const QColor kBandFill(0xC9, 0xD8, 0xEC);
const QColor kTitle(0x12, 0x23, 0x3A);

// Uses fitText, which shrinks a long text to stay on one line, so a label does not make its row
// taller. The minimum height keeps short cells even.
Node labelCell(const QString& t)
{
    return box(fitText(t, {.size = 9, .bold = true, .color = kTitle, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(5, 4), .fill = kLabelFill, .minHeight = 18});
}

Node valueCell(const QString& t)
{
    return box(fitText(t, {.size = 9, .align = Qt::AlignCenter}), {.padding = Edges::symmetric(5, 4), .minHeight = 18});
}

// Uses text instead of fitText, so long entries wrap at full size and the row grows. An empty
// string still leaves a cell at least 24 high, as on a blank form.
Node bodyCell(const QString& t)
{
    return box(text(t, {.size = 13, .align = Qt::AlignCenter}), {.padding = Edges::symmetric(5, 4), .minHeight = 24});
}

Node sectionBar(const QString& t)
{
    return box(text(t, {.size = 10, .bold = true, .color = kTitle}),
               {.padding = Edges::symmetric(9, 4), .border = Border::all(0.7, kLine), .fill = kBandFill});
}

QString signatureBase64()
{
    QImage img(120, 50, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first. Transparent leaves only the
    // strokes visible over the cell.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(10, 40, 50, 10);
    p.drawLine(50, 10, 110, 35);
    // The painter has to be finished before the image is encoded, as it may still hold on to the
    // image until then.
    p.end();
    return test::pngBase64(img);
}

Table grid(QList<Col> columns)
{
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(0.7, kLine);
    return t;
}

// A tool-box meeting log shaped like the paper form, then one photo page.
PdfDocument sampleForm()
{
    const QString sign = signatureBase64();
    // The label columns keep their 80 points and the two flexible columns share the remaining
    // width equally.
    Table info = grid({Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)});
    // Two cells are awkward on purpose: a task name too long for its column, which has to shrink,
    // and a signature string that is not Base64 image data, which must not keep the form from
    // being made.
    info.rows = {
        {{labelCell("현장명"), valueCell("OO 신축공사 현장"), labelCell("TBM 일시"), valueCell("2025-03-07")}},
        {{labelCell("작업업체"), valueCell("가나건설"), labelCell("작업명"),
          valueCell("지하 2층 거푸집 설치 및 철근 배근 작업 (아주 긴 작업명은 한 줄로 줄어듭니다)")}},
        {{labelCell("TBM 리더"), valueCell("홍길동"), labelCell("리더 서명"),
          box(imageBase64(sign, {.height = 22}), {.padding = Edges::symmetric(3, 2), .minHeight = 24})}},
        {{labelCell("근로자 대표"), valueCell("김철수"), labelCell("대표 서명"),
          box(imageBase64("깨진 서명", {.height = 22}), {.padding = Edges::symmetric(3, 2), .minHeight = 24})}},
    };

    // The flexible widths are shares of what the fixed column leaves: with 210 points left, 1.0
    // and 1.1 give 100 and 110.
    Table pairs = grid({Col::fixed(34), Col::flex(1.0), Col::flex(1.1)});
    // The header is counted from the top of the rows, so the heading row has to be appended before
    // the others.
    pairs.headerRows = 1;
    pairs.rows.append({{labelCell("No"), labelCell("위험요인"), labelCell("개선대책")}});
    const QStringList circled = {"①", "②", "③", "④", "⑤", "⑥"};
    // Only the first row has text. The other five show that empty rows keep their number and
    // height.
    for (int i = 0; i < 6; ++i) {
        pairs.rows.append({{valueCell(circled[i]), bodyCell(i == 0 ? "거푸집 동바리 전도에 의한 협착" : QString()),
                            bodyCell(i == 0 ? "동바리 수직도 확인 및 고정 철저, 작업 전 점검표 작성" : QString())},
                           26});
    }

    Table attendees = grid({Col::fixed(34), Col::flex(1.4), Col::flex(1.0), Col::flex(1.4)});
    attendees.headerRows = 1;
    attendees.rows.append({{labelCell("No"), labelCell("공종명"), labelCell("성명"), labelCell("서명")}});
    // Two attendees are filled in and six rows stay blank. For those the box gets a null child and
    // is held open by its minimum height alone.
    for (int i = 1; i <= 8; ++i) {
        attendees.rows.append({{valueCell(QString::number(i)), bodyCell(i <= 2 ? "형틀목공" : QString()),
                                bodyCell(i == 1   ? "이영희"
                                         : i == 2 ? "박민수"
                                                  : QString()),
                                box(i <= 2 ? imageBase64(sign, {.height = 22}) : nullptr, {.minHeight = 24})},
                               26});
    }

    PdfDocument doc;
    doc.setTitle("TBM 일지");
    // Short sections are kept in one piece. The two longer tables are not; there only the section
    // bar is tied to what follows, so that it does not end up alone at the foot of a page.
    doc.addFlow({
        box(text("T B M 일 지", {.size = 18, .bold = true, .letterSpacing = 4, .align = Qt::AlignCenter}),
            {.padding = Edges::symmetric(0, 8), .border = Border::all(0.7, kLine)}),
        gap(8),
        keepTogether(column({sectionBar("1. 기본 정보"), table(info)})),
        gap(6),
        keepWithNext(sectionBar("2. 위험요인 및 개선대책")),
        table(pairs),
        gap(6),
        keepWithNext(sectionBar("4. 참석자")),
        table(attendees),
        gap(6),
        keepTogether(column({sectionBar("5. 특이사항 / 공지사항"),
                             box(fitText("특이사항 없음", {.size = 9, .align = Qt::AlignCenter}),
                                 {.padding = Edges::all(6), .border = Border::all(0.7, kLine), .minHeight = 38})})),
    });

    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(0x3A, 0x7D, 0x5C));
    // The outer expanded lets the slots share the height left on the page. The inner one gives the
    // picture what the caption does not need, so both slots keep their layout whether or not they
    // have a photo.
    const auto slot = [&](const QImage& img, const QString& caption) {
        return expanded(box(column({expanded(box(image(img), {.padding = Edges::all(8)})),
                                    box(text(caption, {.size = 10, .align = Qt::AlignCenter}),
                                        {.padding = Edges::all(8), .border = {.top = {0.8, kLine}}, .minHeight = 34})}),
                            {.border = Border::all(0.8, kLine)}));
    };
    // The second slot gets a null image and an empty caption, so the page also shows an unused
    // frame.
    doc.addPage(
        column({box(fitText("TBM 사진대지", {.size = 18, .bold = true, .letterSpacing = 4, .align = Qt::AlignCenter}),
                    {.padding = Edges::symmetric(0, 8), .border = Border::all(0.7, kLine)}),
                gap(10), slot(photo, "2025-03-07 작업 전 점검"), gap(12), slot(QImage(), QString())}));
    return doc;
}

} // namespace

TEST(PdfSampleForm, AFormWithTablesSignaturesAndAPhotoPageRendersAsDrawn)
{
    const PdfDocument doc = sampleForm();
    const QByteArray bytes = doc.toPdf();
    const QString path = test::writeTestPdf(QStringLiteral("sample-form.pdf"), bytes);

    // One page for the whole flow and one for the photos; a form that grew past its page would
    // make this 3.
    EXPECT_EQ(test::pdfPageCount(path), 2);
    EXPECT_TRUE(test::pdfInfoField(path, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
    QString text = test::pdfText(path);
    // Letter spacing and wrapping can put white space inside words when text is extracted.
    // Removing all of it lets a heading drawn as "T B M 일 지" be found as "TBM일지".
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    // The first and last circled numbers are both looked for, which shows that the table was not
    // cut short.
    for (const char* expected : {"TBM일지", "1.기본정보", "가나건설", "개선대책", "①", "⑥", "참석자", "이영희",
                                 "특이사항없음", "TBM사진대지", "2025-03-07작업전점검"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // Look at it: the pages as images next to the test program.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QList<QByteArray> pages = PdfRasterizer::toPngPages(bytes, 110);
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        // File numbers start at 1, so the form is sample-form-1.png and the photo page
        // sample-form-2.png. An earlier run's files are overwritten.
        QFile f(QStringLiteral("%1/sample-form-%2.png").arg(dir).arg(i + 1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pages[i]);
    }
}
