// Time and peak memory of the QR inbox ("QR저장") opening one checklist submission and
// printing it, for a submission of 20,000 answers (a row stored before submissions had a
// size, about 2 MB) against one of 40 (a real checklist) in the same process. Each step's
// peak resident size is read from VmHWM, reset before the step (/proc/self/clear_refs).
// Printing builds the PDF as the print button does (the print service gets its bytes).
// Run: build/benchmarks/qr/veltaro_qr_inbox_benchmark
#include "desktop/screens/qr/qr_store_screen.h"
#include "headless_process.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/system/print_service.h"
#include "process_memory.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_save_args.h"
#include "signed_in_project.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace veltaro;
using bench::resetPeak;
using bench::statusMb;

namespace {
// Opening and printing the large submission may take this many times the small one's.
constexpr double kTimeRatioGoal = 20;
constexpr double kPeakGoalMb = 150;

class CountingPrint final : public PrintService {
public:
    int jobs = 0;
    bool printPdf(QWidget*, const QByteArray& pdf, const QString&) override
    {
        jobs += pdf.isEmpty() ? 0 : 1;
        return true;
    }
};

struct Figures {
    double openMs = 0, openPeakMb = 0, printMs = 0, printPeakMb = 0;
    int shownAnswers = 0;
};

// One submission of `answers` answers in site `siteId`, written straight into the database
// as an older version could have stored it.
void storeSubmission(const QString& dataDir, const QString& siteId, int answers)
{
    QJsonArray list;
    for (int i = 1; i <= answers; ++i)
        list.append(QJsonObject{{"no", i},
                                {"group", QStringLiteral("작업발판")},
                                {"text", QStringLiteral("항목 %1: 발판 고정 상태와 안전난간 설치 여부").arg(i)},
                                {"result", i % 7 ? QStringLiteral("양호") : QStringLiteral("불량")},
                                {"note", ""}});
    const QJsonArray made = Backend::client()
                                .from(QStringLiteral("qr_submissions"))
                                .insert(QJsonObject{{"site_id", siteId},
                                                    {"qr_type", "common"},
                                                    {"form_key", "scaffold"},
                                                    {"form_title", QStringLiteral("점검표 %1").arg(answers)}})
                                .select(QStringLiteral("id"))
                                .execute();
    embedded::SqliteDb db(dataDir + QStringLiteral("/veltaro.sqlite3"));
    auto stored = db.prepare("UPDATE qr_submissions SET payload = ? WHERE id = ?");
    stored->bindAll({QString::fromUtf8(QJsonDocument(QJsonObject{{"answers", list}}).toJson(QJsonDocument::Compact)),
                     made.first().toObject().value("id").toString()});
    stored->step();
}

Figures openAndPrint(QrStoreScreen& screen, int row, CountingPrint& print)
{
    Figures f;
    QElapsedTimer clock;
    resetPeak();
    clock.start();
    screen.openRow(row);
    test::waitUntil([&] { return !screen.isOpening() && screen.detailButton(QStringLiteral("인쇄")); }, 600000);
    test::settle();
    f.openMs = double(clock.nsecsElapsed()) / 1e6;
    f.shownAnswers = screen.answersModel() ? screen.answersModel()->rowCount() : 0;
    f.openPeakMb = statusMb("VmHWM:");
    resetPeak();
    const int before = print.jobs;
    clock.restart();
    screen.detailButton(QStringLiteral("인쇄"))->click();
    test::waitUntil([&] { return print.jobs > before; }, 600000);
    f.printMs = double(clock.nsecsElapsed()) / 1e6;
    f.printPeakMb = statusMb("VmHWM:");
    screen.backToList();
    test::settle();
    return f;
}
} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    QTemporaryDir data;
    const auto project = bench::signedInProject(data.path());
    SiteSaveArgs site;
    site.name = QStringLiteral("벤치 현장");
    const QString siteId = test::saveSite(site).id;
    storeSubmission(data.path(), siteId, 20000); // created first: listed second
    storeSubmission(data.path(), siteId, 40);

    auto counting = std::make_shared<CountingPrint>();
    PrintService::setInstance(counting);
    CountingPrint& print = *counting;
    QrStoreScreen screen;
    screen.resize(1366, 768);
    screen.show();
    test::waitUntil([&] { return !screen.isLoading(); }, 600000);
    if (screen.submissions().size() != 2) {
        std::fprintf(stderr, "expected 2 submissions, listed %d\n", int(screen.submissions().size()));
        return 1;
    }
    openAndPrint(screen, 0, print); // warms fonts and the PDF writer
    const Figures small = openAndPrint(screen, 0, print);
    const Figures large = openAndPrint(screen, 1, print);
    // A submission the screen does not show whole measures nothing.
    if (small.shownAnswers != 40 || large.shownAnswers != 20000) {
        std::fprintf(stderr, "the checklists showed %d and %d answers, not 40 and 20,000\n", small.shownAnswers,
                     large.shownAnswers);
        return 1;
    }
    std::printf("40 answers:     open %8.1f ms (peak %6.1f MB), print %8.1f ms (peak %6.1f MB)\n", small.openMs,
                small.openPeakMb, small.printMs, small.printPeakMb);
    std::printf("20,000 answers: open %8.1f ms (peak %6.1f MB), print %8.1f ms (peak %6.1f MB)\n", large.openMs,
                large.openPeakMb, large.printMs, large.printPeakMb);
    const double ratio = (large.openMs + large.printMs) / std::max(1.0, small.openMs + small.printMs);
    const double peak = std::max(large.openPeakMb, large.printPeakMb);
    std::printf("ratio open+print 20,000 / 40 = %.2fx (goal <= %.0fx) %s\n", ratio, kTimeRatioGoal,
                ratio <= kTimeRatioGoal ? "met" : "MISSED");
    std::printf("peak resident 20,000 answers = %.1f MB (goal <= %.0f MB) %s\n", peak, kPeakGoalMb,
                peak <= kPeakGoalMb ? "met" : "MISSED");
    return ratio <= kTimeRatioGoal && peak <= kPeakGoalMb ? 0 : 1;
}
