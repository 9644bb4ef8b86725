// Start-up to the first painted sign-in page, against a bare Qt window of the same size
// started the same way, alternately, several times; prints both medians and the ratio.
// Needs an X display (run under xvfb-run). With --shot FILE it also notes when the X server
// maps the program's window, saves the window as the X server holds it once the first
// frame is painted, and reports how long the window stood mapped without it.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/startup/veltaro_startup_benchmark --runs 15 --shot /tmp/first-frame.png
//
// The screen must hold the 1440 x 900 window (xvfb-run's own is 1280 x 1024): the X server
// gives no image of a window that reaches past the screen, so the shot needs it whole.
//
// With --click it measures instead a signed-in start clicked on the sidebar's "공지" right
// after the home page's first frame, until the notices page is on the screen, against the
// bare window clicked on a button that swaps its page (Google Benchmark; its --benchmark_*
// flags apply):
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/startup/veltaro_startup_benchmark --click --runs 15
//
// With --instructions it counts instead the instructions of every thread up to the first
// painted frame, under valgrind's callgrind, for the sign-in page, the signed-in home and
// the bare window (the median of --runs, default 3). Unlike wall time the count hardly moves
// with the machine's load. Callgrind cannot read the debug information clang writes, so
// copies of the programs without it are counted.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/startup/veltaro_startup_benchmark --instructions
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "services/home/home_start.h"

#include "first_click.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <memory>
#include <optional>
#include <sys/resource.h>

using namespace veltaro;

namespace {

constexpr double kGoal = 1.25;           // the sign-in page
constexpr double kHomeGoal = 1.35;       // a signed-in start: the home page
constexpr double kClickGoal = 1.25;      // a signed-in start clicked on "공지": the notices page
constexpr double kInstructionGoal = 2.0; // instructions to the first frame, either page

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Timing {
    double firstFrameMs = 0;
    double wholeMs = 0;
    double cpuMs = 0; // user and system time of the whole process: steadier on a busy machine
};

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

QProcessEnvironment cleanEnvironment(const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTARO_STARTUP_PROBE"), QStringLiteral("quit"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome); // no .env, no remembered sign-in
    env.remove(QStringLiteral("VELTARO_ENV"));
    env.remove(QStringLiteral("VELTARO_DATA_DIR"));
    return env;
}

std::optional<Timing> runOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const double cpuBefore = childrenCpuMs();
    const qint64 start = monotonicNs();
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return std::nullopt;
    const qint64 end = monotonicNs();
    const double cpu = childrenCpuMs() - cpuBefore;
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("first-frame ");
    if (at < 0 || process.exitCode() != 0)
        return std::nullopt;
    const qint64 frame = out.mid(at + 12).split('\n').value(0).trimmed().toLongLong();
    return Timing{(frame - start) / 1e6, (end - start) / 1e6, cpu};
}

// Signs the administrator in as the program would and leaves the sign-in persisted
// under `configHome`, so the next start opens on the home page.
void persistSignIn(const QString& dataDir, const QString& configHome)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("VELTARO"));
    QCoreApplication::setApplicationName(QStringLiteral("veltaro"));
    BackendConfigInputs inputs;
    inputs.dataDirOption = dataDir;
    const BackendConfig config = resolveBackendConfig(inputs);
    const std::shared_ptr<EmbeddedProject> project = connectBackend(config);
    // As the sign-in page does: the next start knows the account's role and reads its home
    // beside the profile.
    HomeStart::signIn(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench-pw"));
    qputenv("XDG_CONFIG_HOME", previous);
}

struct Medians {
    double bareFirst, bareWhole, appFirst, appWhole, bareCpu, appCpu;
};

std::optional<Medians> compare(const QString& bare, const QString& veltaro, const QStringList& veltaroArgs,
                               const QProcessEnvironment& env, int runs);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

bool blank(const QImage& frame)
{
    for (int y = 0; y < frame.height(); y += 16)
        for (int x = 0; x < frame.width(); x += 16)
            if ((frame.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

QImage grab(xcb_connection_t* x, xcb_window_t window, const xcb_get_geometry_reply_t& geometry)
{
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry.width, geometry.height, ~0u),
            nullptr),
        &free);
    if (!image)
        return {};
    return QImage(xcb_get_image_data(image.get()), geometry.width, geometry.height, QImage::Format_RGB32).copy();
}

// Watches the first large window mapped while `program` starts: notes when the X server
// maps it, waits for the program's first painted frame, grabs the window as the X server
// then holds it and saves it; answers the time from mapping to that frame.
std::optional<double> shootFirstFrame(const QString& program, const QStringList& args, QProcessEnvironment env,
                                      const QString& path)
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    env.insert(QStringLiteral("VELTARO_STARTUP_PROBE"), QStringLiteral("report")); // stays open
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    const qint64 deadline = monotonicNs() + 30'000'000'000LL;
    xcb_window_t window = 0;
    xcb_get_geometry_reply_t geometry{};
    qint64 mappedAt = 0;
    QByteArray out;
    std::optional<double> blankMs;
    while (!blankMs && monotonicNs() < deadline) {
        while (!window) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(x), &free);
            if (!event)
                break;
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const qint64 seen = monotonicNs();
            const xcb_window_t mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window;
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
                xcb_get_geometry_reply(x, xcb_get_geometry(x, mapped), nullptr), &free);
            if (g && g->width >= 1000) {
                window = mapped;
                geometry = *g;
                mappedAt = seen;
            }
        }
        process.waitForReadyRead(1);
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-frame ");
        if (!window || at < 0 || !out.mid(at).contains('\n'))
            continue;
        const qint64 frameAt = out.mid(at + 12).split('\n').value(0).trimmed().toLongLong();
        // The frame may still sit in the program's request buffer for a moment.
        QImage frame = grab(x, window, geometry);
        for (int tries = 0; tries < 2000 && blank(frame); ++tries) {
            process.waitForFinished(1);
            frame = grab(x, window, geometry);
        }
        if (frame.save(path))
            blankMs = (frameAt - mappedAt) / 1e6;
        else
            break;
    }
    process.kill();
    process.waitForFinished(5000);
    xcb_disconnect(x);
    return blankMs;
}

bool screenHoldsWindow()
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    bool holds = false;
    if (!xcb_connection_has_error(x)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        holds = screen->width_in_pixels >= 1440 && screen->height_in_pixels >= 900;
    }
    xcb_disconnect(x);
    return holds;
}

// A copy of `program` without debug information in `folder`, beside links to the modules
// the program opens from its own folder.
QString countableCopy(const QString& program, const QDir& folder)
{
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    if (QProcess::execute(QStringLiteral("objcopy"), {QStringLiteral("--strip-debug"), program, copy}) != 0)
        return {};
    const QDir from = QFileInfo(program).dir();
    for (const QString& module : from.entryList({QStringLiteral("*.so")}, QDir::Files))
        QFile::link(from.filePath(module), folder.filePath(module));
    return copy;
}

// Instructions of one start up to its first painted frame: callgrind writes what it counted
// to a file of its own when the probe's first-frame call is entered.
std::optional<double> countOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                const QDir& out)
{
    for (const QString& old : out.entryList(QDir::Files))
        QFile::remove(out.filePath(old));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("valgrind"),
                  QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--dump-instr=no"),
                              QStringLiteral("--callgrind-out-file=") + out.filePath(QStringLiteral("count.%p")),
                              QStringLiteral("--dump-before=*installStartupProbe*M_invoke*"), program}
                      + args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return std::nullopt;
    // "count.<pid>.1" is the part before the first frame; a forked child's file has no part.
    for (const QString& name : out.entryList({QStringLiteral("count.*.1")}, QDir::Files)) {
        QFile file(out.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.startsWith("totals:"))
                return line.mid(7).trimmed().toDouble();
        }
    }
    return std::nullopt;
}

std::optional<double> medianCount(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                  const QDir& out, int runs)
{
    QList<double> counts;
    for (int i = 0; i < runs; ++i) {
        const auto count = countOnce(program, args, env, out);
        if (!count)
            return std::nullopt;
        counts << *count;
    }
    return median(counts);
}

int countInstructions(const QString& bare, const QString& veltaro, const QStringList& veltaroArgs,
                      const QProcessEnvironment& signInEnv, const QProcessEnvironment& homeEnv, int runs)
{
    QTemporaryDir copies, out;
    const QString bareCopy = countableCopy(bare, QDir(copies.path()));
    const QString veltaroCopy = countableCopy(veltaro, QDir(copies.path()));
    if (bareCopy.isEmpty() || veltaroCopy.isEmpty()) {
        std::fprintf(stderr, "needs objcopy (binutils)\n");
        return 2;
    }
    const QDir outDir(out.path());
    const auto bareCount = medianCount(bareCopy, {}, signInEnv, outDir, runs);
    const auto signIn = medianCount(veltaroCopy, veltaroArgs, signInEnv, outDir, runs);
    const auto home = medianCount(veltaroCopy, veltaroArgs, homeEnv, outDir, runs);
    if (!bareCount || !signIn || !home) {
        std::fprintf(stderr, "a start under valgrind did not report its first frame\n");
        return 1;
    }
    const double signInRatio = *signIn / *bareCount, homeRatio = *home / *bareCount;
    std::printf("instructions to the first painted frame, every thread, median of %d runs under callgrind\n", runs);
    std::printf("bare Qt window:           %7.1f M\n", *bareCount / 1e6);
    std::printf("VELTARO sign-in page:     %7.1f M, %.2fx (goal <= %.2fx) %s\n", *signIn / 1e6, signInRatio,
                kInstructionGoal, signInRatio <= kInstructionGoal ? "met" : "MISSED");
    std::printf("VELTARO home (signed in): %7.1f M, %.2fx (goal <= %.2fx) %s\n", *home / 1e6, homeRatio,
                kInstructionGoal, homeRatio <= kInstructionGoal ? "met" : "MISSED");
    return signInRatio <= kInstructionGoal && homeRatio <= kInstructionGoal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = std::max(3, args.contains("--runs") ? args.value(args.indexOf("--runs") + 1).toInt() : 11);
    const QString shot = args.contains("--shot") ? args.value(args.indexOf("--shot") + 1) : QString();
    // --program PATH measures another build of the program (an older one, side by side).
    const QString veltaro =
        args.contains("--program") ? args.value(args.indexOf("--program") + 1) : QStringLiteral(VELTARO_PROGRAM);
    const QString bare = QStringLiteral(VELTARO_BARE_WINDOW);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 2;
    }
    if (!shot.isEmpty() && !screenHoldsWindow()) {
        std::fprintf(stderr,
                     "--shot needs a screen of at least 1440 x 900: xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 2;
    }

    // An embedded project that has its administrator: the sign-in page, not the first run.
    QTemporaryDir data, config;
    EmbeddedProject::open(data.path(), {embedded::PasswordCost::Minimal, {}})
        ->createFirstAdministrator(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench"),
                                   QStringLiteral("bench-pw"));
    if (args.contains("--prepare")) { // for profiling by hand: a project and a signed-in config
        const QDir target(args.value(args.indexOf("--prepare") + 1));
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), data.path(), target.filePath(QStringLiteral("data"))});
        target.mkpath(QStringLiteral("config"));
        persistSignIn(target.filePath(QStringLiteral("data")), target.filePath(QStringLiteral("config")));
        std::printf("run: XDG_CONFIG_HOME=%s veltaro --data %s\n",
                    qPrintable(target.filePath(QStringLiteral("config"))),
                    qPrintable(target.filePath(QStringLiteral("data"))));
        return 0;
    }
    const QProcessEnvironment env = cleanEnvironment(config.path());
    const QStringList veltaroArgs{QStringLiteral("--data"), data.path()};
    if (args.contains("--instructions")) {
        QTemporaryDir signedIn;
        persistSignIn(data.path(), signedIn.path());
        return countInstructions(bare, veltaro, veltaroArgs, env, cleanEnvironment(signedIn.path()),
                                 args.contains("--runs") ? runs : 3);
    }
    if (args.contains("--click")) {
        QTemporaryDir signedIn;
        persistSignIn(data.path(), signedIn.path());
        QProcessEnvironment clicked = cleanEnvironment(signedIn.path());
        clicked.insert(QStringLiteral("VELTARO_STARTUP_CLICK"), QStringLiteral("공지"));
        return bench::runFirstClickBenchmark(argc, argv, {veltaro, veltaroArgs, clicked}, {bare, {}, clicked},
                                             args.contains("--runs") ? runs : 15, kClickGoal);
    }

    const auto signInPage = compare(bare, veltaro, veltaroArgs, env, runs);
    QTemporaryDir signedInConfig;
    persistSignIn(data.path(), signedInConfig.path());
    const auto home = compare(bare, veltaro, veltaroArgs, cleanEnvironment(signedInConfig.path()), runs);
    if (!signInPage || !home) {
        std::fprintf(stderr, "a start did not report its first frame\n");
        return 1;
    }
    const double firstRatio = signInPage->appFirst / signInPage->bareFirst;
    const double homeRatio = home->appFirst / home->bareFirst;
    std::printf("runs: %d each, alternating with the bare window; medians\n", runs);
    std::printf("bare Qt window:  first frame %7.1f ms, process %7.1f ms\n", signInPage->bareFirst,
                signInPage->bareWhole);
    std::printf("VELTARO sign-in: first frame %7.1f ms, process %7.1f ms\n", signInPage->appFirst,
                signInPage->appWhole);
    std::printf("ratio sign-in page first frame = %.2fx, whole process = %.2fx, process CPU time = %.2fx "
                "(goal <= %.2fx) %s\n",
                firstRatio, signInPage->appWhole / signInPage->bareWhole, signInPage->appCpu / signInPage->bareCpu,
                kGoal, firstRatio <= kGoal ? "met" : "MISSED");
    std::printf("bare Qt window:  first frame %7.1f ms (beside the signed-in runs)\n", home->bareFirst);
    std::printf("VELTARO home (signed in): first frame %7.1f ms\n", home->appFirst);
    std::printf("ratio signed-in home first frame = %.2fx, process CPU time = %.2fx (goal <= %.2fx) %s\n", homeRatio,
                home->appCpu / home->bareCpu, kHomeGoal, homeRatio <= kHomeGoal ? "met" : "MISSED");
    if (!shot.isEmpty()) {
        // The sign-in page of a cold start, and the home page of a signed-in one beside it.
        const QString homeShot = QFileInfo(shot).path() + QStringLiteral("/") + QFileInfo(shot).completeBaseName()
                                 + QStringLiteral("-home.png");
        const QList<std::pair<QString, QProcessEnvironment>> shots{{shot, env},
                                                                   {homeShot, cleanEnvironment(signedInConfig.path())}};
        for (const auto& [path, environment] : shots) {
            if (const auto blankMs = shootFirstFrame(veltaro, veltaroArgs, environment, path))
                std::printf("mapped to first painted frame: %.1f ms; first frame saved: %s\n", *blankMs,
                            qPrintable(QDir::toNativeSeparators(path)));
            else
                std::printf("first frame: not captured\n");
        }
    }
    return firstRatio <= kGoal && homeRatio <= kHomeGoal ? 0 : 1;
}

namespace {
std::optional<Medians> compare(const QString& bare, const QString& veltaro, const QStringList& veltaroArgs,
                               const QProcessEnvironment& env, int runs)
{
    QList<double> bareFirst, bareWhole, appFirst, appWhole, bareCpu, appCpu;
    for (int i = -1; i < runs; ++i) { // the first round warms the caches and is not counted
        const auto b = runOnce(bare, {}, env);
        const auto v = runOnce(veltaro, veltaroArgs, env);
        if (!b || !v)
            return std::nullopt;
        if (i < 0)
            continue;
        bareFirst << b->firstFrameMs;
        bareWhole << b->wholeMs;
        appFirst << v->firstFrameMs;
        appWhole << v->wholeMs;
        bareCpu << b->cpuMs;
        appCpu << v->cpuMs;
    }
    return Medians{median(bareFirst), median(bareWhole), median(appFirst),
                   median(appWhole),  median(bareCpu),   median(appCpu)};
}
} // namespace
