// The cost statement's detail page ("상세내역서") opened with 200 lines against the same page
// with 4, and one keystroke in a unit price on each, in the same process: the main thread's
// CPU time of each (median of interleaved rounds; the wall time beside it) and what the page
// makes and lays out for it, counted (widgets made, widgets polished, layout requests). The
// page makes the rows it shows, so it opens in about the time of a short one, and a keystroke
// neither rebuilds nor restyles the rows.
// Run: build/benchmarks/cost/veltaro_cost_detail_benchmark [--rounds N]
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "headless_process.h"
#include "services/cost/cost_statement_services.h"
#include "services/sites/site_save_args.h"
#include "signed_in_project.h"
#include "support/shell_routes.h"
#include "support/site_ref.h"
#include "support/wait.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace veltaro;

namespace {
// 200 lines may open in this many times the time of 4, and a keystroke among 200 lines may
// take this many times one among 4.
constexpr double kOpenRatioGoal = 3;
constexpr double kKeyRatioGoal = 2;

// Counts what the widget system does while it is installed.
struct Counts : QObject {
    long made = 0, polished = 0, layouts = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType())
                ++made;
            break;
        case QEvent::Polish: ++polished; break;
        case QEvent::LayoutRequest: ++layouts; break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Figures {
    double ms = 0; // the main thread's CPU time
    double wallMs = 0;
    long made = 0, polished = 0, layouts = 0;
};

// The CPU time of the calling thread: what the page costs the thread that draws it, whatever
// else the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString statementWith(const QString& siteId, int lines)
{
    SafetyHealthCost s = SafetyHealthCost::fromJson({{"id", ""}});
    s.siteId = siteId;
    s.yearMonth = QStringLiteral("2025-03");
    const QString id = SafetyHealthCostService::create(s);
    QList<SafetyHealthCostItem> items;
    for (int i = 0; i < lines; ++i) {
        SafetyHealthCostItem item;
        item.categoryNo = 1 + i % 9;
        item.usedDate = QDate(2025, 3, 1 + i % 28);
        item.description = QStringLiteral("안전시설 자재 구입 %1").arg(i + 1);
        item.unitPrice = 12000 + i;
        item.quantity = 1 + i % 5;
        item.note = QStringLiteral("영수증 %1").arg(i + 1);
        items.append(item);
    }
    SafetyHealthCostService::replaceItems(id, items);
    return id;
}

// Opens the page from another one and waits until it shows its lines laid out.
Figures open(DesktopRouter& router, const QString& id, CostDetailPage*& page)
{
    router.go(QStringLiteral("/desktop/forms"));
    test::settle();
    Counts counts;
    qApp->installEventFilter(&counts);
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    router.go(QStringLiteral("/desktop/shc/") + id + QStringLiteral("/detail"));
    page = dynamic_cast<CostDetailPage*>(router.currentPage());
    test::waitUntil([&] { return page && !page->isPreparing(); }, 600000);
    test::settle();
    const Figures f{threadCpuMs() - cpu, double(clock.nsecsElapsed()) / 1e6, counts.made, counts.polished,
                    counts.layouts};
    qApp->removeEventFilter(&counts);
    return f;
}

// Types one digit into the first line's unit price and lets the page follow it.
Figures keystroke(CostDetailPage* page)
{
    QLineEdit* price = page->rowsOf(1).value(0) ? page->rowsOf(1).first()->unitPrice : nullptr;
    if (!price)
        return {};
    Counts counts;
    qApp->installEventFilter(&counts);
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    price->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QCoreApplication::sendEvent(price, &press);
    test::settle();
    const Figures f{threadCpuMs() - cpu, double(clock.nsecsElapsed()) / 1e6, counts.made, counts.polished,
                    counts.layouts};
    qApp->removeEventFilter(&counts);
    return f;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
    QTemporaryDir data;
    const auto project = bench::signedInProject(data.path());
    SiteSaveArgs site;
    site.name = QStringLiteral("벤치 현장");
    const QString siteId = test::saveSite(site).id;
    const QString small = statementWith(siteId, 4);
    const QString large = statementWith(siteId, 200);

    DesktopRouter router(test::shellRoutesAlone(), [] { return true; });
    router.view()->setStyleSheet(AppTheme::desktopTheme().styleSheet);
    router.view()->resize(1366, 768);
    router.view()->show();

    CostDetailPage* page = nullptr;
    open(router, small, page); // warms fonts, icons and the style
    std::vector<double> openSmall, openLarge, keySmall, keyLarge, wallSmall, wallLarge;
    Figures smallOpen, largeOpen, smallKey, largeKey;
    for (int round = 0; round < rounds; ++round) {
        smallOpen = open(router, small, page);
        openSmall.push_back(smallOpen.ms);
        wallSmall.push_back(smallOpen.wallMs);
        smallKey = keystroke(page);
        keySmall.push_back(smallKey.ms);
        largeOpen = open(router, large, page);
        openLarge.push_back(largeOpen.ms);
        wallLarge.push_back(largeOpen.wallMs);
        largeKey = keystroke(page);
        keyLarge.push_back(largeKey.ms);
    }
    const auto line = [](const char* what, double ms, const Figures& f) {
        std::printf("%-22s %9.1f ms CPU   widgets made %6ld, polished %6ld, layout requests %6ld\n", what, ms, f.made,
                    f.polished, f.layouts);
    };
    line("open, 4 lines", median(openSmall), smallOpen);
    line("open, 200 lines", median(openLarge), largeOpen);
    line("keystroke, 4 lines", median(keySmall), smallKey);
    line("keystroke, 200 lines", median(keyLarge), largeKey);
    std::printf("open wall time: 4 lines %.1f ms, 200 lines %.1f ms\n", median(wallSmall), median(wallLarge));
    const double openRatio = median(openLarge) / std::max(0.001, median(openSmall));
    const double keyRatio = median(keyLarge) / std::max(0.001, median(keySmall));
    std::printf("ratio open 200 / 4 lines = %.2fx (goal <= %.2fx) %s\n", openRatio, kOpenRatioGoal,
                openRatio <= kOpenRatioGoal ? "met" : "MISSED");
    std::printf("ratio keystroke 200 / 4 lines = %.2fx (goal <= %.2fx) %s\n", keyRatio, kKeyRatioGoal,
                keyRatio <= kKeyRatioGoal ? "met" : "MISSED");
    return openRatio <= kOpenRatioGoal && keyRatio <= kKeyRatioGoal ? 0 : 1;
}
