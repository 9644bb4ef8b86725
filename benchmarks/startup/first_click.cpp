// A click right after start: the process starts, paints its first page, reports where the
// entry to click is; the X server is then asked (XTest) to move the pointer there and
// press and release the first button, as a user's mouse would. The run ends when the
// process has reported its new page's frame and the screen holds pixels other than those
// before the click in the page area.
#include "first_click.h"

#include "ratio_reporter.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

namespace veltaro::bench {

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The XTest extension's FakeInput request, sent through xcb's generic request path (the
// X server has the extension; its client header is not needed for one request).
xcb_extension_t xtestExtension = {"XTEST", 0};

struct FakeInputRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint8_t type;
    uint8_t detail;
    uint8_t pad0[2];
    uint32_t time;
    xcb_window_t root;
    uint8_t pad1[8];
    int16_t rootX;
    int16_t rootY;
    uint8_t pad2[7];
    uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

void fakeInput(xcb_connection_t* x, xcb_window_t root, uint8_t type, uint8_t detail, int16_t rootX, int16_t rootY)
{
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.root = root;
    request.rootX = rootX;
    request.rootY = rootY;
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_protocol_request_t protocol{1, &xtestExtension, 2 /* FakeInput */, 1 /* no reply */};
    xcb_send_request(x, 0, parts + 2, &protocol);
}

class Display {
public:
    Display() : x_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(x_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x_, &xtestExtension);
        hasXTest_ = xtest && xtest->present;
    }
    ~Display() { xcb_disconnect(x_); }
    bool usable() const { return !xcb_connection_has_error(x_) && hasXTest_; }

    void click(int rootX, int rootY)
    {
        fakeInput(x_, root_, XCB_MOTION_NOTIFY, 0, int16_t(rootX), int16_t(rootY));
        fakeInput(x_, root_, XCB_BUTTON_PRESS, 1, 0, 0);
        fakeInput(x_, root_, XCB_BUTTON_RELEASE, 1, 0, 0);
        xcb_flush(x_);
    }

    QImage grab(const QRect& area)
    {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
            xcb_get_image_reply(x_,
                                xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(area.x()),
                                              int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                                nullptr),
            &free);
        if (!image)
            return {};
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
    }

private:
    xcb_connection_t* x_;
    xcb_window_t root_ = 0;
    bool hasXTest_ = false;
};

// Reads the process's standard output until a line starting with `key`; answers the rest of it.
std::optional<QByteArray> waitForLine(QProcess& process, QByteArray& out, const QByteArray& key, qint64 deadline)
{
    while (monotonicNs() < deadline) {
        const qsizetype at = out.indexOf(key + ' ');
        if (at >= 0 && out.indexOf('\n', at) >= 0) {
            const qsizetype end = out.indexOf('\n', at);
            QByteArray rest = out.mid(at + key.size() + 1, end - at - key.size() - 1);
            out.remove(0, end + 1);
            return rest;
        }
        if (process.state() == QProcess::NotRunning)
            return std::nullopt;
        process.waitForReadyRead(1);
        out += process.readAllStandardOutput();
    }
    return std::nullopt;
}

struct Clicked {
    double total;  // ms from the start of the process to its clicked page on the screen
    double target; // ms from the start until the program names what to click (its first frame)
};

// Each program's runs, to show how the whole splits: the start, then the click.
std::map<QString, std::vector<Clicked>> runsOf;

std::optional<Clicked> clickOnce(Display& display, const ClickedStart& start)
{
    QProcess process;
    process.setProcessEnvironment(start.env);
    const qint64 started = monotonicNs();
    const qint64 deadline = started + 60'000'000'000LL;
    process.start(start.program, start.args);
    QByteArray out;
    std::optional<double> ms;
    const auto target = waitForLine(process, out, "click-target", deadline);
    const double targetMs = (monotonicNs() - started) / 1e6;
    const QList<QByteArray> xy = target ? target->split(' ') : QList<QByteArray>();
    if (xy.size() == 2) {
        const QPoint at(xy[0].toInt(), xy[1].toInt());
        // The page area: right of the clicked column, where either window shows its page.
        const QRect area(at.x() + 300, std::max(0, at.y() - 150), 600, 300);
        const QImage before = display.grab(area);
        display.click(at.x(), at.y());
        if (waitForLine(process, out, "page-frame", deadline)) {
            // The frame may still sit in the program's request buffer for a moment.
            for (int tries = 0; tries < 5000 && !ms; ++tries) {
                if (display.grab(area) != before)
                    ms = (monotonicNs() - started) / 1e6;
                else
                    process.waitForFinished(1);
            }
        }
    }
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    if (!ms)
        return std::nullopt;
    return Clicked{*ms, targetMs};
}

void clickedStarts(benchmark::State& state, Display* display, ClickedStart start)
{
    for (auto _ : state) {
        const auto clicked = clickOnce(*display, start);
        if (!clicked) {
            state.SkipWithError("no clicked page on the screen");
            break;
        }
        runsOf[start.program].push_back(*clicked);
        state.SetIterationTime(clicked->total / 1e3);
    }
}

} // namespace

int runFirstClickBenchmark(int argc, char** argv, const ClickedStart& veltaro, const ClickedStart& bare, int runs,
                           double goal)
{
    Display display;
    if (!display.usable()) {
        std::fprintf(stderr, "needs an X display with the XTest extension (xvfb-run has it)\n");
        return 2;
    }
    for (const auto& [name, start] :
         {std::pair{"BM_BareWindowClick", bare}, std::pair{"BM_VeltaroFirstClick", veltaro}})
        benchmark::RegisterBenchmark(name, clickedStarts, &display, start)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(runs)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    // Repetitions alternate between the two in a random order: a shared machine's load
    // falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    const int code = runWithRatios(count, args.data(), {{"BM_VeltaroFirstClick", "BM_BareWindowClick", goal, true}});
    for (const auto& [name, start] : {std::pair{"bare window", bare}, std::pair{"VELTARO", veltaro}}) {
        std::vector<Clicked>& runs = runsOf[start.program];
        if (runs.empty())
            continue;
        const auto median = [&runs](double Clicked::*part) {
            std::vector<double> values;
            for (const Clicked& run : runs)
                values.push_back(run.*part);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            return values[values.size() / 2];
        };
        std::printf("%-12s medians: %.1f ms to the first frame (what to click named), %.1f ms in all\n", name,
                    median(&Clicked::target), median(&Clicked::total));
    }
    return code;
}

} // namespace veltaro::bench
