// A read beside the largest write the bounds allow, on the embedded project served over
// loopback HTTP as `veltaro-admin serve` serves it (libcurl clients, one per thread). Site B's
// manager lists B's 100 TBM logs, first on an idle server (the baseline), then while site A's
// manager saves, one save after another, (a) a log with the most lines one request may
// write and (b) a save of the most writes one request may hold; and while a worker of A sends
// (c) a save of 200,000 writes (23 MB), which is refused. A read counts as beside a write
// when a save was under way both when it was sent and when it was answered.
// Goal: every read beside a write answered within 1 s. Shown: the median read beside a write
// against the idle median, and each save's own time, which a read would wait on a server
// answering one request at a time (sub-millisecond reads make the ratio follow the load).
// Run: build/benchmarks/embedded/veltaro_read_beside_write_benchmark [--reads 40]
#include "loopback_server.h"
#include "platform/embedded/embedded_project.h"
#include "platform/embedded/write_bounds.h"
#include "platform/http/curl_transport.h"
#include "platform/http/http_types.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

using namespace veltaro;

namespace {

constexpr double kBesideGoalMs = 1000;
constexpr int kLogsOfB = 100;

// The served project on a thread of its own, as another process would be.
class ServedProject final : public QThread {
public:
    explicit ServedProject(EmbeddedProject& project) : project_(project)
    {
        start();
        listening_.acquire();
    }
    ~ServedProject() override
    {
        quit();
        wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

protected:
    void run() override
    {
        admin::LoopbackServer server(project_);
        server.listen(0);
        port_ = server.port();
        listening_.release();
        exec();
    }

private:
    EmbeddedProject& project_;
    QSemaphore listening_;
    quint16 port_ = 0;
};

QByteArray compact(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

HttpRequest requestOf(const QByteArray& method, const QString& url, const QByteArray& token,
                      const QJsonValue& body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(url);
    request.setHeader("Authorization", "Bearer " + token);
    if (!body.isUndefined()) {
        request.setHeader("Content-Type", "application/json");
        request.body = compact(body);
    }
    return request;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

struct Setup {
    QByteArray workerA;
    QByteArray managerA;
    QByteArray managerB;
    QString siteA;
    QString siteB;
    QString logA;
};

Setup prepare(EmbeddedProject& project)
{
    const QString origin = QString::fromLatin1(EmbeddedProject::kOrigin);
    const auto signIn = [&](const QString& email, const QString& password) {
        const HttpResponse answer =
            project.send(requestOf("POST", origin + "/auth/v1/token?grant_type=password", project.anonKey(),
                                   QJsonObject{{"email", email}, {"password", password}}));
        return QJsonDocument::fromJson(answer.body).object().value("access_token").toString().toUtf8();
    };
    project.createFirstAdministrator("admin@veltaro.test", QStringLiteral("관리자"), "bench-admin-pw");
    const QByteArray admin = signIn("admin@veltaro.test", "bench-admin-pw");
    const auto insert = [&](const QString& table, const QJsonArray& rows) {
        HttpRequest request = requestOf("POST", origin + "/rest/v1/" + table, admin, rows);
        request.setHeader("Prefer", "return=representation");
        return QJsonDocument::fromJson(project.send(request).body).array();
    };
    Setup setup;
    const QJsonArray sites = insert("sites", {QJsonObject{{"name", "현장A"}}, QJsonObject{{"name", "현장B"}}});
    setup.siteA = sites[0].toObject().value("id").toString();
    setup.siteB = sites[1].toObject().value("id").toString();
    QJsonArray logsOfB;
    for (int i = 0; i < kLogsOfB; ++i)
        logsOfB.append(
            QJsonObject{{"site_id", setup.siteB},
                        {"work_name", QStringLiteral("B 작업 %1").arg(i)},
                        {"tbm_date", QStringLiteral("2026-07-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))}});
    insert("tbm_logs", logsOfB);
    setup.logA = insert("tbm_logs", {QJsonObject{{"site_id", setup.siteA}}})[0].toObject().value("id").toString();
    project.createAccount("manager-a@veltaro.test", QStringLiteral("A 관리자"), "site_manager", setup.siteA,
                          "manager-a");
    project.createAccount("manager-b@veltaro.test", QStringLiteral("B 관리자"), "site_manager", setup.siteB,
                          "manager-b");
    project.createAccount("worker-a@veltaro.test", QStringLiteral("A 근로자"), "worker", setup.siteA, "worker-a");
    setup.managerA = signIn("manager-a@veltaro.test", "manager-a");
    setup.workerA = signIn("worker-a@veltaro.test", "worker-a");
    setup.managerB = signIn("manager-b@veltaro.test", "manager-b");
    return setup;
}

// The log with one line short of the rows bound (the log itself is the last row), or the log
// written once per op: up to the writes bound, or `flood` times.
QJsonObject largestSave(const Setup& setup, bool mostRows, int flood = 0)
{
    QJsonArray ops;
    const auto put = [&](int n) {
        return QJsonObject{{"op", "put"},
                           {"table", "tbm_logs"},
                           {"id", setup.logA},
                           {"values", QJsonObject{{"work_name", QStringLiteral("A 작업 %1").arg(n)}}}};
    };
    if (mostRows) {
        QJsonArray lines;
        for (int i = 0; i < embedded::WriteBounds::kRowsPerWrite - 1; ++i)
            lines.append(QJsonObject{{"cause", QStringLiteral("위험요인 %1").arg(i)},
                                     {"measure", QStringLiteral("대책 %1").arg(i)},
                                     {"sort_order", i}});
        ops = {put(0), QJsonObject{{"op", "replace"},
                                   {"table", "tbm_pairs"},
                                   {"parent", QJsonObject{{"tbm_log_id", setup.logA}}},
                                   {"rows", lines}}};
    } else {
        for (int i = 0; i < (flood ? flood : embedded::WriteBounds::kOpsPerSave); ++i)
            ops.append(put(i));
    }
    return {{"ops", ops}};
}

struct Beside {
    std::vector<double> readsMs;
    std::vector<double> savesMs;
    int failed = 0;
};

// Reads until `reads` of them were beside a save, while one save follows another, each
// answered with `status`.
Beside readBesideSaves(const QString& url, const QByteArray& sender, const Setup& setup, const QJsonObject& save,
                       int status, int reads)
{
    std::atomic<int> underWay = 0; // saves sent and not answered
    std::atomic<bool> enough = false;
    Beside beside;
    auto writer = std::async(std::launch::async, [&] {
        CurlTransport client;
        const HttpRequest request = requestOf("POST", url + "/rest/v1/rpc/save_document", sender, save);
        std::vector<double> times;
        int failed = 0;
        while (!enough) {
            QElapsedTimer clock;
            clock.start();
            ++underWay;
            const HttpResponse answer = client.send(request);
            --underWay;
            times.push_back(msSince(clock));
            if (answer.status != status) {
                ++failed;
                std::fprintf(stderr, "save answered %d: %s\n", answer.status, answer.body.left(300).constData());
                break;
            }
        }
        return std::pair{times, failed};
    });
    CurlTransport reader;
    const HttpRequest read = requestOf(
        "GET", url + "/rest/v1/tbm_logs?select=*&site_id=eq." + setup.siteB + "&order=tbm_date.desc", setup.managerB);
    while (int(beside.readsMs.size()) < reads
           && writer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const bool during = underWay > 0;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse answer = reader.send(read);
        const double ms = msSince(clock);
        if (answer.status != 200 || QJsonDocument::fromJson(answer.body).array().size() != kLogsOfB)
            ++beside.failed;
        if (during && underWay > 0)
            beside.readsMs.push_back(ms);
    }
    enough = true;
    auto [times, failed] = writer.get();
    beside.savesMs = times;
    beside.failed += failed;
    return beside;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int reads = 40;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--reads")); at > 0 && at + 1 < args.size())
        reads = std::max(1, args[at + 1].toInt());

    QTemporaryDir dir;
    EmbeddedOptions options;
    options.passwordCost = embedded::PasswordCost::Minimal;
    const std::unique_ptr<EmbeddedProject> project = EmbeddedProject::open(dir.path(), options);
    const Setup setup = prepare(*project);
    const ServedProject served(*project);

    CurlTransport reader;
    const HttpRequest read =
        requestOf("GET", served.url() + "/rest/v1/tbm_logs?select=*&site_id=eq." + setup.siteB + "&order=tbm_date.desc",
                  setup.managerB);
    reader.send(read); // the connection opened and the statements prepared
    std::vector<double> idle;
    for (int i = 0; i < reads; ++i) {
        QElapsedTimer clock;
        clock.start();
        reader.send(read);
        idle.push_back(msSince(clock));
    }
    const double idleMs = median(idle);
    std::printf("idle server: a read of B's %d logs, median of %d: %.2f ms\n", kLogsOfB, reads, idleMs);

    bool met = true;
    const struct {
        const char* name;
        QByteArray writer;
        QJsonObject save;
        int status;
    } writes[] = {
        {"a log with 19,999 lines (20,000 rows)", setup.managerA, largestSave(setup, true), 200},
        {"a save of 5,000 writes", setup.managerA, largestSave(setup, false), 200},
        {"a worker's save of 200,000 writes, refused", setup.workerA, largestSave(setup, false, 200'000), 400},
    };
    for (const auto& write : writes) {
        const Beside beside = readBesideSaves(served.url(), write.writer, setup, write.save, write.status, reads);
        const double medianMs = median(beside.readsMs);
        const double worstMs =
            beside.readsMs.empty() ? 0 : *std::max_element(beside.readsMs.begin(), beside.readsMs.end());
        const double ratio = idleMs > 0 ? medianMs / idleMs : 0;
        const bool ok = beside.failed == 0 && int(beside.readsMs.size()) >= reads && worstMs <= kBesideGoalMs;
        met = met && ok;
        std::printf("beside %s (each save %.0f ms, median of %zu): %zu reads, median %.2f ms (%.2fx idle), slowest "
                    "%.2f ms (goal <= %.0f ms)%s %s\n",
                    write.name, median(beside.savesMs), beside.savesMs.size(), beside.readsMs.size(), medianMs, ratio,
                    worstMs, kBesideGoalMs, beside.failed ? ", with failures" : "", ok ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}
