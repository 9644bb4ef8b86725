// The PDF preview of a QR checklist at the bounds any worker of a site may send (100 answers
// of 9,800 characters, about 1 MB, some 300 pages), against a one-page checklist in the same
// process, as the inbox's "미리보기" runs it: the PDF built on a worker (runAsync), then the
// preview dialog over a 1366x768 window until its first page shows, then scrolled a view at a
// time down to the last page, then back to the top in one move. Figures of each run:
// - the first page shown, from the press and from the dialog's opening;
// - the window thread's longest stall: a 1 ms timer on it records the longest gap between
//   its ticks from the press to the end of the scrolling;
// - the peak resident size (VmHWM, reset before the run);
// - the CPU time of the process and of the window's thread; the pages drawn and held.
// The machine's load shows in the stall and the times; the counts and the peak do not
// depend on it.
// Run: build/benchmarks/qr/veltaro_qr_preview_benchmark
#include "headless_process.h"
#include "models/qr/qr_submission.h"
#include "platform/async/async.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "platform/system/freed_memory.h"
#include "process_memory.h"
#include "services/qr/qr_submission_pdf.h"
#include "support/wait.h"
#include "widgets/pdf_preview_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace veltaro;
using bench::resetPeak;
using bench::statusMb;

namespace {
constexpr double kFirstPageGoalMs = 1000;
constexpr double kPeakGoalMb = 300;
constexpr double kStallGoalMs = 100;
constexpr int kLongWaitMs = 600000;

// Latin and Hangul words, as a worker types a long remark.
QString remark(int characters, int seed)
{
    static const QStringList words = {QStringLiteral("안전난간"), QStringLiteral("scaffold"), QStringLiteral("발판"),
                                      QStringLiteral("check"),    QStringLiteral("고정"),     QStringLiteral("bolt"),
                                      QStringLiteral("불량"),     QStringLiteral("repair"),   QStringLiteral("2층")};
    QString text;
    text.reserve(characters);
    for (int i = seed; text.size() < characters; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    text.truncate(characters);
    return text;
}

QrSubmission checklist(int answers, int noteCharacters)
{
    QJsonArray list;
    for (int i = 1; i <= answers; ++i)
        list.append(QJsonObject{{"no", i},
                                {"group", QStringLiteral("작업발판")},
                                {"text", QStringLiteral("항목 %1: 발판 고정 상태와 안전난간 설치 여부").arg(i)},
                                {"result", i % 7 ? QStringLiteral("양호") : QStringLiteral("불량")},
                                {"note", remark(noteCharacters, i)}});
    QrSubmission s;
    s.id = QStringLiteral("bench");
    s.formKey = QStringLiteral("scaffold");
    s.formTitle = QStringLiteral("비계 점검표");
    s.writerName = QStringLiteral("홍길동");
    s.payload = QJsonObject{{"answers", list}};
    s.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC);
    return s;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The longest gap between two ticks of a 1 ms timer on the window's thread.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, double(clock_.nsecsElapsed()) / 1e6);
            clock_.restart();
        });
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

bool shownPagesHeld(const PdfPagesView& view)
{
    const QScrollArea* scroll = view.scrollArea();
    const QRect shown(0, scroll->verticalScrollBar()->value(), scroll->viewport()->width(),
                      scroll->viewport()->height());
    const QList<int> held = view.heldPages();
    for (int i = 0; i < view.pageCount(); ++i)
        if (view.pageRect(i).intersects(shown) && !held.contains(i))
            return false;
    return view.pageCount() > 0;
}

struct Run {
    int pages = 0;
    int drawn = 0;
    int mostHeld = 0;
    double buildMs = 0, firstFromPressMs = 0, firstFromDialogMs = 0, lastMs = 0, topAgainMs = 0;
    double stallMs = 0, peakMb = 0, processCpuS = 0, windowCpuS = 0;
    bool complete = true;
};

Run preview(QWidget& window, const QrSubmission& submission, std::atomic_int& drawn)
{
    Run run;
    resetPeak();
    drawn = 0;
    const double processCpu = cpuSeconds(RUSAGE_SELF), windowCpu = cpuSeconds(RUSAGE_THREAD);
    StallWatch stall;
    QElapsedTimer clock;
    clock.start();

    // The press: the PDF is built on a worker, as the inbox does it.
    std::optional<QByteArray> bytes;
    runAsync(
        &window, [submission] { return QrSubmissionPdf::buildBytes(submission, QStringLiteral("벤치 현장")); },
        [&](QByteArray built) { bytes = std::move(built); }, [](std::exception_ptr) {});
    run.complete = test::waitUntil([&] { return bytes.has_value(); }, kLongWaitMs);
    run.buildMs = double(clock.nsecsElapsed()) / 1e6;

    QElapsedTimer dialogClock;
    dialogClock.start();
    PdfPreviewDialog dialog(&window, bytes.value_or(QByteArray()), QrSubmissionPdf::fileName(submission),
                            submission.formTitle.value_or(QString()));
    dialog.show();
    PdfPagesView& view = *dialog.pagesView();
    QObject::connect(&view, &PdfPagesView::pagesChanged,
                     [&] { run.mostHeld = std::max(run.mostHeld, view.renderedPageCount()); });
    run.complete = run.complete && test::waitUntil([&] { return view.heldPages().value(0, -1) == 0; }, kLongWaitMs);
    dialog.repaint();
    run.firstFromPressMs = double(clock.nsecsElapsed()) / 1e6;
    run.firstFromDialogMs = double(dialogClock.nsecsElapsed()) / 1e6;
    run.pages = view.pageCount();

    // A view at a time, as Page Down does, each step until the pages in view show.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    while (run.complete && bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        run.complete = test::waitUntil([&] { return shownPagesHeld(view); }, kLongWaitMs);
    }
    run.lastMs = double(clock.nsecsElapsed()) / 1e6;
    QElapsedTimer top;
    top.start();
    bar->setValue(0);
    run.complete = run.complete && test::waitUntil([&] { return shownPagesHeld(view); }, kLongWaitMs);
    dialog.repaint();
    run.topAgainMs = double(top.nsecsElapsed()) / 1e6;

    run.stallMs = stall.longestMs();
    run.peakMb = statusMb("VmHWM:");
    run.processCpuS = cpuSeconds(RUSAGE_SELF) - processCpu;
    run.windowCpuS = cpuSeconds(RUSAGE_THREAD) - windowCpu;
    run.drawn = drawn;
    dialog.reject();
    return run;
}

void print(const char* name, const Run& r)
{
    std::printf("%s: %d pages, built in %.0f ms; first page %.0f ms after the press, %.0f ms after the dialog; "
                "scrolled to the last page %.1f s; top again %.0f ms\n"
                "    longest stall of the window's thread %.1f ms; peak %.1f MB; CPU %.2f s, the window's thread "
                "%.2f s; pages drawn %d, held at most %d\n",
                name, r.pages, r.buildMs, r.firstFromPressMs, r.firstFromDialogMs, r.lastMs / 1000, r.topAgainMs,
                r.stallMs, r.peakMb, r.processCpuS, r.windowCpuS, r.drawn, r.mostHeld);
}
} // namespace

int main(int argc, char** argv)
{
    returnLargeBlocksWhenFreed(); // as the program does
    shareHeapsAmongThreads();
    bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    std::atomic_int drawn = 0;
    pdf::PdfPageRenderer::setDrawObserverForTesting([&drawn](int) { ++drawn; });

    QWidget window;
    window.resize(1366, 768);
    window.show();
    const QrSubmission small = checklist(1, 20);
    const QrSubmission large = checklist(100, 9800);
    preview(window, small, drawn); // warms fonts, the PDF writer and the reading module
    const Run baseline = preview(window, small, drawn);
    const Run measured = preview(window, large, drawn);
    print("one answer (baseline)", baseline);
    print("100 answers of 9,800 characters", measured);
    if (!baseline.complete || !measured.complete) {
        std::fprintf(stderr, "a preview did not show its pages\n");
        return 1;
    }
    const bool first = measured.firstFromDialogMs <= kFirstPageGoalMs;
    const bool peak = measured.peakMb <= kPeakGoalMb;
    const bool stall = measured.stallMs <= kStallGoalMs;
    std::printf("first page after the dialog: %.0f ms, %.2fx one page's (goal <= %.0f ms) %s\n",
                measured.firstFromDialogMs, measured.firstFromDialogMs / std::max(1.0, baseline.firstFromDialogMs),
                kFirstPageGoalMs, first ? "met" : "MISSED");
    std::printf("peak resident: %.1f MB against one page's %.1f MB (goal <= %.0f MB) %s\n", measured.peakMb,
                baseline.peakMb, kPeakGoalMb, peak ? "met" : "MISSED");
    std::printf("longest stall of the window's thread: %.1f ms against one page's %.1f ms (goal <= %.0f ms) %s\n",
                measured.stallMs, baseline.stallMs, kStallGoalMs, stall ? "met" : "MISSED");
    return first && peak && stall ? 0 : 1;
}
