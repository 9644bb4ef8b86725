/*
 * Tests the editor for a TBM log together with the dialogs that fill it. A new editor makes a
 * draft row while it prepares; saving or saving temporarily then writes the log and its three
 * child lists of pairs, potentials and attendees, and a full save also files a PDF in the archive.
 * The tests type into the fields, save, and compare the stored rows, often with some requests
 * refused, held back or answered by a fake network. They wait for the toast, for the close
 * callback or for the rows themselves, since writing goes on in the background and may outlast the
 * editor.
 */
#include "desktop/screens/tbm/ra_tbm_write.h"

#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/tbm_editor_dialogs.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/risk/susi_pick_dialog.h"
#include "models/archive/document_archive_row.h"
#include "models/risk/risk_assessment.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/speech/tbm_tts.h"
#include "services/archive/document_archive_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/tbm_service.h"
#include "support/embedded_backend.h"
#include "support/fake_http_transport.h"
#include "support/fake_print_service.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QToolButton>

#include <memory>

namespace veltaro {
namespace {

using test::waitUntil;

// Accepts every setting and speaks nothing, so the editor gets a working speech engine without
// sound or a platform voice.
struct SilentSpeech final : SpeechEngine {
    bool setLocale(const QLocale&) override { return true; }
    bool setRate(double) override { return true; }
    bool setPitch(double) override { return true; }
    void stop() override {}
    void say(const QString&) override {}
};

// Holds one window in which a test may open several editors, and counts in closed how often an
// editor asked to be closed. The callback does no more than count, so an editor that closed still
// belongs to the window.
struct RaTbmWriteTest : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakePrintService printer;
    test::SiteRef site;
    QWidget window;
    int closed = 0;

    RaTbmWriteTest()
    {
        // The pinned day decides the date of new drafts and the day the copy dialog opens on. Logs
        // from storedLog are dated two days earlier.
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
        // Set before an editor exists, so that no real engine is created.
        TbmTts::setEngineFactory([] { return std::make_unique<SilentSpeech>(); });
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
        window.resize(1440, 900);
    }
    ~RaTbmWriteTest() override
    {
        // Background archives of this test's saves end against this test's project.
        QThreadPool::globalInstance()->waitForDone(30000);
        // The engine factory, the network transport and the clock are shared by the process, so
        // they are put back for the next test. This comes after the wait for the pool, because the
        // background work may still use them. The members, the backend among them, are destroyed
        // only after this body ends.
        TbmTts::setEngineFactory(nullptr);
        HttpClient::setNetworkTransport(nullptr);
        test::unpinClock();
    }

    // Opens an editor for a new log when none is passed, and for the given one otherwise. The
    // window has no layout, so the editor is sized by hand. On return it has finished preparing,
    // which includes the attempt to make the draft or to read the stored child lists, whether or
    // not that attempt succeeded.
    RaTbmWrite* open(const std::optional<TbmLog>& log = std::nullopt)
    {
        auto* editor = new RaTbmWrite(
            site, log, [this] { ++closed; }, &window);
        editor->resize(window.size());
        window.show();
        EXPECT_TRUE(waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // Reads a table in sort_order, limited to rows where one column equals a value; an empty key
    // reads the whole table.
    static QList<QJsonObject> rows(const QString& table, const QString& key = {}, const QString& value = {})
    {
        QList<QJsonObject> out;
        const QJsonObject equal = key.isEmpty() ? QJsonObject() : QJsonObject{{key, value}};
        for (const QJsonValue& v : test::orderedRows(table, {"sort_order"}, equal))
            out << v.toObject();
        return out;
    }
    static QList<QJsonObject> logs()
    {
        QList<QJsonObject> out;
        for (const QJsonValue& v : test::tableRows(TbmLog::table))
            out << v.toObject();
        return out;
    }
    // Shows a null as <null>, so that a comparison can tell a missing value from an empty string.
    static QStringList column(const QList<QJsonObject>& list, const QString& name)
    {
        QStringList out;
        for (const QJsonObject& row : list)
            out << (row.value(name).isNull() ? QStringLiteral("<null>") : row.value(name).toString());
        return out;
    }
    // Toast::current takes a plain QWidget pointer and this method is const, hence the cast; the
    // window itself is not changed. No toast gives an empty string.
    QString toastText() const
    {
        Toast* toast = Toast::current(const_cast<QWidget*>(&window));
        return toast ? toast->text() : QString();
    }
    TbmLog storedLog(const QString& name = QStringLiteral("거푸집 설치"))
    {
        return TbmService::createLog(
            {.siteId = site.id, .siteName = site.name, .tbmDate = QDate(2025, 3, 5), .workName = name});
    }
};

// Follows one log from the draft to the save, into the archive and back to a draft.
TEST_F(RaTbmWriteTest, ANewLogIsADraftUntilSavedAndSavingArchivesIt)
{
    RaTbmWrite* editor = open();
    ASSERT_TRUE(editor->docId());
    const QString id = *editor->docId();
    ASSERT_EQ(logs().size(), 1);
    const QJsonObject draft = logs().first();
    EXPECT_TRUE(draft.value("is_draft").toBool());
    EXPECT_EQ(draft.value("tbm_date").toString(), QStringLiteral("2025-03-07"));
    // Untouched texts of a draft are stored as empty strings, while the leader's signature is
    // null. The two differ in JSON, so the values are compared and not their text.
    for (const char* key : {"work_company", "work_name", "location", "exec_time", "focus_hazard", "notice",
                            "leader_name", "worker_rep_name"})
        EXPECT_EQ(draft.value(key), QJsonValue(QString())) << key;
    EXPECT_TRUE(draft.value("leader_sign").isNull());
    EXPECT_EQ(editor->attendees()->count(), 7);

    editor->field("work_name")->setText(QStringLiteral("  거푸집 설치 "));
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(toastText(), QStringLiteral("저장 완료"));
    EXPECT_FALSE(logs().first().value("is_draft").toBool());
    // The archive is filed in the background after the editor has closed, so it needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return DocumentArchiveService::listBySite(site.id).size() == 1; }));
    const DocumentArchiveRow archived = DocumentArchiveService::listBySite(site.id).first();
    EXPECT_EQ(archived.docType, QStringLiteral("TBM 일지"));
    // The title comes from the work name without the blanks typed around it.
    EXPECT_EQ(archived.title, QStringLiteral("거푸집 설치"));
    EXPECT_EQ(archived.pdfPath, site.id + "/3/" + id + ".pdf");

    // "임시저장" on a log saved before makes it a draft again and keeps the editor open.
    TbmLog saved = TbmLog::fromMap(logs().first());
    RaTbmWrite* again = open(saved);
    again->tempSaveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("임시저장되었습니다"); }));
    EXPECT_TRUE(logs().first().value("is_draft").toBool());
    EXPECT_EQ(logs().size(), 1);
    // The 1 dates from the first editor: saving temporarily did not ask to close.
    EXPECT_EQ(closed, 1);
}

// Refuses the insert of the new attendees. The old row must then still be stored, which means that
// a save may not give up the old rows before the new ones are in.
TEST_F(RaTbmWriteTest, AFailedAttendeeInsertKeepsTheStoredRowsAndARetryStoresTheNewOnes)
{
    const TbmLog log = storedLog();
    TbmService::replaceAttendees(log.id, {{.name = QStringLiteral("갑")}});
    RaTbmWrite* editor = open(log);
    ASSERT_EQ(editor->attendees()->nameField(0)->text(), QStringLiteral("갑"));
    editor->attendees()->nameField(0)->setText(QStringLiteral("을"));
    editor->attendees()->nameField(1)->setText(QStringLiteral("병"));

    // Refuses just the insert into the attendee table; the log and the other lists are written as
    // usual.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmAttendee::table, "POST"); });
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("저장 실패: ")); }));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(column(rows(TbmAttendee::table, "tbm_log_id", log.id), "name"), QStringList{"갑"});
    EXPECT_EQ(editor->attendees()->nameField(1)->text(), QStringLiteral("병")) << "the form keeps what was typed";

    // An empty function lifts the refusal.
    backend.refuseWhen({});
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(column(rows(TbmAttendee::table, "tbm_log_id", log.id), "name"), (QStringList{"을", "병"}));
}

// Holds a save halfway, leaves the editor, then lets the save go on. The child lists have to be
// stored although the user is already back at the list.
TEST_F(RaTbmWriteTest, LeavingDuringASaveStillStoresEveryChildList)
{
    const TbmLog log = storedLog();
    RaTbmWrite* editor = open(log);
    // The semaphore starts at 0, so the first acquire blocks until the test releases it. It is
    // shared with the handler, which stays installed after this test's locals are gone.
    auto gate = std::make_shared<QSemaphore>(0);
    backend.intercept([gate](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isTableRequest(r, TbmPair::table, "POST"))
            gate->acquire(); // held between the log's update and its children
        return std::nullopt;
    });
    editor->causeField(0)->setText(QStringLiteral("추락"));
    editor->attendees()->nameField(0)->setText(QStringLiteral("갑"));
    // The click returns while the insert of the pairs is held on another thread, so the back
    // button can be pressed in the middle of the save.
    editor->saveButton()->click();
    editor->backButton()->click();
    EXPECT_EQ(closed, 1);
    // One release is enough, since the pairs go out in a single request.
    gate->release();
    // The three lists are written at once: the attendees may be stored before the pairs.
    ASSERT_TRUE(waitUntil([&] {
        return rows(TbmAttendee::table, "tbm_log_id", log.id).size() == 1
               && rows(TbmPair::table, "tbm_log_id", log.id).size() == 1;
    }));
    EXPECT_EQ(column(rows(TbmPair::table, "tbm_log_id", log.id), "cause"), QStringList{"추락"});
}

// The stored lists are longer than the form, and a save has to carry the surplus along. In the
// second part one list cannot be read, and the editor must refuse to save, as it no longer knows
// what it would replace.
TEST_F(RaTbmWriteTest, RowsBeyondTheFormAreKeptAndAFailedReadRefusesSaving)
{
    const TbmLog log = storedLog();
    QList<TbmPair> nine;
    for (int i = 1; i <= 9; ++i)
        nine.append({.cause = QStringLiteral("위험%1").arg(i), .measure = QStringLiteral("대책%1").arg(i)});
    TbmService::replacePairs(log.id, nine);
    QList<TbmPotential> four;
    for (int i = 1; i <= 4; ++i)
        four.append({.content = QStringLiteral("잠재%1").arg(i)});
    TbmService::replacePotentials(log.id, four);

    RaTbmWrite* editor = open(log);
    EXPECT_EQ(editor->causeField(5)->text(), QStringLiteral("위험6"));
    // Both halves of the second pair are cleared, because a pair with either half filled is still
    // stored. Pair 2 then drops out and the others move up, including 7 to 9, which come from
    // beyond the form.
    editor->causeField(1)->setText(QString());
    editor->measureField(1)->setText(QString());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(column(rows(TbmPair::table, "tbm_log_id", log.id), "cause"),
              (QStringList{"위험1", "위험3", "위험4", "위험5", "위험6", "위험7", "위험8", "위험9"}));
    EXPECT_EQ(column(rows(TbmPotential::table, "tbm_log_id", log.id), "content"),
              (QStringList{"잠재1", "잠재2", "잠재3", "잠재4"}));

    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmPotential::table, "GET"); });
    RaTbmWrite* failed = open(log);
    EXPECT_TRUE(failed->hasLoadFailed());
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("불러오기 실패: ")));
    backend.refuseWhen({});
    // Saving and saving temporarily are both tried after this count. An unchanged count shows that
    // the refusal comes before any request is sent.
    const int sent = int(backend.requests().size());
    failed->saveButton()->click();
    failed->tempSave();
    EXPECT_EQ(toastText(), DocEditor::refusedAfterFailedLoad);
    EXPECT_EQ(int(backend.requests().size()), sent) << "nothing is written";
    EXPECT_EQ(closed, 1);
}

// Tests which rows count as empty. One filled part is enough to keep a row, a row of blanks is
// dropped, and the rows that remain are numbered without a gap.
TEST_F(RaTbmWriteTest, BlankRowsCloseUpAndPartialRowsAreStored)
{
    RaTbmWrite* editor = open();
    const QString id = *editor->docId();
    editor->causeField(0)->setText(QStringLiteral("  추락 "));
    editor->measureField(2)->setText(QStringLiteral("안전대 착용")); // row ② blank in between
    editor->potentialField(2)->setText(QStringLiteral("낙하물"));
    // Three attendees: one with just a signature, one of blanks and one with just a work type. The
    // middle one is dropped, so two are stored.
    editor->attendees()->setEntries(
        {{"", "", QStringLiteral("aVZCT1I=")}, {" ", " ", std::nullopt}, {"형틀", "", std::nullopt}});
    editor->tempSave();
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("임시저장되었습니다"); }));
    const QList<QJsonObject> pairs = rows(TbmPair::table, "tbm_log_id", id);
    EXPECT_EQ(column(pairs, "cause"), (QStringList{"추락", "<null>"}));
    EXPECT_EQ(column(pairs, "measure"), (QStringList{"<null>", "안전대 착용"}));
    EXPECT_EQ(column(pairs, "sort_order").size(), 2);
    // The pair typed in the third row gets sort_order 1, as the blank row before it does not take
    // a number.
    EXPECT_EQ(pairs[1].value("sort_order").toInt(), 1);
    EXPECT_EQ(column(rows(TbmPotential::table, "tbm_log_id", id), "content"), QStringList{"낙하물"});
    const QList<QJsonObject> attendees = rows(TbmAttendee::table, "tbm_log_id", id);
    ASSERT_EQ(attendees.size(), 2);
    EXPECT_TRUE(attendees[0].value("name").isNull());
    EXPECT_EQ(attendees[0].value("signature").toString(), QStringLiteral("aVZCT1I="));
    EXPECT_EQ(attendees[1].value("work_type").toString(), QStringLiteral("형틀"));
}

// Goes through three ways of filling the form from existing data: picking lines from a risk
// assessment, deriving the potentials from the causes, and choosing an earlier log to copy.
TEST_F(RaTbmWriteTest, PicksAndFillsAndCopies)
{
    RaSusi susi;
    susi.siteId = site.id;
    susi.siteName = site.name;
    susi.assessedAt = QDate(2025, 3, 1);
    const QString susiId = test::insertRow(RiskAssessmentService::susiTable, susi.toInsert());
    QJsonArray lines;
    // Nine lines are more than the dialog lets a user pick. Line i sits at pool index i - 1, so
    // index 1 is 위험2 and index 8 is 위험9.
    for (int i = 1; i <= 9; ++i) {
        RaSusiItem line;
        line.susiId = susiId;
        line.repWork = QStringLiteral("Work");
        line.subWork = QStringLiteral("sub%1").arg(i);
        line.hazard = QStringLiteral("위험%1").arg(i);
        line.measure = QStringLiteral("대책%1").arg(i);
        line.sortOrder = i;
        lines.append(line.toInsert());
    }
    test::insertRows(RiskAssessmentService::susiItemsTable, lines);
    const QList<RaSusiItem> pool = TbmService::getSusiPool(site.id);
    ASSERT_EQ(pool.size(), 9);

    // The second argument is the largest number of picks, shown after the slash in the count.
    SusiPickDialog dialog(pool, 6);
    dialog.setPicked(8, true);
    dialog.setPicked(1, true);
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2/6"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("차출 (2)"));
    EXPECT_EQ(dialog.chosen().first().hazard, QStringLiteral("위험2")) << "pool order, not tick order";
    dialog.show();
    test::saveShot(&dialog, "tbm_pick_dialog.png");
    // With 1 and 8 these four make six. The attempt on index 6 is then the seventh pick and is
    // ignored.
    for (int i : {2, 3, 4, 5})
        dialog.setPicked(i, true);
    dialog.setPicked(6, true);
    EXPECT_FALSE(dialog.isPicked(6));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("6/6"));
    dialog.setSearch(QStringLiteral("sub9"));
    EXPECT_EQ(dialog.shownIndexes(), QList<int>{8});
    dialog.setSearch(QStringLiteral("SUB9"));
    EXPECT_TRUE(dialog.shownIndexes().isEmpty()) << "letter case matters";
    dialog.setSearch(QStringLiteral(" work "));
    EXPECT_TRUE(dialog.shownIndexes().isEmpty());

    RaTbmWrite* editor = open();
    editor->causeField(4)->setText(QStringLiteral("그대로"));
    // Four picks fill rows 0 to 3 and remember which assessment line each came from. Row 4, typed
    // by hand, lies beyond them and stays.
    editor->applyPicks(pool.mid(0, 4));
    EXPECT_EQ(editor->causeField(3)->text(), QStringLiteral("위험4"));
    EXPECT_EQ(editor->pairSusiId(0), pool[0].id);
    EXPECT_EQ(editor->causeField(4)->text(), QStringLiteral("그대로"));

    // Leaves causes in rows 1 and 4 alone. fillPotentials takes the filled causes in order and
    // closes the gaps, so the first two potentials get them and the third stays empty.
    editor->causeField(0)->setText(QString());
    editor->causeField(2)->setText(QString());
    editor->causeField(3)->setText(QString());
    editor->fillPotentials();
    EXPECT_EQ(editor->potentialField(0)->text(), QStringLiteral("위험2"));
    EXPECT_EQ(editor->potentialField(1)->text(), QStringLiteral("그대로"));
    EXPECT_EQ(editor->potentialField(2)->text(), QString());

    // The copy dialog lists today's logs, this editor's own draft too.
    TbmCopyDialog copy(site.id);
    ASSERT_TRUE(waitUntil([&] { return !copy.isLoading(); }));
    EXPECT_EQ(copy.dayLabel()->text(), QStringLiteral("2025-03-07 (금)"));
    ASSERT_EQ(copy.dayLogs().size(), 1);
    copy.select(copy.dayLogs().first().id, true);
    EXPECT_TRUE(copy.copyButton()->isEnabled());
    copy.show();
    test::saveShot(&copy, "tbm_copy_dialog.png");
    // The day before has no logs. Moving there also has to drop the selection, or the button could
    // copy a log that is no longer listed.
    copy.moveDay(-1);
    EXPECT_FALSE(copy.chosen());
    EXPECT_EQ(copy.bodyText(), QStringLiteral("이 날짜에 작성된 TBM 일지가 없습니다."));
    EXPECT_FALSE(copy.copyButton()->isEnabled());
    test::saveShot(&copy, "tbm_copy_dialog_empty.png");
}

// Prints and saves the PDF that the log's URL points to, and checks that an answer other than 200
// is reported with its status and reaches neither the printer nor a file.
TEST_F(RaTbmWriteTest, TheTabletsPdfIsFetchedOnlyWhenAnsweredWith200)
{
    // Month and day are padded to two digits, so 7 May gives 05월 07일.
    EXPECT_EQ(RaTbmPdf::fileName(QDate(2025, 5, 7)), QStringLiteral("05월 07일 TBM일지.pdf"));
    EXPECT_EQ(RaTbmPdf::fileName(QDate(2025, 11, 12)), QStringLiteral("11월 12일 TBM일지.pdf"));
    // Stands in for the network: one path answers with a PDF, and the rest with 404 and an empty
    // body.
    auto network = std::make_shared<test::FakeHttpTransport>();
    network->onRequest([](const HttpRequest& r) {
        return r.url.path() == "/ok.pdf" ? HttpResponse{200, {}, "%PDF-1.4 tablet"} : HttpResponse{404, {}, {}};
    });
    HttpClient::setNetworkTransport(network);

    TbmLog log = storedLog();
    // The URL is set on the object passed to the editor and not in the stored row; the editor
    // works from the object it is given.
    log.pdfUrl = QStringLiteral("https://cdn.example/missing.pdf");
    RaTbmWrite* editor = open(log);
    editor->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("인쇄 실패: HTTP 404"); }));
    editor->downloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("PDF 저장 실패: HTTP 404"); }));
    EXPECT_TRUE(printer->jobs.isEmpty());

    log.pdfUrl = QStringLiteral("https://cdn.example/ok.pdf");
    RaTbmWrite* good = open(log);
    good->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs.first().pdf, QByteArray("%PDF-1.4 tablet"));

    // A URL that is not a web address must fail before the transport is asked, which the unchanged
    // request count shows.
    log.pdfUrl = QStringLiteral("file:///etc/passwd");
    RaTbmWrite* local = open(log);
    const int asked = int(network->requests().size());
    local->printButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("인쇄 실패: ")); }));
    EXPECT_EQ(int(network->requests().size()), asked);

    // A new log has no PDF URL yet, so the message points to the tablet, where that PDF would come
    // from.
    RaTbmWrite* fresh = open();
    fresh->printButton()->click();
    EXPECT_TRUE(toastText().contains(QStringLiteral("태블릿")));
}

// Checks both forms of the header: separate buttons in a wide window, and one menu with the same
// actions in a narrow one.
TEST_F(RaTbmWriteTest, TheHeaderFoldsItsActionsIntoMoreBelow950)
{
    RaTbmWrite* editor = open();
    ASSERT_TRUE(waitUntil([&] { return editor->printButton()->isVisible(); }));
    EXPECT_FALSE(editor->moreButton()->isVisible());
    EXPECT_TRUE(editor->copyButton()->isVisible());
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        EXPECT_NE(b->text(), QStringLiteral("PDF 공유하기")) << "no share sheet on this desktop";
    test::saveShot(&window, "tbm_editor_1440.png");

    // 949 pixels of header: the page's side margins are 16 each.
    window.resize(949 + 32, 900);
    // The editor is not in a layout, so it does not follow the window and is resized along with
    // it.
    editor->resize(window.size());
    ASSERT_TRUE(waitUntil([&] { return editor->moreButton()->isVisible(); }));
    EXPECT_FALSE(editor->printButton()->isVisible());
    QStringList entries;
    for (QAction* action : editor->moreMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"복사", "PDF 다운로드", "인쇄", "임시저장"}));
    test::saveShot(&window, "tbm_editor_949.png");

    // The toast names the removed attendee, so the row needs a name first.
    editor->attendees()->nameField(2)->setText(QStringLiteral("홍길동"));
    editor->attendees()->removeAt(2);
    test::saveShot(&window, "tbm_editor_undo_bar.png");
    EXPECT_EQ(toastText(), QStringLiteral("홍길동 삭제됨"));

    TbmLog stored = storedLog();
    RaTbmWrite* opened = open(stored);
    EXPECT_EQ(opened->copyButton(), nullptr) << "copying is offered to new logs only";
}

// Compares rendered pixels of the attendee cells with those of the leader's name field, which
// serves as the pattern for the grid.
TEST_F(RaTbmWriteTest, AttendeeInputsAreSquareBorderedCellsLikeTheRestOfTheGrid)
{
    RaTbmWrite* editor = open();
    QLineEdit* leader = editor->field(QStringLiteral("leader_name"));
    const QImage grid = leader->grab().toImage();
    for (QLineEdit* cell : {editor->attendees()->workTypeField(0), editor->attendees()->nameField(0)}) {
        const QImage shown = cell->grab().toImage();
        // The three points are the top left corner, where a rounded border would differ, the left
        // border at half height, and the fill 3 pixels in. Half height is worked out for each
        // image, as the two fields may differ in height.
        for (const QPoint at : {QPoint(0, 0), QPoint(0, shown.height() / 2), QPoint(3, shown.height() / 2)})
            EXPECT_EQ(shown.pixelColor(at), grid.pixelColor(at.x(), at.y() ? grid.height() / 2 : 0))
                << "border and fill at " << at.x() << "," << at.y();
    }
}

// The photo page needs the log's row: when the opening could not make it, the page makes it
// (or says why it cannot), and so does the first save.
TEST_F(RaTbmWriteTest, ThePhotoPageMakesTheRowTheOpeningCouldNot)
{
    // Refuses the insert of the log's row, so the editor opens without a draft and docId stays
    // empty.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmLog::table, "POST"); });
    RaTbmWrite* editor = open();
    EXPECT_FALSE(editor->docId());
    editor->showPage(1);
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("생성 실패: ")); }))
        << toastText().toStdString();
    // Without a row the photo page has nothing to attach to, so the editor stays on the first
    // page.
    EXPECT_EQ(editor->currentPage(), 0);

    backend.refuseWhen({});
    editor->showPage(1);
    ASSERT_TRUE(waitUntil([&] { return editor->currentPage() == 1; }));
    ASSERT_EQ(logs().size(), 1) << "the draft, made for the photos";
    EXPECT_EQ(logs().first().value("id").toString(), editor->docId().value_or(QString()));
    editor->showPage(0);
    // The save has to use the row made for the photos; a second insert would leave two logs.
    editor->tempSave(); // saves into that row
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("임시저장되었습니다"); }));
    ASSERT_EQ(logs().size(), 1);
    EXPECT_TRUE(logs().first().value("is_draft").toBool());
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// Two cells on one line: wide layout.
bool sideBySide(QWidget* a, QWidget* b, QWidget* root)
{
    // Positions are mapped to the common root, because the cells may sit in different containers
    // and their own coordinates would not compare. The same top edge with a to the left of b
    // counts as one line.
    return a->mapTo(root, QPoint(0, 0)).y() == b->mapTo(root, QPoint(0, 0)).y()
           && a->mapTo(root, QPoint(0, 0)).x() < b->mapTo(root, QPoint(0, 0)).x();
}

// The list builds the editor without a parent (a 640 x 480 widget of its own) and then puts
// it in the window: wide or narrow is measured once it is shown there, and again when the
// window changes.
TEST_F(RaTbmWriteTest, TheEditorOpenedFromTheListIsLaidOutForItsWindow)
{
    RaTbmTab tab(&window);
    tab.resize(window.size());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !tab.isLoading(); }));
    tab.openNew();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<RaTbmWrite*>(tab.editor()) != nullptr; }));
    // The tab creates this editor itself, so it is fetched from the tab and waited for like one
    // made by open().
    auto* editor = qobject_cast<RaTbmWrite*>(tab.editor());
    ASSERT_TRUE(waitUntil([&] { return !editor->isPreparing(); }));
    QLineEdit* company = editor->field(QStringLiteral("work_company"));
    QLineEdit* work = editor->field(QStringLiteral("work_name"));
    EXPECT_TRUE(sideBySide(company, work, &window)) << "1440 x 900 is wide";
    EXPECT_TRUE(sideBySide(editor->field(QStringLiteral("leader_name")), editor->leaderSignCell(), &window));
    test::saveShot(&window, "tbm_editor_from_list_1440x900.png");

    // The tab is not in a layout either, so it is resized by hand. The wait covers the editor
    // arranging its cells again after the resize.
    window.resize(560, 900);
    tab.resize(window.size());
    ASSERT_TRUE(waitUntil([&] { return !sideBySide(company, work, &window); })) << "a window 560 wide is narrow";
    // In the narrow form the cells are stacked in reading order, company above work name.
    EXPECT_LT(company->mapTo(&window, QPoint(0, 0)).y(), work->mapTo(&window, QPoint(0, 0)).y());
    company->setText(QStringLiteral("한빛건설"));
    window.resize(1440, 900);
    tab.resize(window.size());
    ASSERT_TRUE(waitUntil([&] { return sideBySide(company, work, &window); }));
    EXPECT_EQ(company->text(), QStringLiteral("한빛건설")) << "the fields move, their text stays";
}

} // namespace
} // namespace veltaro
