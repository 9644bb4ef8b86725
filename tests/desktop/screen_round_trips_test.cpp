// A hosted project is 30 to 100 ms away: what a click costs is the number of requests that
// wait for one another (waves). Each screen is opened through the router as the program
// does, signed in as administrator with the shell in place, over a site with three
// documents of each kind seeded, so a request per row would show in the count.
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/edu/education_log_list_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/screens/home/site_manager_home.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/widgets/archive/archive_notice.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/speech/tbm_tts.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/site_scope.h"
#include "services/tbm/tbm_service.h"
#include "support/dialogs.h"
#include "support/editor_bench.h"
#include "support/embedded_backend.h"
#include "support/every_editor.h"
#include "support/memory_preferences.h"
#include "support/pinned_clock.h"
#include "support/request_waves.h"
#include "support/round_trip_paths.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QThreadPool>

#include <functional>

#include <iostream>
#include <ostream>

namespace veltaro {
namespace {

struct ScreenCost {
    int waves;    // at most
    int requests; // at most: the three rows seeded per list exceed what a list may add per row
};

// What a screen may cost; any other screen of the round-trip paths 2 waves of 2 requests.
const QHash<QString, ScreenCost>& allowed()
{
    static const QHash<QString, ScreenCost> table{
        // Six counts and lists read at once.
        {"/desktop/monitoring", {1, 5}},
        {"/desktop/users", {1, 3}},
        // Three tabs each read their own list when made. The embedded project answers at
        // once, so the three may land one after another (served, they go together).
        {"/desktop/workplan", {3, 3}},
    };
    return table;
}

struct RoundTrips : ::testing::Test {
    test::EmbeddedBackend backend;
    std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>();
    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    test::RoundTripSite seeded;
    bool signedIn = false;
    std::pair<int, int> signInCost; // requests, waves
    std::string signInSent;

    RoundTrips()
    {
        test::pinTickingClock(QDateTime(QDate(2025, 7, 7), QTime(9, 0)));
        TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
        backend.createUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        backend.signIn("admin@veltaro.test");
        seeded = test::seedRoundTripSite();
        AuthService::signOut();
        SiteScope::ensureLoaded(); // as the program does before its first page
        router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        router.view()->resize(1440, 900);
        router.view()->show();
        router.start();
        EXPECT_TRUE(test::settle());
        waves().reset();
        signedIn = test::signInThroughThePage(router, "admin@veltaro.test", test::EmbeddedBackend::password);
        signInCost = {waves().requests(), waves().waves()};
        signInSent = sentList();
    }
    ~RoundTrips() override
    {
        router.view()->hide();
        test::settle();
        QThreadPool::globalInstance()->waitForDone(30000);
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
        TbmTts::setEngineFactory(nullptr);
        test::unpinClock();
    }

    test::WaveCountingTransport& waves() { return backend.waves(); }

    std::string sentList() const
    {
        std::string out;
        for (const test::WaveCountingTransport::Sent& s : const_cast<RoundTrips*>(this)->waves().sent())
            out += "  wave " + std::to_string(s.wave) + " " + s.method.toStdString() + " " + s.path.toStdString() + "?"
                   + s.query.left(120).toStdString() + "\n";
        return out;
    }

    void print(const std::string& what) const
    {
        std::cout << what << ": " << const_cast<RoundTrips*>(this)->waves().requests() << " requests, "
                  << const_cast<RoundTrips*>(this)->waves().waves() << " waves\n"
                  << sentList();
    }

    void goAndSettle(const QString& address)
    {
        router.go(address);
        ASSERT_EQ(router.location(), address);
        ASSERT_TRUE(test::settleScreen(router));
    }
};

struct ScreenRoundTrips : RoundTrips, ::testing::WithParamInterface<test::RoutedScreen> {};

TEST_P(ScreenRoundTrips, OpensWithinItsWavesAndWithoutARequestPerRow)
{
    const test::RoutedScreen& screen = GetParam();
    ASSERT_TRUE(signedIn);
    goAndSettle(QStringLiteral("/desktop/forms"));
    waves().reset();
    goAndSettle(QString::fromLatin1(screen.address));
    print(screen.address);
    const ScreenCost cost = allowed().value(QString::fromLatin1(screen.address), {2, 2});
    EXPECT_LE(waves().waves(), cost.waves) << sentList();
    EXPECT_LE(waves().requests(), cost.requests) << sentList();
}

// Sign-in: the token and the profile, then home's counts, the site selector's sites and the
// home jobs' reads, each once (home built a second time when the selector mended the
// selection read everything twice). The TBM editor reads its three lists at once; the save
// writes the log, then its three lists and reads the photos at once, and the archive prints
// the rows stored, fetches the photos at once, uploads the PDF and files it; the list reads
// its rows once, when the editor closes (the entry the archive files changes no row of it).
// A delete on the archive screen still reaches the list, also one of an entry alone.
TEST_F(RoundTrips, SignInBuildsHomeOnceAndATbmLogOpensAndSavesInFewWaves)
{
    ASSERT_TRUE(signedIn);
    std::cout << "sign-in: " << signInCost.first << " requests, " << signInCost.second << " waves\n" << signInSent;
    EXPECT_LE(signInCost.second, 2) << signInSent;
    EXPECT_LE(signInCost.first, 6) << signInSent;

    goAndSettle(QStringLiteral("/desktop/tbm"));
    RaTbmTab* list = test::tbmList(router);
    ASSERT_TRUE(list);
    waves().reset();
    RaTbmWrite* editor = test::openTbmEditor(*list, seeded.tbmLogs.first());
    ASSERT_TRUE(editor);
    print("TBM editor open");
    EXPECT_EQ(waves().waves(), 1) << sentList();
    // Its three child lists and the account, read again with them for its rights.
    EXPECT_EQ(waves().requests(), 4) << sentList();

    waves().reset();
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing(); }));
    ASSERT_TRUE(test::settle());
    print("TBM save until archived");
    // The save's own requests (what the editor waits for) and the archive's, which follow it
    // in the background; the list's reloads may come between, so each chain is told apart.
    int saveWaves = 0;
    int childReads = 0;
    int listReads = 0;
    QSet<int> archiveWaves;
    int firstArchiveWave = 0;
    for (const test::WaveCountingTransport::Sent& s : waves().sent()) {
        const bool logList = s.method == "GET" && s.path.endsWith(QStringLiteral("/tbm_logs"));
        listReads += logList;
        if (s.path.endsWith(QStringLiteral("/rpc/save_document"))
            || s.path.endsWith(QStringLiteral("/rpc/replace_children"))
            || (s.method == "PATCH" && s.path.endsWith(QStringLiteral("/tbm_logs"))))
            saveWaves = std::max(saveWaves, s.wave);
        else if (s.path.startsWith(QStringLiteral("/storage/")) || s.path.endsWith(QStringLiteral("/document_archive"))
                 || s.path.endsWith(QStringLiteral("/photo_sheet_items"))) {
            archiveWaves.insert(s.wave);
            firstArchiveWave = firstArchiveWave ? std::min(firstArchiveWave, s.wave) : s.wave;
        } else if (!logList)
            ++childReads;
    }
    EXPECT_EQ(saveWaves, 1) << "the log and its three lists in one request\n" << sentList();
    // The photo rows are read when the archive runs: a caption written meanwhile is printed.
    EXPECT_EQ(archiveWaves.size(), 4) << "the photo rows, the photos at once, the PDF, its entry\n" << sentList();
    EXPECT_GT(firstArchiveWave, saveWaves) << sentList();
    EXPECT_EQ(childReads, 0) << "the archive prints the rows the save stored\n" << sentList();
    EXPECT_EQ(listReads, 1) << sentList();
    EXPECT_LE(waves().requests(), 10) << sentList();

    const auto listReadsNow = [&] {
        int reads = 0;
        for (const test::WaveCountingTransport::Sent& s : waves().sent())
            reads += s.method == "GET" && s.path.endsWith(QStringLiteral("/tbm_logs"));
        return reads;
    };
    const QJsonObject entry =
        test::rowWhere(QStringLiteral("document_archive"), QStringLiteral("source_doc_id"), seeded.tbmLogs.first().id);
    const int shown = int(list->rows().size());
    // The archive screen removes an entry whose document is gone, or the document and then
    // its entry (this log was never archived).
    struct ArchiveDelete {
        const char* what;
        bool entry;
    };
    for (const ArchiveDelete& remove : {ArchiveDelete{"an entry", true}, ArchiveDelete{"a log", false}}) {
        SCOPED_TRACE(remove.what);
        waves().reset();
        if (remove.entry)
            DocumentArchiveService::removeById(entry.value(QStringLiteral("id")).toString(), std::nullopt);
        else
            DocSourceDelete::softDelete(TbmService::docType, seeded.tbmLogs[1].id);
        ASSERT_TRUE(test::settle());
        EXPECT_EQ(listReadsNow(), 1) << sentList();
    }
    EXPECT_EQ(list->rows().size(), shown - 1) << "the log deleted on the archive screen leaves the list";
}

// An administrator's heat-index list shows no site until one is picked: the pick reads the
// site's logs with their rounds, then the month's self-check counts.
TEST_F(RoundTrips, AnAdministratorsHeatIndexListReadsAPickedSiteInTwoWaves)
{
    ASSERT_TRUE(signedIn);
    goAndSettle(QStringLiteral("/desktop/heatindex/list"));
    waves().reset();
    ASSERT_TRUE(test::pickHeatIndexSite(router, seeded.site)) << sentList();
    print("heat-index list, a site picked by the administrator");
    EXPECT_LE(waves().waves(), 2) << sentList();
    EXPECT_LE(waves().requests(), 2) << sentList();
}

// Named by the screen's class, as ctest lists them too (GetParam() is printed by PrintTo), so
// a run can pick and follow one by name.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenRoundTrips, ::testing::ValuesIn(test::roundTripScreens()),
                         [](const ::testing::TestParamInfo<test::RoutedScreen>& info) {
                             return std::string(info.param.screen);
                         });

// ---- Signing in, opening an editor, deleting from a list

std::string sentOf(test::WaveCountingTransport& counted)
{
    std::string out;
    for (const test::WaveCountingTransport::Sent& s : counted.sent())
        out += "  wave " + std::to_string(s.wave) + " " + s.method.toStdString() + " " + s.path.toStdString() + "?"
               + s.query.left(140).toStdString() + "\n";
    return out;
}

void printCost(const std::string& what, test::WaveCountingTransport& counted)
{
    std::cout << what << ": " << counted.requests() << " requests, " << counted.waves() << " waves\n"
              << sentOf(counted);
}

struct SignInCase {
    const char* name;
    const char* email;
};

void PrintTo(const SignInCase& c, std::ostream* out) { *out << c.name; }

// A site with what both homes show: last month's cost statements, a plan and a permit under
// way today, memos of today, tomorrow and earlier, and an important one. The administrator's
// home counts and lists the sites; the site manager's reads its own site's boards.
struct SignInRoundTrips : ::testing::TestWithParam<SignInCase> {
    test::EmbeddedBackend backend;
    std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>();
    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    test::SiteRef site;
    test::SiteRef other;

    SignInRoundTrips()
    {
        test::pinTickingClock(QDateTime(QDate(2025, 7, 7), QTime(9, 0)));
        TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
        SiteScope::resetForTesting();
        PreferenceStore::setInstance(prefs);
        backend.createUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        backend.signIn("admin@veltaro.test");
        other = test::saveSite(QStringLiteral("두리 신축공사"));
        site = test::saveSite(QStringLiteral("한빛 신축공사"));
        test::seedSiteManagerHome(site);
        backend.createUser("manager@veltaro.test", QStringLiteral("현장소장"), "site_manager", site.id);
        backend.signIn("manager@veltaro.test");
        test::seedSiteManagerMemos();
        AuthService::signOut();
        SiteScope::ensureLoaded();
        router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        router.view()->resize(1440, 900);
        router.view()->show();
        router.start();
        EXPECT_TRUE(test::settle());
    }
    ~SignInRoundTrips() override
    {
        router.view()->hide();
        test::settle();
        QThreadPool::globalInstance()->waitForDone(30000);
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
        TbmTts::setEngineFactory(nullptr);
        test::unpinClock();
    }
};

// From "로그인" to the home with its figures painted: the token, then the profile and
// everything the home shows at once, whatever the account's role.
TEST_P(SignInRoundTrips, SignInPaintsTheHomeInTwoWaves)
{
    backend.waves().reset();
    ASSERT_TRUE(
        test::signInThroughThePage(router, QString::fromLatin1(GetParam().email), test::EmbeddedBackend::password));
    ASSERT_TRUE(test::homePainted(router));
    ASSERT_TRUE(test::settle());
    printCost(std::string("sign-in, ") + GetParam().name, backend.waves());
    EXPECT_LE(backend.waves().waves(), 2) << sentOf(backend.waves());
    EXPECT_LE(backend.waves().requests(), 6) << sentOf(backend.waves());
}

INSTANTIATE_TEST_SUITE_P(Roles, SignInRoundTrips,
                         ::testing::Values(SignInCase{"administrator", "admin@veltaro.test"},
                                           SignInCase{"site_manager", "manager@veltaro.test"}),
                         [](const ::testing::TestParamInfo<SignInCase>& info) { return std::string(info.param.name); });

// An account that signed in here before as a site manager sends its profile with its site's
// boards and nothing of the administrator's home; promoted since, it reads its counts once
// its home is shown.
TEST_F(SignInRoundTrips, AKnownSiteManagerSendsOnlyItsProfileWithItsBoards)
{
    const QString manager = QStringLiteral("manager@veltaro.test");
    ASSERT_TRUE(test::signInThroughThePage(router, manager, test::EmbeddedBackend::password));
    router.go(QStringLiteral("/desktop"));
    AuthService::signOut();
    router.go(QStringLiteral("/login"));
    ASSERT_TRUE(test::settle());

    backend.waves().reset();
    ASSERT_TRUE(test::signInThroughThePage(router, manager, test::EmbeddedBackend::password));
    ASSERT_TRUE(test::homePainted(router));
    ASSERT_TRUE(test::settle());
    printCost("sign-in, a known site manager", backend.waves());
    EXPECT_EQ(backend.waves().requests(), 2) << sentOf(backend.waves());
    auto* home = router.view()->findChild<DesktopHomeScreen*>();
    ASSERT_TRUE(home && home->siteManagerHome());
    EXPECT_EQ(home->siteManagerHome()->data().plans.size(), 1) << "the plan under way";
    EXPECT_EQ(home->siteManagerHome()->data().memos.today.size(), 1);

    AuthService::signOut();
    router.go(QStringLiteral("/login"));
    ASSERT_TRUE(test::settle());
    backend.signIn("admin@veltaro.test");
    test::updateRows("profiles", "email", manager, {{"role", "admin"}});
    AuthService::signOut();
    backend.waves().reset();
    ASSERT_TRUE(test::signInThroughThePage(router, manager, test::EmbeddedBackend::password));
    ASSERT_TRUE(test::homePainted(router));
    ASSERT_TRUE(test::settle());
    printCost("sign-in, a site manager made administrator since", backend.waves());
    // The site list and the counts follow the profile (the embedded project answers at once,
    // so the two pages' reads count as two waves here; served, they go together).
    EXPECT_LE(backend.waves().waves(), 4) << sentOf(backend.waves());
    home = router.view()->findChild<DesktopHomeScreen*>();
    ASSERT_TRUE(home && !home->siteManagerHome());
    EXPECT_EQ(home->statCards().first()->valueLabel()->text(), QStringLiteral("2")) << "both sites counted";
}

// The administrator picks another site in the sidebar: only what depends on the site is
// read again (the home's counts and the site list do not).
TEST_F(SignInRoundTrips, ASiteSwitchOnHomeRereadsNothingThatIsTheSameForEverySite)
{
    ASSERT_TRUE(test::signInThroughThePage(router, "admin@veltaro.test", test::EmbeddedBackend::password));
    ASSERT_TRUE(test::settle());
    backend.waves().reset();
    const std::optional<QString> before = SiteScope::selected();
    SiteScope::set(before == site.id ? other.id : site.id);
    ASSERT_TRUE(test::settle());
    ASSERT_TRUE(test::homePainted(router));
    printCost("site switch on home", backend.waves());
    EXPECT_EQ(backend.waves().requests(), 0) << sentOf(backend.waves());
}

struct EditorOpenings : ::testing::TestWithParam<test::EditorCase> {
    test::EditorBench bench;

    EditorOpenings()
    {
        TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
    }
    ~EditorOpenings() override { TbmTts::setEngineFactory(nullptr); }
};

// An editor opened on a stored document reads what it shows in one wave.
TEST_P(EditorOpenings, AStoredDocumentOpensInOneWave)
{
    const test::OpenEditor open = GetParam().prepare(bench.site);
    ASSERT_TRUE(test::settle());
    bench.backend.waves().reset();
    DocEditor* editor = open(&bench.window);
    ASSERT_TRUE(editor);
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    ASSERT_TRUE(test::settle());
    printCost(std::string(GetParam().name) + " open", bench.backend.waves());
    EXPECT_FALSE(editor->hasLoadFailed());
    // A heat-index log opened by its day alone (the editor's date picker) reads its photos
    // with it; from its list it opens in one wave too (below).
    EXPECT_LE(bench.backend.waves().waves(), 1) << sentOf(bench.backend.waves());
}

// "저장" pressed on an editor as it opened: until the save ends (the editor closes), and until
// what it archives is filed.
struct PressedSave {
    int savedWaves = 0;
    int archivedWaves = 0;
    bool failed = false;
};

PressedSave pressSave(DocEditor* editor, test::WaveCountingTransport& waves)
{
    PressedSave pressed;
    waves.reset();
    // The archive a save starts waits until the save is counted: on a loaded machine its
    // first requests could otherwise go before the save's end is seen here.
    ArchiveQueue::holdForTesting(true);
    editor->saveButton()->click();
    // Some editors commit the input method's text first and start the save a moment later.
    test::waitUntil([&] { return editor->isSaving() || editor->hasLeft(); }, 2000);
    EXPECT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    pressed.savedWaves = waves.waves();
    ArchiveQueue::holdForTesting(false);
    EXPECT_TRUE(test::settle());
    QThreadPool::globalInstance()->waitForDone(30000);
    EXPECT_TRUE(test::settle());
    pressed.archivedWaves = waves.waves();
    Toast* toast = Toast::current(editor->window());
    pressed.failed = toast && toast->text().contains(QStringLiteral("실패"));
    return pressed;
}

bool archivedAs(const std::optional<QString>& id)
{
    if (!id)
        return false;
    for (const QJsonValue& row : test::tableRows(QStringLiteral("document_archive")))
        if (row.toObject().value(QStringLiteral("source_doc_id")).toString() == *id)
            return true;
    return false;
}

// Every editor's "저장": at most 3 waves until it ends, whatever it holds, and 3 more until its
// PDF is in the archive (built, uploaded and filed after the editor closed).
TEST_P(EditorOpenings, ASaveEndsInThreeWavesAndIsArchivedInThreeMore)
{
    const test::OpenEditor open = GetParam().prepare(bench.site);
    DocEditor* editor = open(&bench.window);
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    ASSERT_TRUE(test::settle());
    if (!editor->saveButton())
        GTEST_SKIP() << "no 저장 on this page";
    const std::optional<QString> id = editor->docId();
    const PressedSave pressed = pressSave(editor, bench.backend.waves());
    printCost(std::string(GetParam().name) + " save", bench.backend.waves());
    EXPECT_FALSE(pressed.failed) << Toast::current(editor->window())->text().toStdString();
    EXPECT_LE(pressed.savedWaves, 3) << sentOf(bench.backend.waves());
    EXPECT_LE(pressed.archivedWaves, pressed.savedWaves + 3) << sentOf(bench.backend.waves());
    // The attachment pages write (and archive) only a changed order.
    if (bench.backend.waves().requests() > 0)
        EXPECT_TRUE(archivedAs(id.has_value() ? id : editor->docId()));
}

// The archive cannot be reached after the save: the save stands, the window says so on a bar
// that stays, and "다시 시도" files the document once the connection is back.
TEST_P(EditorOpenings, AnArchiveLostAfterTheSaveIsToldAndFiledByTheRetry)
{
    ArchiveRetry::resetForTesting();
    auto* notice = new ArchiveNotice(&bench.window);
    const test::OpenEditor open = GetParam().prepare(bench.site);
    DocEditor* editor = open(&bench.window);
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    ASSERT_TRUE(test::settle());
    if (!editor->saveButton())
        GTEST_SKIP() << "no 저장 on this page";
    const std::optional<QString> id = editor->docId();
    bench.backend.refuseWhen(test::isStorageRequest);
    pressSave(editor, bench.backend.waves());
    bench.backend.refuseWhen({});
    if (bench.backend.waves().requests() == 0)
        GTEST_SKIP() << "저장 on an unchanged attachment page writes nothing";
    // The editor's own "저장 완료" covers the bar while it shows; closed, the bar comes back.
    Toast* bar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        bar = notice->failureBar();
        if (Toast* newer = Toast::current(&bench.window); !bar && newer)
            newer->dismiss();
        return bar != nullptr;
    }));
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("보관함 반영 실패"))) << bar->text().toStdString();
    EXPECT_TRUE(bar->text().contains(QStringLiteral("저장은 완료되었으며"))) << bar->text().toStdString();
    EXPECT_FALSE(archivedAs(id));
    auto* retry = bar->findChild<QPushButton*>(QStringLiteral("toastAction"));
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return ArchiveRetry::owedCount() == 0; }));
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(archivedAs(id.has_value() ? id : editor->docId()));
    ArchiveRetry::resetForTesting();
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorOpenings, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<test::EditorCase>& info) {
                             return std::string(info.param.name);
                         });

// A photo sheet of 20 photos 100 ms away: it opens with its photos in two waves (the list,
// then every print copy at once; no camera original), and "저장" with a caption typed and its
// field left sends the title and every caption in the sheet's one request, archived in at most
// three more waves from the copies it showed: no caption write of its own, no download, one
// archive run.
TEST(PhotoSheetRoundTrips, TwentyPhotosOpenInTwoWavesAndACaptionGoesInTheSheetsOneSave)
{
    test::EditorBench bench;
    const PhotoSheet sheet = PhotoSheetService::createSheet(
        {.siteId = bench.site.id, .siteName = bench.site.name, .title = QStringLiteral("사진 20장")});
    test::growPhotoSheet(sheet, 20);
    ASSERT_TRUE(test::settle());
    test::WaveCountingTransport& waves = bench.backend.waves();
    const auto sentWhere = [&](const std::function<bool(const test::WaveCountingTransport::Sent&)>& which) {
        int count = 0;
        for (const test::WaveCountingTransport::Sent& s : waves.sent())
            count += which(s);
        return count;
    };
    const auto photoGet = [](const test::WaveCountingTransport::Sent& s) {
        return s.method == "GET" && s.path.contains(QStringLiteral("/photo-sheets/"));
    };

    waves.reset();
    PhotoSheetWrite* editor = test::openPhotoSheet(bench.site, sheet, &bench.window);
    ASSERT_TRUE(editor);
    printCost("20-photo sheet opened, its photos shown", waves);
    EXPECT_LE(waves.waves(), 2) << sentOf(waves);
    EXPECT_EQ(sentWhere([&](const auto& s) { return photoGet(s) && s.path.endsWith(QStringLiteral(".print.jpg")); }),
              20)
        << sentOf(waves);
    EXPECT_EQ(sentWhere(photoGet), 20) << "no original\n" << sentOf(waves);

    waves.reset();
    ArchiveQueue::holdForTesting(true);
    test::typeCaptionAndLeave(*editor->panel(), 0, QStringLiteral("기초 타설"));
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    const int savedWaves = waves.waves();
    ArchiveQueue::holdForTesting(false);
    ASSERT_TRUE(test::settle());
    QThreadPool::globalInstance()->waitForDone(30000);
    ASSERT_TRUE(test::settle());
    printCost("20-photo sheet saved with a caption typed, until archived", waves);
    EXPECT_EQ(test::toastText(editor), QStringLiteral("저장 완료"));
    EXPECT_LE(savedWaves, 3) << sentOf(waves);
    EXPECT_LE(waves.waves(), savedWaves + 3) << sentOf(waves);
    EXPECT_EQ(sentWhere([](const auto& s) { return s.path.endsWith(QStringLiteral("/rpc/save_document")); }), 1);
    EXPECT_EQ(sentWhere([](const auto& s) {
                  return s.method == "PATCH" && s.path.endsWith(QStringLiteral("/photo_sheet_items"));
              }),
              0)
        << sentOf(waves);
    EXPECT_EQ(sentWhere(photoGet), 0) << "the archive prints the copies the editor showed\n" << sentOf(waves);
    EXPECT_EQ(sentWhere([](const auto& s) {
                  return s.method == "POST" && s.path.endsWith(QStringLiteral("/document_archive"));
              }),
              1)
        << "one archive run\n"
        << sentOf(waves);
    EXPECT_EQ(PhotoSheetService::list(PhotoOwnerType::independent, sheet.id).first().caption,
              QStringLiteral("|기초 타설"));
    delete editor;
}

// A heat-index log opened from its list: the sites, the day's log with its rounds, the
// self-checks and the log's photos at once.
TEST_F(RoundTrips, AHeatIndexLogOpensFromItsListInOneWave)
{
    ASSERT_TRUE(signedIn);
    goAndSettle(QStringLiteral("/desktop/heatindex/list"));
    ASSERT_TRUE(test::pickHeatIndexSite(router, seeded.site));
    auto* list = router.view()->findChild<HeatIndexListScreen*>();
    ASSERT_TRUE(list && !list->shownLogs().isEmpty());
    waves().reset();
    list->openLog(list->shownLogs().first());
    HeatIndexEditor* editor = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        editor = router.view()->findChild<HeatIndexEditor*>();
        return editor && !editor->isPreparing();
    }));
    ASSERT_TRUE(test::settle());
    print("heat-index log opened from its list");
    EXPECT_FALSE(editor->hasLoadFailed());
    EXPECT_TRUE(editor->photoPanel()) << "the stored log's photo panel";
    EXPECT_EQ(waves().waves(), 1) << sentList();
    EXPECT_LE(waves().requests(), 4) << sentList();
}

// "삭제" on a list row: the record, then its archive entry with the list read beside it, then
// the entry's PDF; the list is read once (not again for its own delete's notices).
TEST_F(RoundTrips, ADeleteFromAListTakesThreeWavesAndOneListRead)
{
    ASSERT_TRUE(signedIn);
    // Archives a list's first record, so the delete has an entry and its PDF to remove.
    const auto archiveFirst = [&](const QString& docType, const QString& id) {
        waves().recordRequests(false);
        const bool archived = DocumentArchiveService::upsert({.docType = docType,
                                                              .siteId = seeded.site.id,
                                                              .siteName = seeded.site.name,
                                                              .sourceDocId = id,
                                                              .title = QStringLiteral("보관본"),
                                                              .workDate = QDate(2025, 7, 1)},
                                                             QByteArrayLiteral("%PDF-1.4 archived"));
        waves().recordRequests(true);
        waves().reset();
        return archived;
    };
    struct ListDelete {
        const char* name;
        const char* address;
        const char* table;
        std::function<bool()> remove; // archives the list's first row and asks for its delete
    };
    const QList<ListDelete> deletes{
        {"TBM 일지 (document list)", "/desktop/tbm", "tbm_logs",
         [&] {
             auto* list = router.view()->findChild<RaTbmTab*>();
             if (!list || list->records().isEmpty() || !archiveFirst(TbmService::docType, list->records().first().id))
                 return false;
             test::answerNextDialog("actionButton");
             list->deleteRecord(list->records().first());
             return true;
         }},
        {"교육일지 (month list)", "/desktop/edu", "education_logs",
         [&] {
             auto* list = router.view()->findChild<EducationLogListScreen*>();
             if (!list || list->records().isEmpty()
                 || !archiveFirst(EducationLogService::docType, list->records().first().log.id))
                 return false;
             test::answerNextDialog("actionButton");
             list->deleteOne(list->records().first());
             return true;
         }},
    };
    for (const ListDelete& remove : deletes) {
        SCOPED_TRACE(remove.name);
        goAndSettle(QString::fromLatin1(remove.address));
        ASSERT_TRUE(remove.remove());
        ASSERT_TRUE(test::waitUntil([&] { return waves().requests() > 0; }));
        ASSERT_TRUE(test::settleScreen(router));
        print(std::string("delete from ") + remove.name);
        int listReads = 0;
        for (const test::WaveCountingTransport::Sent& s : waves().sent())
            listReads += s.method == "GET" && s.path.endsWith(QLatin1Char('/') + QLatin1String(remove.table));
        EXPECT_LE(waves().waves(), 3) << sentList();
        EXPECT_EQ(listReads, 1) << sentList();
    }
}

} // namespace
} // namespace veltaro
