// The PDF preview of a QR checklist at the bounds any worker of a site may send (100 answers
// of 9,800 characters, about 1 MB: 301 pages), against a one-page checklist in the same
// process, as the inbox's "미리보기" runs it: the PDF built on a worker (runAsync), then the
// preview dialog over a 1366x768 window until its first page shows, then scrolled a view at a
// time down to the last page, then back to the top in one move. Figures of each step:
// - its time and the process's CPU time; the first page counts from the dialog's opening;
// - the window's thread: a 1 ms timer on it records the longest gap between its ticks and
//   the most CPU time the thread spent within one gap. The goal is on the second: on a loaded
//   machine the gaps hold time the thread had no core;
// - the peak resident size (VmHWM, reset before each step);
// and of the whole run the CPU time of the process and of the window's thread, the pages
// drawn and the most images held. Then five presses of "PDF 미리보기" on their own, each from the
// moment the build starts until the first page shows: their median time and CPU time. Goals:
// the first page within 1 s of the press (on an idle machine: the time counts the load), at most
// 300 MB, the window's thread busy at most 50 ms at a stretch.
// Run: build/benchmarks/qr/veltaro_qr_preview_benchmark
// `--build-only [FILE]` builds the large checklist's PDF once (after a small one), writes it to
// FILE when given and prints its CPU time: the run to profile (valgrind --tool=callgrind).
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
#include <QFile>
#include <QJsonArray>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace veltaro;
using bench::resetPeak;
using bench::statusMb;

namespace {
constexpr double kFirstPageGoalMs = 1000;
constexpr double kPeakGoalMb = 300;
constexpr double kBusyGoalMs = 50;
constexpr int kLongWaitMs = 600000;

// A worker's long answer: ASCII words, a byte a character, as the 1 MB payload bound allows
// 100 answers of 9,800 characters.
QString longAnswer(int characters, int seed)
{
    static const QStringList words = {QStringLiteral("Scaffold"), QStringLiteral("CHECK"),      QStringLiteral("bolt"),
                                      QStringLiteral("M16"),      QStringLiteral("Guard-RAIL"), QStringLiteral("plank"),
                                      QStringLiteral("TIE"),      QStringLiteral("base"),       QStringLiteral("2F"),
                                      QStringLiteral("OK")};
    QString text;
    text.reserve(characters + 16);
    for (int i = seed; text.size() < characters; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    text.truncate(characters);
    return text;
}

QrSubmission checklist(int answers, int characters)
{
    QJsonArray list;
    for (int i = 1; i <= answers; ++i)
        list.append(QJsonObject{{"no", i},
                                {"group", QStringLiteral("작업발판")},
                                {"text", longAnswer(characters, i)},
                                {"result", i % 7 ? QStringLiteral("양호") : QStringLiteral("불량")},
                                {"note", ""}});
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
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Two figures of a 1 ms timer on the window's thread since the last restart: the longest gap
// between its ticks, and the most CPU time the thread spent within one gap. The first counts
// the time the loaded machine gave the thread no core; the second only the thread's own work.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            longest_ = std::max(longest_, double(clock_.nsecsElapsed()) / 1e6);
            busiest_ = std::max(busiest_, cpu - lastCpu_);
            lastCpu_ = cpu;
            clock_.restart();
        });
        lastCpu_ = threadCpuMs();
        clock_.start();
        timer_.start();
    }
    void restart() { longest_ = busiest_ = 0; }
    double longestMs() const { return longest_; }
    double busiestMs() const { return busiest_; }

private:
    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0, busiest_ = 0, lastCpu_ = 0;
};

// Whether every page in view has its image.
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

// One step of a run: its time, the window thread's longest gap and busiest stretch within it,
// and the peak resident size.
struct Phase {
    double ms = 0, stallMs = 0, busyMs = 0, peakMb = 0, cpuS = 0;
};

class PhaseClock {
public:
    explicit PhaseClock(StallWatch& stall) : stall_(stall)
    {
        resetPeak();
        stall_.restart();
        cpu_ = cpuSeconds(RUSAGE_SELF);
        clock_.start();
    }
    Phase end() const
    {
        return {double(clock_.nsecsElapsed()) / 1e6, stall_.longestMs(), stall_.busiestMs(), statusMb("VmHWM:"),
                cpuSeconds(RUSAGE_SELF) - cpu_};
    }

private:
    StallWatch& stall_;
    QElapsedTimer clock_;
    double cpu_ = 0;
};

struct Run {
    int pages = 0, drawn = 0, mostHeld = 0;
    Phase build, first, scroll, top;
    double processCpuS = 0, windowCpuS = 0;
    bool complete = true;

    double stallMs() const { return std::max({build.stallMs, first.stallMs, scroll.stallMs, top.stallMs}); }
    double busyMs() const { return std::max({build.busyMs, first.busyMs, scroll.busyMs, top.busyMs}); }
    double peakMb() const { return std::max({build.peakMb, first.peakMb, scroll.peakMb, top.peakMb}); }
    std::array<const Phase*, 4> phases() const { return {&build, &first, &scroll, &top}; }
};

Run preview(QWidget& window, const QrSubmission& submission, std::atomic_int& drawn)
{
    Run run;
    drawn = 0;
    const double processCpu = cpuSeconds(RUSAGE_SELF), windowCpu = cpuSeconds(RUSAGE_THREAD);
    StallWatch stall;

    // The press: the PDF is built on a worker, as the inbox does it.
    PhaseClock building(stall);
    std::optional<QByteArray> bytes;
    runAsync(
        &window, [submission] { return QrSubmissionPdf::buildBytes(submission, QStringLiteral("벤치 현장")); },
        [&](QByteArray built) { bytes = std::move(built); }, [](std::exception_ptr) {});
    run.complete = test::waitUntil([&] { return bytes.has_value(); }, kLongWaitMs);
    run.build = building.end();

    PhaseClock opening(stall);
    PdfPreviewDialog dialog(&window, bytes.value_or(QByteArray()), QrSubmissionPdf::fileName(submission),
                            submission.formTitle.value_or(QString()));
    dialog.show();
    PdfPagesView& view = *dialog.pagesView();
    QObject::connect(&view, &PdfPagesView::pagesChanged,
                     [&] { run.mostHeld = std::max(run.mostHeld, view.renderedPageCount()); });
    run.complete = run.complete && test::waitUntil([&] { return view.heldPages().value(0, -1) == 0; }, kLongWaitMs);
    dialog.repaint();
    run.first = opening.end();
    run.pages = view.pageCount();

    // A view at a time, as Page Down does, each step until the pages in view show.
    PhaseClock scrolling(stall);
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    while (run.complete && bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        run.complete = test::waitUntil([&] { return shownPagesHeld(view); }, kLongWaitMs);
        dialog.repaint();
    }
    run.scroll = scrolling.end();

    // The scroll bar dragged back to the top in one move.
    PhaseClock back(stall);
    bar->setValue(0);
    run.complete = run.complete && test::waitUntil([&] { return shownPagesHeld(view); }, kLongWaitMs);
    dialog.repaint();
    run.top = back.end();

    run.processCpuS = cpuSeconds(RUSAGE_SELF) - processCpu;
    run.windowCpuS = cpuSeconds(RUSAGE_THREAD) - windowCpu;
    run.drawn = drawn;
    dialog.reject();
    return run;
}

// The press alone: the PDF built on a worker, then the dialog until its first page shows.
Phase pressToFirstPage(QWidget& window, const QrSubmission& submission)
{
    StallWatch stall;
    PhaseClock press(stall);
    std::optional<QByteArray> bytes;
    runAsync(
        &window, [submission] { return QrSubmissionPdf::buildBytes(submission, QStringLiteral("벤치 현장")); },
        [&](QByteArray built) { bytes = std::move(built); }, [](std::exception_ptr) {});
    if (!test::waitUntil([&] { return bytes.has_value(); }, kLongWaitMs))
        return {};
    PdfPreviewDialog dialog(&window, *bytes, QrSubmissionPdf::fileName(submission),
                            submission.formTitle.value_or(QString()));
    dialog.show();
    if (!test::waitUntil([&] { return dialog.pagesView()->heldPages().value(0, -1) == 0; }, kLongWaitMs))
        return {};
    dialog.repaint();
    const Phase shown = press.end();
    dialog.reject();
    return shown;
}

// The median of `runs` presses (0 ms when one did not show its page).
Phase medianPress(QWidget& window, const QrSubmission& submission, int runs)
{
    QList<Phase> presses;
    for (int i = 0; i < runs; ++i)
        presses.append(pressToFirstPage(window, submission));
    std::sort(presses.begin(), presses.end(), [](const Phase& a, const Phase& b) { return a.ms < b.ms; });
    const bool all = std::all_of(presses.begin(), presses.end(), [](const Phase& p) { return p.ms > 0; });
    return all ? presses[runs / 2] : Phase{};
}

void print(const char* name, const Run& r)
{
    std::printf("%s: %d pages; pages drawn %d, held at most %d; CPU %.2f s, the window's thread %.2f s\n", name,
                r.pages, r.drawn, r.mostHeld, r.processCpuS, r.windowCpuS);
    const char* names[] = {"the PDF built (on a worker)", "the dialog to its first page",
                           "scrolled a view at a time to the end", "back to the top in one move"};
    for (int i = 0; i < 4; ++i) {
        const Phase& p = *r.phases()[i];
        std::printf("    %-38s %8.0f ms, CPU %6.2f s; the window's thread: longest gap %6.1f ms, busiest %5.1f ms; "
                    "peak %6.1f MB\n",
                    names[i], p.ms, p.cpuS, p.stallMs, p.busyMs, p.peakMb);
    }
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

    const QrSubmission small = checklist(1, 20);
    const QrSubmission large = checklist(100, 9800);
    if (app.arguments().value(1) == QStringLiteral("--build-only")) {
        QrSubmissionPdf::buildBytes(small, QStringLiteral("벤치 현장"));
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const QByteArray pdf = QrSubmissionPdf::buildBytes(large, QStringLiteral("벤치 현장"));
        std::printf("built %lld bytes, CPU %.3f s\n", qlonglong(pdf.size()), cpuSeconds(RUSAGE_SELF) - cpu);
        if (const QString out = app.arguments().value(2); !out.isEmpty()) {
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                return 1;
        }
        return 0;
    }
    QWidget window;
    window.resize(1366, 768);
    window.show();
    preview(window, small, drawn); // warms fonts, the PDF writer and the reading module
    const Run baseline = preview(window, small, drawn);
    const Run measured = preview(window, large, drawn);
    print("one answer (baseline)", baseline);
    print("100 answers of 9,800 characters", measured);
    if (!baseline.complete || !measured.complete) {
        std::fprintf(stderr, "a preview did not show its pages\n");
        return 1;
    }
    const Phase pressSmall = medianPress(window, small, 5), pressLarge = medianPress(window, large, 5);
    if (pressSmall.ms <= 0 || pressLarge.ms <= 0) {
        std::fprintf(stderr, "a press did not show its first page\n");
        return 1;
    }
    const bool first = pressLarge.ms <= kFirstPageGoalMs;
    std::printf("first page after the press, median of 5: %.0f ms, CPU %.2f s, %.2fx one page's %.0f ms (goal <= %.0f "
                "ms) %s\n",
                pressLarge.ms, pressLarge.cpuS, pressLarge.ms / std::max(1.0, pressSmall.ms), pressSmall.ms,
                kFirstPageGoalMs, first ? "met" : "MISSED");
    const double firstMs = measured.first.ms;
    const bool peak = measured.peakMb() <= kPeakGoalMb;
    const bool stall = measured.busyMs() <= kBusyGoalMs;
    std::printf("in the scrolled run: the first page %.0f ms after the dialog opens (one page's %.0f ms), %.0f ms "
                "after the press, %.0f ms of it building the PDF on a worker\n",
                firstMs, baseline.first.ms, measured.build.ms + firstMs, measured.build.ms);
    std::printf("peak resident: %.1f MB against one page's %.1f MB (goal <= %.0f MB) %s\n", measured.peakMb(),
                baseline.peakMb(), kPeakGoalMb, peak ? "met" : "MISSED");
    std::printf("the window's thread busy at most %.1f ms at a stretch, against one page's %.1f ms (goal <= %.0f ms) "
                "%s; its longest gap %.1f ms against %.1f ms (the machine's load)\n",
                measured.busyMs(), baseline.busyMs(), kBusyGoalMs, stall ? "met" : "MISSED", measured.stallMs(),
                baseline.stallMs());
    return first && peak && stall ? 0 : 1;
}
