// The archive's full rebuild ("기존 서류 일괄 반영") of 200 and of 1,000 documents, each in a
// project of its own, side by side: the cost must stay linear in the number of documents
// (the larger run at most 5.5 times the smaller, in CPU time). Prints documents per second.
// Run: build/benchmarks/archive/veltaro_archive_rebuild_benchmark
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "ratio_reporter.h"
#include "services/archive/archive_registry.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/site_service.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

using namespace veltaro;

namespace {

// A project holding `documents` photo sheets spread over four sites, the administrator signed in.
class Archive {
public:
    explicit Archive(int documents)
    {
        EmbeddedProject::open(data_.path(), {embedded::PasswordCost::Minimal, {}})
            ->createFirstAdministrator(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench"),
                                       QStringLiteral("bench-pw"));
        BackendConfigInputs inputs;
        inputs.dataDirOption = data_.path();
        project_ = connectBackend(resolveBackendConfig(inputs));
        Backend::client().auth().signInWithPassword(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench-pw"));
        QStringList sites;
        for (int i = 0; i < 4; ++i)
            sites << SiteService::save({.name = QStringLiteral("현장 %1").arg(i + 1)}).id;
        for (int i = 0; i < documents; ++i) {
            PhotoSheet sheet;
            sheet.siteId = sites[i % sites.size()];
            sheet.title = QStringLiteral("점검 %1").arg(i + 1);
            sheet.sheetDate = QDate(2024, 1, 1).addDays(i % 365);
            PhotoSheetService::createSheet(sheet);
        }
    }

private:
    QTemporaryDir data_;
    std::shared_ptr<EmbeddedProject> project_;
};

void rebuild(benchmark::State& state, int documents)
{
    const Archive archive(documents);
    for (auto _ : state) {
        const BackfillResult result = runRebuild(ArchiveRegistry::rebuildBlocks(), {});
        if (result.ok != documents || result.fail != 0)
            state.SkipWithError("not every document was archived");
    }
    state.counters["documents_per_second"] = benchmark::Counter(documents, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Rebuild200(benchmark::State& state) { rebuild(state, 200); }
void BM_Rebuild1000(benchmark::State& state) { rebuild(state, 1000); }

} // namespace

BENCHMARK(BM_Rebuild200)->Unit(benchmark::kSecond);
BENCHMARK(BM_Rebuild1000)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    return veltaro::bench::runWithRatios(argc, argv, {{"BM_Rebuild1000", "BM_Rebuild200", 5.5}});
}
