// A refused sign-in must take as long for an unknown account as for a known one with a
// wrong password, or the answer's time tells which accounts exist. Both run at the real
// password cost; their ratio should stay near 1.
#include "platform/clock/clock.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace veltaro;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<EmbeddedProject> project = EmbeddedProject::open(dir.path());
    QDateTime now = QDateTime::currentDateTimeUtc();

    Fixture() { project->createFirstAdministrator("known@veltaro.test", "bench", "the-right-password"); }

    int signIn(const QString& email)
    {
        // Hours apart, so the back-off after repeated failures never answers instead.
        now = now.addSecs(2 * 3600);
        Clock::setInstance(std::make_shared<FixedClock>(now));
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QString(EmbeddedProject::kOrigin) + "/auth/v1/token?grant_type=password");
        request.setHeader("apikey", project->anonKey());
        request.body = QJsonDocument(QJsonObject{{"email", email}, {"password", "a-wrong-password"}}).toJson();
        return project->send(request).status;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void wrongPasswordOfAKnownAccount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().signIn("known@veltaro.test"));
}

void unknownAccount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().signIn("unknown@veltaro.test"));
}

} // namespace

BENCHMARK(wrongPasswordOfAKnownAccount)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(unknownAccount)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
