/*
 * Drives the education log's write screen and photo page through the real router against the
 * embedded backend, then compares what the widgets show with the rows and files stored. The
 * attendee tests put logs and workers into the tables first, open the editor at its address, act
 * on its attendee card and wait for the card's changed signal before reading rows back. The card
 * works asynchronously, so a test waits until it is idle before acting on it. Several tests hook
 * the backend to count, hold back or refuse requests, and take the hook off again once its part is
 * done.
 */
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/edu_attendee_dialogs.h"
#include "desktop/screens/edu/education_log_photo_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/edu/education_log_photo.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/sites/worker_profile_service.h"
#include "support/archive_runs.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"

#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shell_routes.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <atomic>
#include <mutex>

namespace veltaro {
namespace {

using test::toastText;

QJsonObject storedRow(const QString& table, const QString& id) { return test::storedRow(table, id); }

// A site manager of "한빛 현장" signed in; "today" is 2025-03-14.
struct EducationAttendees : ::testing::Test {
    // Declared before site because members are built in this order: the backend inside sample has
    // to exist when addSite stores its row.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 14), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    test::ScopedFakeSystemServices system;
    test::TempDir downloads;
    DesktopRouter router{test::shellRoutesAlone(), [] { return true; }};

    // The manager's account must be stored before signIn can use it. Downloads are pointed at a
    // temporary folder, which is where the output test later looks for PDFs.
    EducationAttendees()
    {
        system->downloads = downloads.path();
        sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
        sample.backend.signIn(QStringLiteral("mgr@site.test"));
        router.view()->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        router.view()->resize(1440, 900);
        router.view()->show();
    }

    // Passing through the forms page first leaves an editor that an earlier call opened, so each
    // call arrives at its address from elsewhere. The wait tests editor for null itself, because
    // EXPECT_NE does not stop the function.
    EducationLogWriteScreen* openEditor(const QString& address)
    {
        router.go(QStringLiteral("/desktop/forms"));
        router.go(address);
        auto* editor = dynamic_cast<EducationLogWriteScreen*>(router.currentPage());
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return editor && !editor->isPreparing(); }));
        return editor;
    }
    // The card reads its candidates separately from the editor's own preparation, so tests that
    // look at attendees or their count need this second wait.
    EducationLogWriteScreen* openLoaded(const QString& address)
    {
        EducationLogWriteScreen* editor = openEditor(address);
        EXPECT_TRUE(test::waitUntil([&] { return !editor->attendeeCard()->isBusy(); }));
        return editor;
    }
    // The fixture's site replaces any site_id in the row; a test that needs a log without a site
    // inserts it directly instead.
    QString addLog(QJsonObject row)
    {
        row.insert("site_id", site.id);
        return test::insertRow(QStringLiteral("education_logs"), row);
    }
    // Without logId the column is left out and the worker is waiting; with it the worker is
    // already assigned to that log. The submit date lies four days before the fixture's today, so
    // a test can tell when a tick has rewritten it.
    QString addWorker(const QString& name, const std::optional<QString>& logId = std::nullopt)
    {
        QJsonObject row{{"site_id", site.id}, {"worker_name", name}, {"submit_date", "2025-03-10"}};
        if (logId)
            row.insert("education_log_id", *logId);
        return test::insertRow(QStringLiteral("worker_profiles"), row);
    }
    // Keeps the card's order, and gives an empty string for a worker without a name so that the
    // size still equals the number of candidates.
    QStringList candidateNames(EduAttendeeCard* card) const
    {
        QStringList names;
        for (const WorkerProfile& p : card->candidates())
            names << p.workerName.value_or(QString());
        return names;
    }
    // Runs act and waits for the card to report a change; false means that no signal came in time.
    // The connection is made before act so that a signal sent from within act is not missed, and
    // it serves one signal only.
    bool changes(EduAttendeeCard* card, const std::function<void()>& act)
    {
        bool done = false;
        QObject::connect(
            card, &EduAttendeeCard::changed, card, [&] { done = true; }, Qt::SingleShotConnection);
        act();
        return test::waitUntil([&] { return done; });
    }
};

TEST_F(EducationAttendees, TheCountKeepsAStoredValueOnlyAtTheFirstLoad)
{
    // A stored count wins over the number assigned (12 stays 12 with 10 assigned), an empty one is
    // filled from it (3), and with nobody assigned the field stays empty instead of showing 0.
    const struct {
        const char* storedCount;
        int assigned;
        const char* shown;
    } cases[] = {{"12", 10, "12"}, {"", 3, "3"}, {"", 0, ""}};
    for (const auto& c : cases) {
        const QString log =
            addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}, {"edu_count", c.storedCount}});
        for (int i = 0; i < c.assigned; ++i)
            addWorker(QStringLiteral("근로자%1").arg(i), log);
        EducationLogWriteScreen* editor = openLoaded("/desktop/edu/" + log);
        EXPECT_EQ(editor->countField()->text(), c.shown) << c.storedCount << " " << c.assigned;
    }
    // One more tick writes the assigned number.
    const QString log = addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}, {"edu_count", "12"}});
    // Ten are assigned while 12 is stored. The tick makes eleven, so the field must read 11:
    // neither the stored 12 nor 12 plus one.
    for (int i = 0; i < 10; ++i)
        addWorker(QStringLiteral("배정%1").arg(i), log);
    const QString waiting = addWorker(QStringLiteral("대기"));
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/" + log);
    EduAttendeeCard* card = editor->attendeeCard();
    ASSERT_TRUE(changes(card, [&] { card->toggle(waiting, true); }));
    EXPECT_EQ(editor->countField()->text(), "11");
    // Read without a further wait: once changed has been seen, the worker's row must already be
    // stored.
    EXPECT_EQ(storedRow("worker_profiles", waiting).value("education_log_id").toString(), log);
}

TEST_F(EducationAttendees, ATickOnANewLogFilesTheWorkerUnderTheDraftAndTheForm)
{
    // Stored before the editor opens, because the card lists as candidates what it finds when it
    // loads.
    const QString waiting = addWorker(QStringLiteral("김철수"));
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/new");
    EduAttendeeCard* card = editor->attendeeCard();
    EXPECT_EQ(candidateNames(card), QStringList({"김철수"}));
    editor->companyField()->setText(QStringLiteral("갑건설"));
    editor->chooseKind(QStringLiteral("change"));
    // Choosing another kind can start a new read of the candidates, so the tick waits until the
    // card is idle.
    ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
    ASSERT_TRUE(changes(card, [&] { card->toggle(waiting, true); }));
    // The tick writes more than the log's id: kind and company come from the form as it stands,
    // though the log has not been saved, and today's date replaces the worker's 2025-03-10.
    const QJsonObject profile = storedRow("worker_profiles", waiting);
    EXPECT_EQ(profile.value("education_log_id").toString(), *editor->docId());
    EXPECT_EQ(profile.value("edu_category").toString(), "change");
    EXPECT_EQ(profile.value("company_name").toString(), "갑건설");
    EXPECT_EQ(profile.value("submit_date").toString(), "2025-03-14");
    test::saveShot(router.view(), "edu_attendees.png");
}

// Ticks in a long list, one after another as a person clicks: each click lands where the
// box was, the list stays where it is and every tick is stored.
TEST_F(EducationAttendees, TicksInALongListKeepTheViewAndAreAllStored)
{
    const QString log = addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}});
    // Two digits with a leading zero, 근로자00 to 근로자59, make the order of the names as text the same
    // as their order by number.
    for (int i = 0; i < 60; ++i)
        addWorker(QStringLiteral("근로자%1").arg(i, 2, 10, QLatin1Char('0')));
    // Qt gives a widget keyboard focus only in the active window, and the clicks below set focus
    // first.
    router.view()->activateWindow();
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/" + log);
    EduAttendeeCard* card = editor->attendeeCard();
    ASSERT_EQ(card->candidates().size(), 60);
    // The card lies inside the page's scroll area, so the nearest one among its ancestors is the
    // view that must not move.
    QScrollArea* scroll = nullptr;
    for (QWidget* w = card->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(scroll, nullptr);
    // The checks below need boxes and candidates in the same order: box 30 + i has to belong to
    // candidate 30 + i.
    const QList<QCheckBox*> ticks = card->findChildren<QCheckBox*>(QStringLiteral("attendeeTick"));
    ASSERT_EQ(ticks.size(), 60);
    test::settle(); // the rows laid out
    QWidget* viewport = scroll->viewport();
    QScrollBar* bar = scroll->verticalScrollBar();
    // Leaves row 30 about 100 pixels below the top of the view: if the bar is at 0 and the row at
    // 1500, the bar goes to 1400 and the row to 100.
    bar->setValue(bar->value() + ticks[30]->mapTo(viewport, QPoint()).y() - 100); // row 30 near the top
    QApplication::processEvents();
    const int shownAt = bar->value();
    // At 0 a list that jumped back to its top after a tick could not be told from one that stayed
    // where it was.
    ASSERT_GT(shownAt, 0);

    // Taken once, before the first click, and never worked out again: if a tick moves the list,
    // the next spot meets another row's box or none.
    QList<QPoint> spots;
    for (int i = 30; i < 36; ++i)
        spots << ticks[i]->mapTo(viewport, ticks[i]->rect().center());
    for (int i = 0; i < spots.size(); ++i) {
        // The id is noted before the click, since the tick may change the list that the card
        // holds.
        const QString id = card->candidates().at(30 + i).id;
        // Asks for whatever lies at the spot now instead of using the remembered pointer, as a
        // mouse would; boxes rebuilt by the previous tick are therefore found too.
        auto* tick = qobject_cast<QCheckBox*>(viewport->childAt(spots[i]));
        ASSERT_NE(tick, nullptr) << "click " << i << " found no box where row " << 30 + i << " was";
        ASSERT_TRUE(changes(card, [&] {
            tick->setFocus(Qt::MouseFocusReason); // as a click gives it
            test::click(tick, QRectF(tick->rect()).center());
        }));
        EXPECT_EQ(storedRow("worker_profiles", id).value("education_log_id").toString(), log) << "row " << 30 + i;
        EXPECT_EQ(bar->value(), shownAt) << "after tick " << i;
    }
    // Six spots were clicked, rows 30 to 35. The log had no stored count, so the field shows just
    // these.
    EXPECT_EQ(card->assignedIds().size(), 6);
    EXPECT_EQ(editor->countField()->text(), "6");
}

TEST_F(EducationAttendees, OnlyASetKeyChangeReadsTheCandidatesAgain)
{
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/new");
    // Atomic because the hook can run on another thread than the test. The hook is set after the
    // editor has loaded, so the first read of the candidates is not counted.
    std::atomic<int> reads{0};
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isTableRequest(r, QStringLiteral("worker_profiles"), "GET"))
            ++reads;
        // An empty optional answers nothing, and the request goes on to the backend as usual.
        return std::nullopt;
    });
    editor->instructorField()->setText(QStringLiteral("이강사"));
    editor->placeField()->setText(QStringLiteral("2층 회의실"));
    // setText does not send editingFinished; it is sent by hand to stand for a person leaving the
    // field.
    emit editor->placeField()->editingFinished();
    test::settle();
    EXPECT_EQ(reads.load(), 0) << "instructor and place are no part of the set key";
    editor->companyField()->setText(QStringLiteral("을건설"));
    emit editor->companyField()->editingFinished();
    ASSERT_TRUE(test::waitUntil([&] { return reads.load() == 1 && !editor->attendeeCard()->isBusy(); }));
    // The hook refers to the local counter, so it is taken off before the counter goes out of
    // scope.
    sample.backend.intercept({});
}

// Of two reads under way, the older one answering last is dropped.
TEST_F(EducationAttendees, AnOlderReadAnsweringLastIsDropped)
{
    const QString log = addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}});
    addWorker(QStringLiteral("김철수"));
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/" + log);
    EduAttendeeCard* card = editor->attendeeCard();
    // Locked before the first read starts. The hook then blocks on it in a thread of its own while
    // the test carries on, and unlocking decides when the older answer arrives.
    std::mutex gate;
    gate.lock();
    std::atomic<bool> held{false};
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // The exchange runs only for a worker read and gives false just once, so the first such
        // read is held and the second passes to the backend.
        if (test::isTableRequest(r, QStringLiteral("worker_profiles"), "GET") && !held.exchange(true)) {
            std::lock_guard wait(gate); // the first read waits for the test, then answers no one
            return HttpResponse{200, {{"Content-Type", "application/json"}}, "[]"};
        }
        return std::nullopt;
    });
    card->load(true);
    // The older read must have reached the gate before the second starts, or the second could be
    // the one held.
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));
    // Added between the two reads to tell their answers apart: the newer one holds two workers,
    // the older one none.
    addWorker(QStringLiteral("이영희"));
    card->load(true);
    ASSERT_TRUE(test::waitUntil([&] { return candidateNames(card).size() == 2; }));
    // Only now, with the newer answer shown, may the older one come in; settling gives it time to
    // do its harm if it were not dropped.
    gate.unlock();
    test::settle();
    sample.backend.intercept({});
    EXPECT_EQ(candidateNames(card).size(), 2) << "the older, empty answer is not shown";
    // A dropped answer must not leave the card waiting for it either.
    EXPECT_FALSE(card->isBusy());
}

TEST_F(EducationAttendees, MoveImportAndTheCommitAtSave)
{
    // The only other log, so it is the one entry in the move dialog, and its worker is the one to
    // import.
    const QString older = addLog({{"log_date", "2025-03-01"}, {"edu_category", "hire"}, {"company_name", "갑건설"}});
    const QString other = addWorker(QStringLiteral("다른일지"), older);
    const QString log = addLog({{"log_date", "2025-03-07"}, {"edu_category", "change"}});
    const QString mover = addWorker(QStringLiteral("이동자"), log);
    const QString cleared = addWorker(QStringLiteral("해제자"), log);
    EducationLogWriteScreen* editor = openLoaded("/desktop/edu/" + log);
    EduAttendeeCard* card = editor->attendeeCard();
    EXPECT_EQ(candidateNames(card).size(), 2) << "another log's worker is no candidate";

    // Move: the other log is offered; the worker then leaves this log's candidates.
    test::onNextDialog<MoveToLogDialog>([](MoveToLogDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "이동자 — 이동할 교육일지 선택");
        EXPECT_EQ(dialog->list()->count(), 1);
        dialog->choose(0);
    });
    const auto mp = std::find_if(card->candidates().cbegin(), card->candidates().cend(),
                                 [&](const WorkerProfile& p) { return p.id == mover; });
    ASSERT_TRUE(changes(card, [&] { card->moveToOtherLog(*mp); }));
    // The toast is waited for on its own, as changed does not promise that it is already shown.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor) == "다른 교육일지로 이동했습니다."; }));
    EXPECT_EQ(candidateNames(card), QStringList({"해제자"}));
    EXPECT_EQ(storedRow("worker_profiles", mover).value("education_log_id").toString(), older);

    // Import: a copy of another log's worker, the source left where it was.
    test::onNextDialog<ImportWorkersDialog>([&](ImportWorkersDialog* dialog) {
        dialog->searchField()->setText(QStringLiteral("다른"));
        ASSERT_EQ(dialog->shown().size(), 1);
        dialog->setTicked(other, true);
        dialog->searchField()->setText(QString());
        EXPECT_EQ(dialog->ticked().size(), 1) << "ticks survive a search";
        dialog->importButton()->click();
    });
    ASSERT_TRUE(changes(card, [&] { card->importExisting(); }));
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor) == "1명을 불러와 이 일지에 배정했습니다."; }));
    // The two are 해제자 and the new copy of 다른일지; the source row keeps its older log.
    EXPECT_EQ(candidateNames(card).size(), 2);
    EXPECT_EQ(storedRow("worker_profiles", other).value("education_log_id").toString(), older);

    // Cleared and not ticked again: it stays waiting through the save, while the imported
    // copy is filed under the saved set key.
    ASSERT_TRUE(changes(card, [&] { card->toggle(cleared, false); }));
    EXPECT_TRUE(storedRow("worker_profiles", cleared).value("education_log_id").isNull()) << "written at once";
    // No editingFinished follows, so the save itself has to take the company from the field and
    // pass it on to the attendees.
    editor->companyField()->setText(QStringLiteral("병건설"));
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/edu"; }));
    EXPECT_TRUE(storedRow("worker_profiles", cleared).value("education_log_id").isNull());
    // Of the three workers this log has had, one moved away and one was cleared, which leaves the
    // imported copy.
    const QList<WorkerProfile> attendees = WorkerProfileService::attendeesForLog(log);
    ASSERT_EQ(attendees.size(), 1);
    EXPECT_EQ(attendees.first().workerName, QStringLiteral("다른일지"));
    EXPECT_EQ(attendees.first().companyName, QStringLiteral("병건설"));
}

TEST_F(EducationAttendees, AFailedDraftShowsTheIdTextAndNeverReads)
{
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "education_logs", "POST"); });
    // openEditor and not openLoaded, which would itself wait for the card to be idle; here that is
    // for the last check to prove. The refusal matters only while the draft is being stored.
    EducationLogWriteScreen* editor = openEditor("/desktop/edu/new");
    sample.backend.refuseWhen({});
    EXPECT_FALSE(editor->docId().has_value());
    EXPECT_EQ(editor->attendeeCard()->bodyText(), EduAttendeeCard::noIdText);
    EXPECT_FALSE(editor->attendeeCard()->isBusy());
}

// ---- the photo page ----

TEST_F(EducationAttendees, ThePhotoPageAddsRefusesAndPublishes)
{
    sample.signInAdmin();
    // Inserted directly because addLog would give it the fixture's site, while the nosite folder
    // and the empty archive below depend on there being none.
    const QString log =
        test::insertRow(QStringLiteral("education_logs"), {{"log_date", "2025-03-07"}, {"edu_category", "hire"}});
    router.go("/desktop/edu/" + log + "/photos");
    auto* page = dynamic_cast<EducationLogPhotoScreen*>(router.currentPage());
    ASSERT_NE(page, nullptr);
    PhotoSheetPanel* panel = page->panel();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading(); }));
    // A sheet without photos still counts one page; the three photos added below reach a second.
    EXPECT_EQ(panel->pageText(), "1 / 1");

    // The name says picture and the bytes do not, so the extension alone cannot decide what is
    // taken.
    QFile text(downloads.path() + "/notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text to the disk before the panel reads the file.
    text.close();
    const QString picture = test::writeImageFile(downloads.path(), "site.jpg", Qt::green, "JPG");
    // Four files go in and three items come out: the text is refused without stopping the others,
    // and the same picture dropped three times counts three times.
    test::dropFiles(panel, {text.fileName(), picture, picture, picture});
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isBusy() && panel->items().size() == 3; }));
    EXPECT_EQ(EducationLogPhotoService::list(log).size(), 3) << "the text file is not uploaded";
    EXPECT_EQ(panel->pageText(), "1 / 2");
    panel->tile(2)->captionField->setText(QStringLiteral("굴착기 | 특별교육"));
    emit panel->tile(2)->captionField->editingFinished();
    test::saveShot(router.view(), "edu_photos.png");

    page->save();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/edu"; }));
    // The stored caption starts with a bar that was not typed, with nothing before it; the bar
    // typed inside the text is kept as it is.
    EXPECT_EQ(EducationLogPhotoService::list(log).last().caption, QStringLiteral("|굴착기 | 특별교육"));
    const QStringList pdfs = sample.backend.objectKeys(EducationLogService::pdfBucket);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs.first().startsWith("education/nosite/" + log + "_")) << pdfs.first().toStdString();
    // Archiving has to finish before the check, or finding no row could simply mean that it was
    // too early.
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(test::rowsWhere("document_archive", "source_doc_id", log).isEmpty())
        << "a log without a site archives nothing";
}

// "출력" stores the captions first: a caption it could not store is said, never "저장 완료",
// and no PDF is made of what was not stored.
TEST_F(EducationAttendees, OutputSaysACaptionItCouldNotStore)
{
    sample.signInAdmin();
    const QString log =
        test::insertRow(QStringLiteral("education_logs"), {{"log_date", "2025-03-07"}, {"edu_category", "hire"}});
    // A row alone is enough for the panel to list one photo. Its caption, a lone bar, has nothing
    // on either side.
    test::insertRow(
        EducationLogPhoto::table,
        {{"log_id", log}, {"file_name", "a.jpg"}, {"file_url", "x"}, {"storage_path", "edu/a.jpg"}, {"caption", "|"}});
    router.go("/desktop/edu/" + log + "/photos");
    auto* page = dynamic_cast<EducationLogPhotoScreen*>(router.currentPage());
    ASSERT_NE(page, nullptr);
    PhotoSheetPanel* panel = page->panel();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading() && panel->items().size() == 1; }));
    // Set without editingFinished, so storing the caption is left to the output.
    panel->tile(0)->captionField->setText(QStringLiteral("안전모 착용"));
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, EducationLogPhoto::table, "PATCH"); });
    // Connected before the button is clicked; the signal has to come after a failure too, or the
    // wait below would run out.
    bool finished = false;
    QObject::connect(page, &EducationLogPhotoScreen::outputFinished, [&] { finished = true; });
    test::onNextDialog<OutputSectionDialog>([](OutputSectionDialog* dialog) { dialog->saveButton()->click(); });
    page->outputButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_TRUE(toastText(page).startsWith(QStringLiteral("사진대지 저장 실패: "))) << toastText(page).toStdString();
    // The fixture's downloads folder, where a finished PDF would have been written.
    EXPECT_TRUE(QDir(downloads.path()).entryList({"*.pdf"}).isEmpty());
    // The typed caption stays in its field after the refusal, so it need not be typed again.
    EXPECT_EQ(panel->tile(0)->captionField->text(), QStringLiteral("안전모 착용"));
}

} // namespace
} // namespace veltaro
