// Requests, waves and connections of the program's own paths against a served project: the
// embedded project behind the loopback HTTP server that `veltaro-admin serve` runs, reached
// through libcurl as a hosted project is. A request's wave is 1 + the highest wave of the
// requests that had ended before it started, so an action far away takes about its waves
// times the round trip. Every request is held for --rtt-ms (100 by default) and the time
// of each action is printed as well; the moment the TBM editor closes is only told from
// the archive that follows it with such a delay.
// Goals: every screen at most 2 waves (the heat-index list also once the administrator picks
// a site), a sign-in to the painted home 2 whatever the role, every editor's opening 1 (a
// heat-index log from its list; opened by its date alone its photos follow the log), a delete
// from a list 3 with one read of the list, a site switch on home none, a TBM save at most 3
// waves to close the editor and 3 more to archive, and at most 1 connection opened per action
// after the first.
// Run: build/benchmarks/roundtrips/veltaro_round_trip_benchmark [--rtt-ms 100]   (0: counts only)
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/edu/education_log_list_screen.h"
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

#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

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

// Presses "저장" on an editor as it stands: until the save ends (the editor would close) and
// until its archive ran.
void measureSave(const std::string& name, DocEditor* editor, Meter& meter, int rttMs)
{
    editor->show();
    test::waitUntil([&] { return !editor->isPreparing(); }, kTimeoutMs);
    test::settle(kTimeoutMs);
    if (editor->saveButton() && editor->saveButton()->isVisible()) {
        meter.start();
        editor->saveButton()->click();
        test::waitUntil([&] { return !editor->isSaving(); }, kTimeoutMs);
        print((name + " save, until saved").c_str(), meter.now(), rttMs);
        test::settle(kTimeoutMs);
        print((name + " save, until archived").c_str(), meter.now(), rttMs);
    }
    delete editor;
    test::settle(kTimeoutMs);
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
        print((std::string(editorCase.name) + " open").c_str(), meter.now(), rttMs);
        measureSave(editorCase.name, editor, meter, rttMs);
    }
}

// A photo sheet of 20 photos saved: its captions are written with it.
void measurePhotoSheetSave(const test::SiteRef& site, const PhotoSheet& sheet, Meter& meter, int rttMs)
{
    QWidget window;
    window.resize(1440, 900);
    window.show();
    for (int i = int(PhotoSheetService::list(PhotoOwnerType::independent, sheet.id).size()); i < 20; ++i)
        PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i),
                                  test::imageBytes(QSize(640, 480), Qt::darkCyan, QImage::Format_RGB32, "JPG"), i);
    measureSave("PhotoSheetWrite, 20 photos",
                new PhotoSheetWrite(
                    site, sheet, [] {}, &window),
                meter, rttMs);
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
    print("HeatIndexEditor open, from its list", meter.now(), rttMs);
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
        print(what, meter.now(), rttMs);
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
    print("site switch on home (administrator)", meter.now(), rttMs);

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
        print(what, meter.now(), rttMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    int rttMs = 100;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--rtt-ms") == 0)
            rttMs = QByteArray(argv[i + 1]).toInt();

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
    std::printf("| action | requests | waves | connections opened |%s\n|---|---|---|---|%s\n",
                rttMs > 0 ? QStringLiteral(" time at %1 ms |").arg(rttMs).toUtf8().constData() : "",
                rttMs > 0 ? "---|" : "");
    meter.start();
    if (!test::signInThroughThePage(router, kEmail, kPassword, kTimeoutMs)) {
        std::printf("the sign-in did not reach home\n");
        return 1;
    }
    print("sign-in to home, first time", meter.now(), rttMs);

    const auto visit = [&](const char* name, const QString& address) {
        router.go(QStringLiteral("/desktop/forms"));
        test::settle(kTimeoutMs);
        meter.start();
        router.go(address);
        test::settleScreen(router, kTimeoutMs);
        print(name, meter.now(), rttMs);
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
    print("체감온도 측정일지, a site picked (administrator)", meter.now(), rttMs);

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
    print("TBM editor open", meter.now(), rttMs);

    meter.start();
    editor->saveButton()->click();
    test::waitUntil([&] { return !list->isEditing(); }, kTimeoutMs);
    print("TBM save, until the editor closes", meter.now(), rttMs);
    test::settle(kTimeoutMs);
    print("TBM save, until archived (list reloaded)", meter.now(), rttMs);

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
    print("TBM photo caption, written", meter.now(), rttMs);
    test::settle(kTimeoutMs);
    print("TBM photo caption, until archived", meter.now(), rttMs);

    meter.start();
    const QByteArray pdf = PhotoSheetPdf::buildBytes(seeded.photoSheet);
    print("PDF with 4 photos", meter.now(), rttMs);

    // Opening, deleting and signing in.
    measureEditorOpenings(seeded.site, meter, rttMs);
    measurePhotoSheetSave(seeded.site, seeded.photoSheet, meter, rttMs);
    measureHeatFromList(router, seeded.site, meter, rttMs);
    measureListDeletes(router, seeded, meter, rttMs);
    measureSiteSwitchAndSignIns(router, *project, seeded.site, meter, rttMs);

    router.view()->hide();
    test::settle(kTimeoutMs);
    HttpClient::setNetworkTransport(nullptr);
    TbmTts::setEngineFactory(nullptr);
    PreferenceStore::setInstance(nullptr);
    return pdf.isEmpty() ? 1 : 0;
}
