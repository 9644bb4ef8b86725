// Layout and output cost of the PDF kit. Run: build/benchmarks/pdf/veltaro_pdf_benchmark
// Goals: the 20-page flowing table costs at most 1.15x a raw QPdfWriter painting the same
// pages from geometry worked out beforehand, and a one-page text-only form stays at most
// 100 KB (far below the 4.6 MB of an embedded full font).

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_fonts.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

using namespace veltaro::pdf;

namespace {

const QColor kLine(0x8F, 0xA9, 0xC4);

// The 5 by 4 padding reappears in the raw baseline as literal numbers: 10 off each text width and
// 8 added to each text height. Change them together, or the two benchmarks lay out different
// tables.
Node cell(const QString& t, bool bold = false)
{
    return box(text(t, {.size = 9, .bold = bold, .align = Qt::AlignCenter}), {.padding = Edges::symmetric(5, 4)});
}

// Shared by both sides: the kit's table takes these columns directly, and the baseline turns them
// into numbers through columnWidths.
const QList<Col> kColumns = {Col::fixed(28), Col::flex(2), Col::flex(3), Col::fixed(40), Col::flex(3)};

// Both benchmarks draw their rows from here, so they shape the same strings. The fourth text
// cycles through 1 to 9: row 8 gives 9 and row 9 gives 1.
QStringList rowTexts(int i)
{
    return {QString::number(i), QStringLiteral("거푸집 조립 %1").arg(i),
            QStringLiteral("고소 작업 중 추락 위험과 자재 낙하에 의한 협착 위험"), QString::number(i % 9 + 1),
            QStringLiteral("안전대 착용 및 작업 발판 고정, 하부 출입 통제")};
}
// Needs one text for each entry of kColumns, as rowTexts does, because the baseline looks up
// widths by the text's position.
const QStringList kHeader = {"No", QStringLiteral("세부작업"), QStringLiteral("위험요인"), QStringLiteral("계"),
                             QStringLiteral("개선대책")};

// Header plus `rows` body rows of mixed Korean text; about 26 rows a page.
PdfDocument flowingTable(int rows)
{
    Table t;
    t.columns = kColumns;
    t.grid = Border::all(0.5, kLine);
    t.headerRows = 1;
    // The 24 here and the 26 of the body rows are the minimum heights rawPages passes to heightOf.
    TableRow header{{}, 24};
    for (const QString& h : kHeader)
        header.cells.append(cell(h, true));
    t.rows.append(header);
    for (int i = 1; i <= rows; ++i) {
        TableRow body{{}, 26};
        for (const QString& c : rowTexts(i))
            body.cells.append(cell(c));
        t.rows.append(body);
    }
    PdfDocument doc;
    doc.addFlow({fitText(QStringLiteral("위험성평가표 (정기)"), {.size = 20, .bold = true, .letterSpacing = 2}), gap(8),
                 table(t)},
                PageFormat::a4Landscape(24));
    return doc;
}

// A single fixed page with 24 rows of height 22, 528 in all before the title, so added rows have
// to be weighed against the page height.
PdfDocument oneFormPage()
{
    Table t;
    t.columns = {Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)};
    t.grid = Border::all(0.7, kLine);
    for (int i = 0; i < 24; ++i)
        t.rows.append(
            {{cell(QStringLiteral("항목명 %1").arg(i), true), cell(QStringLiteral("현장 기록 내용 가나다라마바사")),
              cell(QStringLiteral("확인자"), true), cell(QStringLiteral("홍길동"))},
             22});
    PdfDocument doc;
    doc.addPage(column({fitText(QStringLiteral("안 전 업 무 일 지"), {.size = 20, .bold = true, .letterSpacing = 8}),
                        gap(8), table(t)}));
    return doc;
}

// Building the document is inside the timed loop along with toPdf, so the figure covers the whole
// path from strings to bytes.
void BM_FlowingTable20Pages(benchmark::State& state)
{
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        const PdfDocument doc = flowingTable(int(state.range(0)));
        const QByteArray pdf = doc.toPdf();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
        // The page count is only reported, so asking for it is kept off the clock.
        state.PauseTiming();
        pages = doc.pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["bytes_per_page"] = double(bytes) / std::max(1, pages);
}
// The row count must equal the baseline's, since the ratio in main compares the two times
// directly.
BENCHMARK(BM_FlowingTable20Pages)->Arg(380)->Unit(benchmark::kMillisecond);

// The baseline: the same pages painted straight onto a QPdfWriter. Row heights and page
// breaks are worked out before timing, so the timed part shapes each text exactly once.
struct RawPage {
    bool title = false;
    QList<std::pair<QStringList, double>> rows; // texts and height; the first row is the header
};

// Binding the font to the device makes its point size resolve at that device's resolution. At the
// 72 dpi set by the callers a point is one unit, so size 9 is 9 units high.
QFont rawFont(double size, bool bold, QPaintDevice* device)
{
    QFont f(documentFontFamily());
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    return QFont(f, device);
}

// Fills pages greedily: each row is measured, then put on the current page or, if it would pass
// the content height, on a new one that begins with the header again.
QList<RawPage> rawPages(int rows, const QList<double>& widths, QPaintDevice* device)
{
    const QFontMetricsF fm(rawFont(9, false, device), device);
    const double contentHeight = PageFormat::a4Landscape(24).contentRect().height();
    auto heightOf = [&](const QStringList& texts, double minHeight) {
        double h = minHeight;
        for (int c = 0; c < texts.size(); ++c) {
            // The huge height leaves only the width to limit wrapping. The tallest cell decides:
            // text 22 high needs 30 and raises a 26 minimum, while text 12 high needs 20 and
            // leaves it at 26.
            const QRectF r =
                fm.boundingRect(QRectF(0, 0, widths[c] - 10, 1e6), Qt::AlignCenter | Qt::TextWordWrap, texts[c]);
            h = std::max(h, r.height() + 8);
        }
        return h;
    };
    const double headerHeight = heightOf(kHeader, 24);
    QList<RawPage> pages{{true, {{kHeader, headerHeight}}}};
    // The title takes 40 on the first page only. With a header of 24, that page starts at 64 used
    // and later ones at 24.
    double used = 40 + headerHeight;
    for (int i = 1; i <= rows; ++i) {
        const QStringList texts = rowTexts(i);
        const double h = heightOf(texts, 26);
        if (used + h > contentHeight) {
            pages.append({false, {{kHeader, headerHeight}}});
            used = headerHeight;
        }
        pages.back().rows.append({texts, h});
        used += h;
    }
    return pages;
}

void BM_RawPdfWriter20Pages(benchmark::State& state)
{
    const QRectF area = PageFormat::a4Landscape(24).contentRect();
    const QList<double> widths = columnWidths(kColumns, area.width());
    QList<RawPage> pages;
    {
        // A throwaway writer that exists only to measure against. Its resolution must match the
        // timed writer's, or the heights worked out here would not fit the text drawn later.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter probe(&sink);
        probe.setResolution(72);
        pages = rawPages(int(state.range(0)), widths, &probe);
    }
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the painter first and then the writer, which completes the PDF
            // before the buffer is read below.
            QPdfWriter writer(&buffer);
            writer.setResolution(72);
            // No writer margins, because the drawing positions already start from the content
            // rectangle. The layout has to be set before the painter begins the first page.
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
            QPainter painter(&writer);
            painter.setRenderHint(QPainter::Antialiasing);
            const QFont body = rawFont(9, false, &writer), bold = rawFont(9, true, &writer);
            for (int p = 0; p < pages.size(); ++p) {
                // The painter opens on the first page, so only later pages need a break.
                if (p > 0)
                    writer.newPage();
                double y = area.top();
                if (pages[p].title) {
                    painter.setFont(rawFont(20, true, &writer));
                    painter.drawText(QRectF(area.left(), y, area.width(), 32), Qt::AlignLeft,
                                     QStringLiteral("위험성평가표 (정기)"));
                    // The 32 high title box plus a gap of 8; it must equal the 40 that rawPages
                    // reserves.
                    y += 40;
                }
                const double top = y;
                for (int r = 0; r < pages[p].rows.size(); ++r) {
                    const auto& [texts, h] = pages[p].rows[r];
                    painter.setFont(r == 0 ? bold : body);
                    double x = area.left();
                    for (int c = 0; c < texts.size(); ++c) {
                        // Takes off the same padding heightOf added, so the text wraps at the
                        // width it was measured with.
                        painter.drawText(QRectF(x + 5, y + 4, widths[c] - 10, h - 8),
                                         Qt::AlignCenter | Qt::TextWordWrap, texts[c]);
                        x += widths[c];
                    }
                    y += h;
                    // Centres the 0.5 line on the row's bottom edge: for y = 100 it covers 99.75
                    // to 100.25.
                    painter.fillRect(QRectF(area.left(), y - 0.25, area.width(), 0.5), kLine);
                }
                double x = area.left();
                for (double w : widths) {
                    painter.fillRect(QRectF(x - 0.25, top, 0.5, y - top), kLine);
                    x += w;
                }
                // The loop drew the left edge of each column and left x at the table's right edge,
                // which this closes: six lines for five columns.
                painter.fillRect(QRectF(x - 0.25, top, 0.5, y - top), kLine);
            }
        }
        benchmark::DoNotOptimize(buffer.data().data());
    }
    state.counters["pages"] = double(pages.size());
}
BENCHMARK(BM_RawPdfWriter20Pages)->Arg(380)->Unit(benchmark::kMillisecond);

void BM_OnePageForm(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = oneFormPage().toPdf();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = double(bytes);
    // The limit is inclusive: 102400 bytes gives 1 and 102401 gives 0. It is only a counter and
    // does not stop the run.
    state.counters["within_100KB"] = bytes <= 100 * 1024 ? 1 : 0;
}
BENCHMARK(BM_OnePageForm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while the application object is constructed, so this must
    // come first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The names must follow the benchmark functions if those are renamed.
    return veltaro::bench::runWithRatios(argc, argv, {{"BM_FlowingTable20Pages", "BM_RawPdfWriter20Pages", 1.15}});
}
