// Large documents open as fast as small ones: each editor opened on a stored document of the
// largest size an office fills (a regular risk assessment of 300 lines in six work types, an
// ad-hoc one of 60, a TBM log and a council's minutes of 40 attendees who signed, risk
// assessment minutes of 60 lines and 40 attendees) against the same editor on a document of
// a few lines, interleaved, in a window of 1366 x 768 with the program's style. Measured from
// the editor's making (what "수정" does) until it shows its lines laid out and painted: the
// main thread's CPU time, the wall time and the widgets made. Then "저장" on the large one:
// the time until the editor shows that it saves, and until the save is done.
// Goal: the large document usable within 1 s (wall; the main thread's CPU time and the ratio to
// the small document are shown beside it) and "저장" turned into the busy bar at once.
// Run: build/benchmarks/editors/veltaro_editor_open_benchmark [--rounds N] [--editor NAME]
//      [--shot FOLDER] (each large editor as opened, FOLDER/NAME.png)
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "headless_process.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/ra_meeting.h"
#include "models/risk/risk_assessment.h"
#include "models/sites/site.h"
#include "models/tbm/safety_council.h"
#include "models/tbm/tbm.h"
#include "process_memory.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "signed_in_project.h"
#include "support/image_bytes.h"
#include "support/site_ref.h"
#include "support/wait.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace veltaro;

namespace {

constexpr double kWallGoalMs = 1000;

QString nth(const char* text, int i) { return QStringLiteral("%1 %2").arg(QString::fromUtf8(text)).arg(i + 1); }

QString signature()
{
    static const QString base64 = QString::fromLatin1(test::strokedPng(Qt::white, QSize(300, 120)).toBase64());
    return base64;
}

template <typename Item>
QList<Item> raLines(int count, int workTypes)
{
    static const QStringList works{QStringLiteral("골조공사"), QStringLiteral("철근공사"), QStringLiteral("거푸집공사"),
                                   QStringLiteral("비계공사"), QStringLiteral("전기공사"), QStringLiteral("설비공사")};
    QList<Item> items;
    for (int i = 0; i < count; ++i) {
        Item item;
        item.repWork = works.at((i * workTypes / count) % works.size());
        item.subWork = nth("거푸집 설치", i);
        item.hazard = nth("개구부 단부에서 자재 운반 중 발을 헛디뎌 추락", i);
        item.accidentType = QStringLiteral("추락");
        item.frequency = 1 + i % 3;
        item.severity = 1 + i % 3;
        item.measure = nth("안전난간 설치 및 안전대 부착설비 설치, 작업 전 점검", i);
        item.owner = QStringLiteral("김철수");
        item.checker = QStringLiteral("박영희");
        item.sortOrder = i;
        items << item;
    }
    return items;
}

template <typename Attendee>
QList<Attendee> attendees(int count)
{
    QList<Attendee> people;
    for (int i = 0; i < count; ++i) {
        Attendee a;
        a.workType = QStringLiteral("형틀목공");
        a.name = nth("작업자", i);
        a.signature = signature();
        a.sortOrder = i;
        people << a;
    }
    return people;
}

using Open = std::function<DocEditor*(QWidget* window)>;

struct EditorCase {
    const char* name;
    const char* size; // the large document, in words
    std::function<Open(const test::SiteRef& site, bool large)> store;
};

const QList<EditorCase>& cases()
{
    static const QList<EditorCase> all{
        {"RaRegularWrite", "300 lines in 6 work types",
         [](const test::SiteRef& site, bool large) -> Open {
             RaRegular regular;
             regular.siteId = site.id;
             regular.year = 2025;
             regular.assessedAt = QDate(2025, 3, 7);
             regular = RiskAssessmentService::createRegular(regular);
             RiskAssessmentService::replaceRegularItems(regular.id, raLines<RaRegularItem>(large ? 300 : 12, 6));
             return [=](QWidget* w) {
                 return new RaRegularWrite(
                     site, regular, [] {}, w);
             };
         }},
        {"RaSusiWrite", "60 lines",
         [](const test::SiteRef& site, bool large) -> Open {
             RaSusi susi;
             susi.siteId = site.id;
             susi.assessedAt = QDate(2025, 3, 7);
             susi = RiskAssessmentService::createSusi(susi);
             RiskAssessmentService::replaceSusiItems(susi.id, raLines<RaSusiItem>(large ? 60 : 4, 1));
             return [=](QWidget* w) {
                 return new RaSusiWrite(
                     site, {}, susi, [] {}, {}, w);
             };
         }},
        {"RaTbmWrite", "40 attendees",
         [](const test::SiteRef& site, bool large) -> Open {
             TbmLog tbm;
             tbm.siteId = site.id;
             tbm.tbmDate = QDate(2025, 3, 7);
             tbm.workName = QStringLiteral("3층 슬래브 거푸집 설치");
             tbm = TbmService::createLog(tbm);
             TbmService::replaceAttendees(tbm.id, attendees<TbmAttendee>(large ? 40 : 4));
             return [=](QWidget* w) {
                 return new RaTbmWrite(
                     site, tbm, [] {}, w);
             };
         }},
        {"SafetyCouncilWrite", "40 attendees",
         [](const test::SiteRef& site, bool large) -> Open {
             SafetyCouncilLog log;
             log.siteId = site.id;
             log.meetDate = QDate(2025, 3, 7);
             log = SafetyCouncilService::createLog(log);
             SafetyCouncilService::replaceAttendees(log.id, attendees<SafetyCouncilAttendee>(large ? 40 : 4));
             return [=](QWidget* w) {
                 return new SafetyCouncilWrite(
                     site, log, [] {}, w);
             };
         }},
        {"RaMeetingWrite", "60 lines and 40 attendees",
         [](const test::SiteRef& site, bool large) -> Open {
             RaMeetingLog meeting;
             meeting.siteId = site.id;
             meeting.meetDate = QDate(2025, 3, 7);
             meeting.workType = QStringLiteral("골조공사");
             meeting = RaMeetingService::createLog(meeting);
             QList<RaMeetingRow> rows;
             for (int i = 0; i < (large ? 60 : 4); ++i) {
                 RaMeetingRow row;
                 row.division = nth("구분", i);
                 row.hazard = nth("개구부 추락", i);
                 row.measure = nth("안전난간 설치", i);
                 row.owner = QStringLiteral("김철수");
                 row.sortOrder = i;
                 rows << row;
             }
             RaMeetingService::replaceRows(meeting.id, rows);
             RaMeetingService::replaceAttendees(meeting.id, attendees<RaMeetingAttendee>(large ? 40 : 4));
             return [=](QWidget* w) {
                 return new RaMeetingWrite(
                     site, meeting, [] {}, w);
             };
         }},
    };
    return all;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Figures {
    double cpuMs = 0;
    double wallMs = 0;
    int widgets = 0;
    double growthMb = 0; // peak resident size over the one before the opening
};

// Makes the editor in `window` and waits until it shows what it loaded, laid out and painted.
Figures open(QWidget& window, const Open& make, QPointer<DocEditor>& editor)
{
    delete editor.data();
    test::settle();
    bench::resetPeak();
    const double before = bench::statusMb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    editor = make(&window);
    editor->setGeometry(window.rect());
    editor->show();
    test::waitUntil([&] { return editor && !editor->isPreparing(); }, 600000);
    test::settle();
    editor->repaint();
    return {threadCpuMs() - cpu, double(clock.nsecsElapsed()) / 1e6, int(editor->findChildren<QWidget*>().size()),
            bench::statusMb("VmHWM:") - before};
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
    int rounds = 3;
    QString only;
    QString shots;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--editor") == 0)
            only = QString::fromUtf8(argv[i + 1]);
        if (qstrcmp(argv[i], "--shot") == 0)
            shots = QString::fromUtf8(argv[i + 1]);
    }
    QTemporaryDir data;
    const auto project = bench::signedInProject(data.path());
    const test::SiteRef site = test::saveSite(QStringLiteral("한빛 신축공사"));

    QWidget window;
    window.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    window.resize(1366, 768);
    window.show();

    bool met = true;
    for (const EditorCase& c : cases()) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        const Open small = c.store(site, false);
        const Open large = c.store(site, true);
        QPointer<DocEditor> editor;
        open(window, small, editor); // warms fonts, icons and the style
        std::vector<double> cpuSmall, cpuLarge, wallSmall, wallLarge;
        Figures s, l;
        for (int round = 0; round < rounds; ++round) {
            s = open(window, small, editor);
            cpuSmall.push_back(s.cpuMs);
            wallSmall.push_back(s.wallMs);
            l = open(window, large, editor);
            cpuLarge.push_back(l.cpuMs);
            wallLarge.push_back(l.wallMs);
        }
        if (!shots.isEmpty())
            window.grab().save(shots + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".png"));
        // "저장" on the large document: how long until the editor shows it saves, and until done.
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        editor->saveButton()->click();
        const double untilShown = double(clock.nsecsElapsed()) / 1e6;
        const bool shown = editor && editor->isSaving();
        test::waitUntil([&] { return !editor || !editor->isSaving(); }, 600000);
        const double saved = double(clock.nsecsElapsed()) / 1e6;
        const double saveCpu = threadCpuMs() - cpu;
        const double ratio = median(cpuLarge) / std::max(0.001, median(cpuSmall));
        const bool ok = median(wallLarge) <= kWallGoalMs && shown;
        met = met && ok;
        std::printf(
            "%-20s %-26s open %7.1f ms wall, %7.1f ms CPU, %5d widgets, +%.0f MB | small %6.1f ms wall, %6.1f ms CPU, "
            "%4d widgets | %.2fx | save shown after %.1f ms %s, done %.1f ms (main thread %.1f ms CPU) %s\n",
            c.name, c.size, median(wallLarge), median(cpuLarge), l.widgets, l.growthMb, median(wallSmall),
            median(cpuSmall), s.widgets, ratio, untilShown, shown ? "(busy bar)" : "(NOT SHOWN)", saved, saveCpu,
            ok ? "met" : "MISSED");
        std::fflush(stdout);
        delete editor.data();
    }
    std::printf("goal: large open <= %.0f ms wall, save shown at once\n", kWallGoalMs);
    return met ? 0 : 1;
}
