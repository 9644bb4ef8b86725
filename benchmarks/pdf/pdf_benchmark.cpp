// Layout and output cost of the PDF kit. Run: build/benchmarks/pdf/veltaro_pdf_benchmark
// Goals: a 20-page flowing table document builds in well under a second, and a one-page
// text-only form stays at most 100 KB (far below the 4.6 MB of an embedded full font).

#include "platform/pdf/pdf_document.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace veltaro::pdf;

namespace {

const QColor kLine(0x8F, 0xA9, 0xC4);

Node cell(const QString& t, bool bold = false)
{
    return box(text(t, {.size = 9, .bold = bold, .align = Qt::AlignCenter}), {.padding = Edges::symmetric(5, 4)});
}

// Header plus `rows` body rows of mixed Korean text; about 26 rows a page.
PdfDocument flowingTable(int rows)
{
    Table t;
    t.columns = {Col::fixed(28), Col::flex(2), Col::flex(3), Col::fixed(40), Col::flex(3)};
    t.grid = Border::all(0.5, kLine);
    t.headerRows = 1;
    t.rows.append({{cell("No", true), cell("세부작업", true), cell("위험요인", true), cell("계", true),
                    cell("개선대책", true)},
                   24});
    for (int i = 1; i <= rows; ++i) {
        t.rows.append({{cell(QString::number(i)), cell(QStringLiteral("거푸집 조립 %1").arg(i)),
                        cell(QStringLiteral("고소 작업 중 추락 위험과 자재 낙하에 의한 협착 위험")),
                        cell(QString::number(i % 9 + 1)),
                        cell(QStringLiteral("안전대 착용 및 작업 발판 고정, 하부 출입 통제"))},
                       26});
    }
    PdfDocument doc;
    doc.addFlow({fitText(QStringLiteral("위험성평가표 (정기)"), {.size = 20, .bold = true, .letterSpacing = 2}),
                 gap(8), table(t)},
                PageFormat::a4Landscape(24));
    return doc;
}

PdfDocument oneFormPage()
{
    Table t;
    t.columns = {Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)};
    t.grid = Border::all(0.7, kLine);
    for (int i = 0; i < 24; ++i)
        t.rows.append({{cell(QStringLiteral("항목명 %1").arg(i), true), cell(QStringLiteral("현장 기록 내용 가나다라마바사")),
                        cell(QStringLiteral("확인자"), true), cell(QStringLiteral("홍길동"))},
                       22});
    PdfDocument doc;
    doc.addPage(column({fitText(QStringLiteral("안 전 업 무 일 지"), {.size = 20, .bold = true, .letterSpacing = 8}),
                        gap(8), table(t)}));
    return doc;
}

void BM_FlowingTable20Pages(benchmark::State& state)
{
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        const PdfDocument doc = flowingTable(int(state.range(0)));
        const QByteArray pdf = doc.toPdf();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
        state.PauseTiming();
        pages = doc.pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["bytes_per_page"] = double(bytes) / std::max(1, pages);
}
BENCHMARK(BM_FlowingTable20Pages)->Arg(380)->Unit(benchmark::kMillisecond);

void BM_OnePageForm(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = oneFormPage().toPdf();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["within_100KB"] = bytes <= 100 * 1024 ? 1 : 0;
}
BENCHMARK(BM_OnePageForm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
