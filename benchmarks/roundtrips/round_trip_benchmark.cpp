// Requests, waves and connections of the program's own paths against a served project: the
// embedded project behind the loopback HTTP server that `veltaro-admin serve` runs, reached
// through libcurl as a hosted project is. A request's wave is 1 + the highest wave of the
// requests that had ended before it started, so an action far away takes about its waves
// times the round trip. Every request is held for --rtt-ms (100 by default) and the time
// of each action is printed as well; the moment the TBM editor closes is only told from
// the archive that follows it with such a delay.
// Goals: every screen at most 2 waves (the heat-index list also once the administrator picks
// a site), a sign-in to the painted home 2 whatever the role, every editor's opening 1 (a
// heat-index log from its list and by its date alone), a delete
// from a list 3 with one read of the list, a site switch on home none, every editor's save
// (the 20-photo sheet and a cost statement's page move too) at most 3 waves until it ends and
// 3 more until its PDF is in the archive, and at most 1 connection opened per action after the
// first. The 20-photo sheet opens with its photos shown in 2 waves, its downloads counted, and
// its save with a caption typed (the field left as "저장" is pressed) opens at most 1
// connection until archived (checked; the other actions' connections are printed). A missed
// goal is listed at the end and the run answers 1.
// Run: build/benchmarks/roundtrips/veltaro_round_trip_benchmark [--rtt-ms 100] [--requests]
// (--rtt-ms 0: counts only; --requests: every action's requests with their waves)
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_list_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/heat/heat_index_list_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "headless_process.h"
#include "loopback_server.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/config/preference_store.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/curl_transport.h"
#include "platform/http/http_client.h"
#include "platform/speech/tbm_tts.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/cost_statement_services.h"
#include "services/edu/education_log_service.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/site_scope.h"
#include "services/tbm/tbm_service.h"
#include "support/dialogs.h"
#include "support/every_editor.h"
#include "support/memory_preferences.h"
#include "support/request_waves.h"
#include "support/round_trip_paths.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace veltaro;

namespace {

constexpr int kTimeoutMs = 120'000;
const QString kEmail = QStringLiteral("bench@veltaro.test");
const QString kPassword = QStringLiteral("bench-password");

// The served project on a thread of its own, as another process would be.
class ServedProject final : public QThread {
public:
    explicit ServedProject(std::shared_ptr<EmbeddedProject> project) : project_(std::move(project))
    {
        start();
        listening_.acquire();
    }
    ~ServedProject() override
    {
        quit();
        wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

protected:
    void run() override
    {
        admin::LoopbackServer server(*project_);
        server.listen(0);
        port_ = server.port();
        listening_.release();
        exec();
    }

private:
    std::shared_ptr<EmbeddedProject> project_;
    QSemaphore listening_;
    quint16 port_ = 0;
};

struct Measured {
    int requests = 0;
    int waves = 0;
    qint64 connections = 0;
    qint64 ms = 0;
};

class Meter {
public:
    explicit Meter(test::WaveCountingTransport& waves) : waves_(waves) {}
    void start()
    {
        waves_.reset();
        connections_ = CurlTransport::connectionsOpened();
        clock_.start();
    }
    Measured now() const
    {
        return {waves_.requests(), waves_.waves(), CurlTransport::connectionsOpened() - connections_, clock_.elapsed()};
    }

private:
    test::WaveCountingTransport& waves_;
    qint64 connections_ = 0;
    QElapsedTimer clock_;
};

void print(const char* action, const Measured& m, int rttMs)
{
    if (rttMs > 0)
        std::printf("| %s | %d | %d | %lld | %.2f s |\n", action, m.requests, m.waves,
                    static_cast<long long>(m.connections), m.ms / 1000.0);
    else
        std::printf("| %s | %d | %d | %lld |\n", action, m.requests, m.waves, static_cast<long long>(m.connections));
    std::fflush(stdout);
}

// The goals checked as the run goes, and what --requests prints after each action.
struct Goals {
    test::WaveCountingTransport* waves = nullptr;
    bool showRequests = false;
    QStringList missed;

    void requests() const
    {
        if (!showRequests)
            return;
        for (const test::WaveCountingTransport::Sent& s : waves->sent())
            std::printf("    wave %d %s %s?%s\n", s.wave, s.method.constData(), qPrintable(s.path),
                        qPrintable(s.query.left(120)));
    }
    // Prints the line and checks its waves against `most`.
    void check(const std::string& action, const Measured& m, int rttMs, int most)
    {
        print(action.c_str(), m, rttMs);
        requests();
        if (m.waves > most)
            missed << QStringLiteral("%1: %2 waves, at most %3")
                          .arg(QString::fromStdString(action))
                          .arg(m.waves)
                          .arg(most);
    }
    void fail(const std::string& what) { missed << QString::fromStdString(what); }
    void checkConnections(const std::string& action, const Measured& m, qint64 most)
    {
        if (m.connections > most)
            missed << QStringLiteral("%1: %2 connections opened, at most %3")
                          .arg(QString::fromStdString(action))
                          .arg(m.connections)
                          .arg(most);
    }
};

Goals goals;

// A save's bounds: until it ends, and until its archive ran (from the press).
constexpr int kSaveWaves = 3;
constexpr int kArchiveWaves = 3;

bool saveFailed(QWidget* editor)
{
    Toast* toast = Toast::current(editor->window());
    return toast && toast->text().contains(QStringLiteral("실패"));
}

// Presses "저장" on an editor as it stands (`pressing` runs first, counted with it): until the
// save ends (the editor would close) and until its archive ran. Answers the count until archived.
Measured measureSave(const std::string& name, DocEditor* editor, Meter& meter, int rttMs,
                     const std::function<void()>& pressing = {})
{
    Measured archived;
    editor->show();
    test::waitUntil([&] { return !editor->isPreparing(); }, kTimeoutMs);
    test::settle(kTimeoutMs);
    if (editor->saveButton() && editor->saveButton()->isVisible()) {
        meter.start();
        if (pressing)
            pressing();
        editor->saveButton()->click();
        // Some editors commit the input method's text first and start the save a moment later.
        test::waitUntil([&] { return editor->isSaving() || editor->hasLeft(); }, 2000);
        test::waitUntil([&] { return !editor->isSaving(); }, kTimeoutMs);
        const Measured saved = meter.now();
        goals.check(name + " save, until saved", saved, rttMs, kSaveWaves);
        test::settle(kTimeoutMs);
        archived = meter.now();
        goals.check(name + " save, until archived", archived, rttMs, saved.waves + kArchiveWaves);
        if (saveFailed(editor))
            goals.fail(name + " save failed: " + Toast::current(editor->window())->text().toStdString());
    }
    delete editor;
    test::settle(kTimeoutMs);
    return archived;
}

// Every editor opened on a document stored beforehand, until what it opens with is read; then
// "저장" pressed on it.
void measureEditorOpenings(const test::SiteRef& site, Meter& meter, int rttMs)
{
    QWidget window;
    window.resize(1440, 900);
    window.show();
    for (const test::EditorCase& editorCase : test::everyEditor()) {
        const test::OpenEditor open = editorCase.prepare(site);
        test::settle(kTimeoutMs);
        meter.start();
        DocEditor* editor = open(&window);
        editor->show();
        test::waitUntil([&] { return !editor->isPreparing(); }, kTimeoutMs);
        test::settle(kTimeoutMs);
        goals.check(std::string(editorCase.name) + " open", meter.now(), rttMs, 1);
        std::string name = editorCase.name;
        if (auto* education = qobject_cast<EducationLogWriteScreen*>(editor)) {
            // Every waiting worker of the site ticked: the save files them with the log.
            EduAttendeeCard* card = education->attendeeCard();
            test::waitUntil([&] { return !card->isBusy(); }, kTimeoutMs);
            for (const WorkerProfile& worker : card->candidates())
                card->toggle(worker.id, true);
            test::settle(kTimeoutMs);
            name += ", " + std::to_string(card->candidates().size()) + " attendees ticked";
        }
        measureSave(name, editor, meter, rttMs);
    }
}

// A photo sheet of 20 photos opened until every photo shows (their downloads counted), then
// saved with a caption typed and its field left as "저장" is pressed: the captions go with the
// sheet in its one request, and its PDF prints the copies the editor showed.
void measurePhotoSheetSave(const test::SiteRef& site, const PhotoSheet& sheet, Meter& meter, int rttMs)
{
    QWidget window;
    window.resize(1440, 900);
    window.show();
    test::growPhotoSheet(sheet, 20);
    test::settle(kTimeoutMs);
    meter.start();
    PhotoSheetWrite* editor = test::openPhotoSheet(site, sheet, &window, kTimeoutMs);
    if (!editor) {
        goals.fail("the 20-photo sheet did not show its photos");
        return;
    }
    goals.check("PhotoSheetWrite, 20 photos open, photos shown", meter.now(), rttMs, 2);
    const std::string name = "PhotoSheetWrite, 20 photos, a caption typed,";
    const Measured archived = measureSave(name, editor, meter, rttMs, [editor] {
        test::typeCaptionAndLeave(*editor->panel(), 0, QStringLiteral("기초 타설"));
    });
    goals.checkConnections(name + " save, until archived", archived, 1);
}

// A heat-index log opened from its list (the list names the log, so its photos come along).
void measureHeatFromList(DesktopRouter& router, const test::SiteRef& site, Meter& meter, int rttMs)
{
    router.go(QStringLiteral("/desktop/heatindex/list"));
    test::settleScreen(router, kTimeoutMs);
    if (!test::pickHeatIndexSite(router, site, kTimeoutMs))
        return;
    auto* list = router.view()->findChild<HeatIndexListScreen*>();
    meter.start();
    list->openLog(list->shownLogs().first());
    test::waitUntil(
        [&] {
            auto* editor = router.view()->findChild<HeatIndexEditor*>();
            return editor && !editor->isPreparing();
        },
        kTimeoutMs);
    test::settle(kTimeoutMs);
    goals.check("HeatIndexEditor open, from its list", meter.now(), rttMs, 1);
}

// "삭제" of an archived record on a document list and on a month list.
void measureListDeletes(DesktopRouter& router, const test::RoundTripSite& seeded, Meter& meter, int rttMs)
{
    const auto archived = [&](const QString& docType, const QString& id) {
        DocumentArchiveService::upsert({.docType = docType,
                                        .siteId = seeded.site.id,
                                        .siteName = seeded.site.name,
                                        .sourceDocId = id,
                                        .title = QStringLiteral("보관본"),
                                        .workDate = QDate(2025, 7, 1)},
                                       QByteArrayLiteral("%PDF-1.4 archived"));
    };
    const auto timed = [&](const char* what, const auto* list, const QString& docType, const QString& id,
                           const std::function<void()>& remove) {
        const qsizetype before = list->records().size();
        archived(docType, id);
        meter.start();
        test::answerNextDialog("actionButton");
        remove();
        test::waitUntil([&] { return list->records().size() == before - 1; }, kTimeoutMs);
        test::settleScreen(router, kTimeoutMs);
        goals.check(what, meter.now(), rttMs, 3);
    };
    router.go(QStringLiteral("/desktop/tbm"));
    test::settleScreen(router, kTimeoutMs);
    if (RaTbmTab* tbm = test::tbmList(router); tbm && !tbm->records().isEmpty()) {
        const TbmLog last = tbm->records().last();
        timed("delete from the TBM list", tbm, TbmService::docType, last.id, [&] { tbm->deleteRecord(last); });
    }
    router.go(QStringLiteral("/desktop/edu"));
    test::settleScreen(router, kTimeoutMs);
    if (auto* edu = router.view()->findChild<EducationLogListScreen*>(); edu && !edu->records().isEmpty()) {
        const EduListEntry first = edu->records().first();
        timed("delete from the education list (month list)", edu, EducationLogService::docType, first.log.id,
              [&] { edu->deleteOne(first); });
    }
}

// A new month's 산업안전보건관리비 statement on its first page, then "다음" to its detail lines:
// the first page is written, then the detail page reads what it shows.
void measureCostPageMove(DesktopRouter& router, const test::SiteRef& site, Meter& meter, int rttMs)
{
    SafetyHealthCost statement;
    statement.siteId = site.id;
    statement.yearMonth = QStringLiteral("2025-06");
    statement.round = QStringLiteral("총괄분");
    const QString id = SafetyHealthCostService::create(statement);
    router.go(QStringLiteral("/desktop/shc/") + id);
    test::settleScreen(router, kTimeoutMs);
    auto* first = router.view()->findChild<SafetyHealthCostWriteScreen*>();
    if (!first || !test::waitUntil([&] { return !first->isPreparing(); }, kTimeoutMs)) {
        goals.fail("the cost statement's first page did not open");
        return;
    }
    test::settle(kTimeoutMs);
    meter.start();
    first->goSection(1);
    const QString detail = QStringLiteral("/desktop/shc/") + id + QStringLiteral("/detail");
    test::waitUntil([&] { return router.location() == detail; }, kTimeoutMs);
    goals.check("cost statement page move, until the page changes", meter.now(), rttMs, kSaveWaves);
    test::waitUntil(
        [&] {
            auto* page = router.view()->findChild<DocEditor*>();
            return page && !page->isPreparing();
        },
        kTimeoutMs);
    goals.check("cost statement page move, until the next page shows", meter.now(), rttMs, kSaveWaves + 1);
    test::settle(kTimeoutMs);
    goals.check("cost statement page move, until archived", meter.now(), rttMs, kSaveWaves + 1 + kArchiveWaves);
    if (router.location() != detail)
        goals.fail("the cost statement's page move did not reach its detail page");
}

// The administrator picks another site on home; then a site manager signs in twice (the
// second time the program knows the account's role).
void measureSiteSwitchAndSignIns(DesktopRouter& router, EmbeddedProject& project, const test::SiteRef& site,
                                 Meter& meter, int rttMs)
{
    const test::SiteRef other = test::saveSite(QStringLiteral("두리 신축공사"));
    router.go(QStringLiteral("/desktop"));
    test::settle(kTimeoutMs);
    meter.start();
    SiteScope::set(SiteScope::selected() == other.id ? site.id : other.id);
    test::settle(kTimeoutMs);
    goals.check("site switch on home (administrator)", meter.now(), rttMs, 0);

    const QString manager = QStringLiteral("manager@veltaro.test");
    project.createAccount(manager, QStringLiteral("현장소장"), QStringLiteral("site_manager"), site.id, kPassword);
    for (const char* what : {"sign-in to home, site manager, first time", "sign-in to home, site manager, known"}) {
        AuthService::signOut();
        router.go(QStringLiteral("/login"));
        test::settle(kTimeoutMs);
        meter.start();
        if (!test::signInThroughThePage(router, manager, kPassword, kTimeoutMs)
            || !test::homePainted(router, kTimeoutMs))
            return;
        test::settle(kTimeoutMs);
        goals.check(what, meter.now(), rttMs, 2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    int rttMs = 100;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--rtt-ms") == 0 && i + 1 < argc)
            rttMs = QByteArray(argv[i + 1]).toInt();
        goals.showRequests = goals.showRequests || qstrcmp(argv[i], "--requests") == 0;
    }

    QTemporaryDir data;
    std::shared_ptr<EmbeddedProject> project =
        EmbeddedProject::open(data.filePath(QStringLiteral("project")), {embedded::PasswordCost::Minimal, {}});
    project->createFirstAdministrator(kEmail, QStringLiteral("bench"), kPassword);
    ServedProject served(project);

    auto waves = std::make_shared<test::WaveCountingTransport>(std::make_shared<CurlTransport>());
    HttpClient::setNetworkTransport(waves);
    Backend::initialize(std::make_shared<BackendClient>(served.url(), QString::fromLatin1(project->anonKey()),
                                                        HttpClient::transport(),
                                                        data.filePath(QStringLiteral("session.json"))));
    TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
    Clock::setInstance(std::make_shared<FixedClock>(QDateTime(QDate(2025, 7, 7), QTime(9, 0))));

    AuthService::signIn(kEmail, kPassword);
    const test::RoundTripSite seeded = test::seedRoundTripSite();
    // Workers waiting for their education, ticked on the education log's save.
    for (int i = 1; i <= 4; ++i)
        Backend::client()
            .from(QStringLiteral("worker_profiles"))
            .insert(QJsonObject{{QStringLiteral("site_id"), seeded.site.id},
                                {QStringLiteral("worker_name"), QStringLiteral("근로자 %1").arg(i)},
                                {QStringLiteral("submit_date"), QStringLiteral("2025-03-01")}})
            .execute();
    AuthService::signOut();
    PreferenceStore::setInstance(std::make_shared<test::MemoryPreferences>());
    SiteScope::resetForTesting();
    SiteScope::ensureLoaded(); // as the program does before its first page

    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
    router.view()->resize(1440, 900);
    router.view()->show();
    router.start();
    test::settle(kTimeoutMs);
    waves->setRoundTrip(std::chrono::milliseconds(rttMs));

    Meter meter(*waves);
    goals.waves = waves.get();
    std::printf("| action | requests | waves | connections opened |%s\n|---|---|---|---|%s\n",
                rttMs > 0 ? QStringLiteral(" time at %1 ms |").arg(rttMs).toUtf8().constData() : "",
                rttMs > 0 ? "---|" : "");
    meter.start();
    if (!test::signInThroughThePage(router, kEmail, kPassword, kTimeoutMs)) {
        std::printf("the sign-in did not reach home\n");
        return 1;
    }
    test::homePainted(router, kTimeoutMs);
    test::settle(kTimeoutMs);
    goals.check("sign-in to home, first time", meter.now(), rttMs, 2);

    const auto visit = [&](const char* name, const QString& address) {
        router.go(QStringLiteral("/desktop/forms"));
        test::settle(kTimeoutMs);
        meter.start();
        router.go(address);
        test::settleScreen(router, kTimeoutMs);
        goals.check(name, meter.now(), rttMs, 2);
    };
    for (const test::RoutedScreen& screen : test::roundTripScreens())
        visit(screen.name, QString::fromLatin1(screen.address));

    router.go(QStringLiteral("/desktop/heatindex/list"));
    test::settleScreen(router, kTimeoutMs);
    meter.start();
    if (!test::pickHeatIndexSite(router, seeded.site, kTimeoutMs)) {
        std::printf("the heat-index list did not read the picked site\n");
        return 1;
    }
    goals.check("체감온도 측정일지, a site picked (administrator)", meter.now(), rttMs, 2);

    RaTbmTab* list = test::tbmList(router);
    if (router.location() != QStringLiteral("/desktop/tbm")) {
        router.go(QStringLiteral("/desktop/tbm"));
        test::settle(kTimeoutMs);
        list = test::tbmList(router);
    }
    meter.start();
    RaTbmWrite* editor = list ? test::openTbmEditor(*list, seeded.tbmLogs.first(), kTimeoutMs) : nullptr;
    if (!editor) {
        std::printf("the TBM editor did not open\n");
        return 1;
    }
    goals.check("TBM editor open", meter.now(), rttMs, 1);

    meter.start();
    editor->saveButton()->click();
    test::waitUntil([&] { return !list->isEditing(); }, kTimeoutMs);
    const Measured tbmSaved = meter.now();
    goals.check("TBM save, until the editor closes", tbmSaved, rttMs, kSaveWaves);
    test::settle(kTimeoutMs);
    goals.check("TBM save, until archived (list reloaded)", meter.now(), rttMs, tbmSaved.waves + kArchiveWaves);

    // A caption confirmed on the saved log's photo panel: the write the panel waits for, then
    // the log archived again in the background.
    const QString tbmId = seeded.tbmLogs.first().id;
    const QList<PhotoSheetItem> tbmPhotos = PhotoSheetService::list(PhotoOwnerType::tbm, tbmId);
    if (tbmPhotos.isEmpty()) {
        std::printf("the TBM log has no photos\n");
        return 1;
    }
    meter.start();
    PhotoStore::photoSheets(PhotoOwnerType::tbm, tbmId)
        .updateCaption(tbmPhotos.first().id, QStringLiteral("|기초 타설"));
    goals.check("TBM photo caption, written", meter.now(), rttMs, 1);
    test::settle(kTimeoutMs);
    // Shown, no goal: the log, its lists and photo rows are read back before the photos.
    print("TBM photo caption, until archived", meter.now(), rttMs);
    goals.requests();

    meter.start();
    const QByteArray pdf = PhotoSheetPdf::buildBytes(seeded.photoSheet);
    goals.check("PDF with 4 photos", meter.now(), rttMs, 2);

    // Opening, deleting and signing in.
    measureEditorOpenings(seeded.site, meter, rttMs);
    measurePhotoSheetSave(seeded.site, seeded.photoSheet, meter, rttMs);
    measureHeatFromList(router, seeded.site, meter, rttMs);
    measureListDeletes(router, seeded, meter, rttMs);
    measureCostPageMove(router, seeded.site, meter, rttMs);
    measureSiteSwitchAndSignIns(router, *project, seeded.site, meter, rttMs);

    router.view()->hide();
    test::settle(kTimeoutMs);
    HttpClient::setNetworkTransport(nullptr);
    TbmTts::setEngineFactory(nullptr);
    PreferenceStore::setInstance(nullptr);
    if (pdf.isEmpty())
        goals.fail("the PDF with 4 photos is empty");
    for (const QString& line : std::as_const(goals.missed))
        std::printf("missed: %s\n", qPrintable(line));
    return goals.missed.isEmpty() ? 0 : 1;
}
