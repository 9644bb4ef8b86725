/*
 * Exercises the risk assessment meeting screens, from the list tab through the editor to the
 * library picker, against an embedded backend with a pinned clock. Meetings are stored through the
 * service, shown by a tab or an editor, and then checked both on screen and in the stored rows,
 * attendees and archive entries. Opening a new meeting already writes a draft row, which the
 * editor keeps writing to until it closes. Loading, saving and archiving finish later than the
 * call that starts them, so tests wait on a visible result. Several tests refuse or hold back
 * chosen requests to reach the failure paths.
 */
#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/screens/risk/ra_meeting_lines.h"
#include "desktop/screens/risk/ra_meeting_tab.h"
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "models/archive/document_archive_row.h"
#include "platform/http/http_types.h"
#include "platform/speech/speech_engine.h"
#include "platform/speech/tbm_tts.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_save_args.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

using test::waitUntil;

// Stands in for a drawn signature: one slanted stroke on white, as the base64 text in which
// signatures are stored.
QString png()
{
    QImage image(80, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawLine(5, 20, 75, 8);
    // The painter has to let go of the image before it is encoded.
    p.end();
    return test::pngBase64(image);
}

// The meeting form's attendee names are wrapped text cells.
GrowingTextEdit* nameOf(const RaMeetingWrite& editor, int row)
{
    // The cast is unchecked and holds as long as the meeting form uses this widget for names;
    // another type would not turn into null here.
    return static_cast<GrowingTextEdit*>(editor.attendees()->nameInput(row));
}

// Speech engine that records texts instead of speaking them, so a test can check the words and
// their order.
struct SpeechLog final : SpeechEngine {
    // Borrowed from the test, which has to keep the list alive for as long as an engine may speak.
    QStringList* said;
    explicit SpeechLog(QStringList* log) : said(log) {}
    bool setLocale(const QLocale&) override { return true; }
    bool setRate(double) override { return true; }
    bool setPitch(double) override { return true; }
    void stop() override {}
    void say(const QString& text) override { said->append(text); }
};

// Signs in as admin with one site and sets today to 9 December 2025. The month shown first, the
// date of a draft and the date of a copy all follow from that day.
struct RaMeetingScreens : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::SiteRef site;

    RaMeetingScreens()
    {
        // Comes first so that the user and the site are already created under the pinned time.
        test::pinTickingClock(QDateTime(QDate(2025, 12, 9), QTime(10, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite({.name = QStringLiteral("한빛 신축공사")});
    }
    // The clock outlives the fixture, so it has to be released for the tests that run afterwards.
    ~RaMeetingScreens() override { test::unpinClock(); }

    // Each meeting made here has a place and 12 attendees; time and work type are left empty
    // unless a test needs them.
    RaMeetingLog meeting(QDate date, const QString& time = {}, const QString& workType = {})
    {
        return RaMeetingService::createLog({.siteId = site.id,
                                            .siteName = site.name,
                                            .meetDate = date,
                                            .workType = workType,
                                            .place = QStringLiteral("현장 사무실"),
                                            .attendeeCount = QStringLiteral("12"),
                                            .meetTime = time});
    }

    static QList<RaMeetingRow> hazardRows(int count)
    {
        QList<RaMeetingRow> rows;
        for (int i = 0; i < count; ++i)
            rows << RaMeetingRow{.hazard = QStringLiteral("위험 %1").arg(i + 1)};
        return rows;
    }

    std::unique_ptr<RaMeetingTab> openTab()
    {
        auto tab = std::make_unique<RaMeetingTab>();
        tab->resize(1200, 800);
        tab->show();
        EXPECT_TRUE(waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Waits for the tab's editor to be there and to have finished preparing, which for a new
    // meeting includes creating its draft row. The pointer belongs to the tab, so it must not be
    // used once the editor has closed.
    static RaMeetingWrite* editorOf(RaMeetingTab& tab)
    {
        auto* editor = qobject_cast<RaMeetingWrite*>(tab.editor());
        // Asks the tab again on every pass, since the editor seen at first may be missing or
        // replaced.
        EXPECT_TRUE(waitUntil([&] {
            editor = qobject_cast<RaMeetingWrite*>(tab.editor());
            return editor && !editor->isPreparing();
        }));
        return editor;
    }
};

// ---- list tab ----

TEST_F(RaMeetingScreens, TheMonthAndTheSearchFilterWithoutReading)
{
    const RaMeetingLog morning = meeting(QDate(2025, 12, 3), QStringLiteral("08:00~08:30"), QStringLiteral("철근"));
    const RaMeetingLog afternoon = meeting(QDate(2025, 12, 5), QStringLiteral("13:00~13:30"));
    const RaMeetingLog january = meeting(QDate(2026, 1, 7), QStringLiteral("08:00~08:20"));
    // Has no date and so belongs to no month: it counts among the four records but is not shown
    // under any of them.
    RaMeetingService::createLog({.siteId = site.id, .workType = QStringLiteral("날짜 없음")});
    auto tab = openTab();
    ASSERT_EQ(tab->records().size(), 4);
    // The tab opens on the month of the pinned day, and a month is held as its first day.
    EXPECT_EQ(tab->shownMonth(), QDate(2025, 12, 1));
    EXPECT_EQ(tab->shown().size(), 2) << "an undated meeting is never listed";
    EXPECT_EQ(RaMeetingTab::meta(morning), QStringLiteral("철근   ·   08:00~08:30   ·   참석 12명   ·   2025.12.03"));

    tab->setTicked(morning.id, true);
    test::saveShot(tab.get(), "ra_meeting_tab.png");
    tab->setTicked(afternoon.id, true);
    // Matches the morning meeting by its time text 08:00~08:30; the afternoon's 13:00~13:30 drops
    // out.
    tab->setSearch(QStringLiteral("08:00"));
    ASSERT_EQ(tab->shown().size(), 1);
    EXPECT_EQ(tab->shown().first().id, morning.id);
    EXPECT_EQ(tab->tickedIds().size(), 2) << "a tick hidden by the search stays";
    tab->setSearch(QStringLiteral("한빛"));
    EXPECT_TRUE(tab->shown().isEmpty()) << "the site name is not searched";
    EXPECT_EQ(tab->messageText(), QStringLiteral("2025년 12월에 작성한 위험성평가 회의록이 없습니다."));

    tab->setSearch(QStringLiteral("08:00"));
    // The search text survives the change of month, and the January meeting at 08:00 matches it as
    // well.
    tab->nextMonth();
    EXPECT_EQ(tab->shownMonth(), QDate(2026, 1, 1));
    EXPECT_TRUE(tab->tickedIds().isEmpty()) << "moving to another month clears the ticks";
    ASSERT_EQ(tab->shown().size(), 1);
    EXPECT_EQ(tab->shown().first().id, january.id);
    // Two steps back from January 2026 cross the turn of the year and end in November 2025.
    tab->prevMonth();
    tab->prevMonth();
    EXPECT_EQ(tab->shownMonth(), QDate(2025, 11, 1));
}

// Copying from the list makes a new meeting for today with the hazard rows and the attendee names.
// Signatures stay behind, because nobody has signed the new meeting yet.
TEST_F(RaMeetingScreens, ACopyIsDatedTodayWithoutSignaturesAndItsButtonWaits)
{
    const RaMeetingLog source = meeting(QDate(2025, 12, 1), QStringLiteral("08:00~08:30"));
    RaMeetingService::replaceRows(source.id, hazardRows(2));
    RaMeetingService::replaceAttendees(source.id, {{.name = QStringLiteral("홍길동"), .signature = png()}});
    auto tab = openTab();
    ASSERT_EQ(tab->shown().size(), 1);

    tab->copy(tab->shown().first());
    // The running mark is set before copy() returns, so a second click cannot slip in between.
    EXPECT_TRUE(tab->isRunning("copy", source.id));
    tab->copy(tab->shown().first()); // a second click while it runs starts nothing
    ASSERT_TRUE(waitUntil([&] { return !tab->isRunning("copy", source.id); }));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("복사했습니다."));
    // The toast may come before the list has been read again, so the new record is awaited
    // separately.
    ASSERT_TRUE(waitUntil([&] { return tab->records().size() == 2; }));
    const QList<RaMeetingLog> all = RaMeetingService::listLogs(site.id);
    // Two and not three: the repeated call made no second copy.
    ASSERT_EQ(all.size(), 2);
    // The newest date comes first, so the copy of 9 December precedes its source of 1 December.
    const RaMeetingLog copy = all.first();
    EXPECT_EQ(copy.meetDate, QDate(2025, 12, 9));
    EXPECT_EQ(RaMeetingService::listRows(copy.id).size(), 2);
    const QList<RaMeetingAttendee> attendees = RaMeetingService::listAttendees(copy.id);
    ASSERT_EQ(attendees.size(), 1);
    EXPECT_EQ(attendees.first().name, QStringLiteral("홍길동"));
    EXPECT_FALSE(attendees.first().signature);
    // Pending archive work has to be through first; otherwise an empty archive could simply mean
    // that the entry had not arrived yet.
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty()) << "a copy is not archived";
}

// Ticks decide what is deleted, not what the search leaves visible. The meeting dated 2 December
// is hidden by the search for 09:00 and must go all the same.
TEST_F(RaMeetingScreens, DeletingTickedMeetingsIncludesHiddenOnesAndTheirArchiveEntries)
{
    const RaMeetingLog a = meeting(QDate(2025, 12, 2), QStringLiteral("08:00"));
    const RaMeetingLog b = meeting(QDate(2025, 12, 4), QStringLiteral("09:00"));
    const RaMeetingLog kept = meeting(QDate(2025, 12, 6));
    // Files an archive entry for the first meeting by hand, so that the deletion has something to
    // remove from the archive.
    DocumentArchiveService::upsert({.docType = RaMeetingService::docType,
                                    .siteId = site.id,
                                    .siteName = site.name,
                                    .sourceDocId = a.id,
                                    .title = RaMeetingService::docType,
                                    .workDate = *a.meetDate},
                                   QByteArray("%PDF-1.4"));
    auto tab = openTab();
    tab->setTicked(a.id, true);
    tab->setTicked(b.id, true);
    tab->setSearch(QStringLiteral("09:00"));
    test::answerNextDialog("actionButton");
    tab->deleteTicked();
    // The list may reload on the deletions themselves before the action ends and clears the ticks.
    ASSERT_TRUE(waitUntil([&] { return tab->records().size() == 1 && tab->tickedIds().isEmpty(); }));
    EXPECT_EQ(tab->records().first().id, kept.id);
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty());
}

// Deletion runs in order and ends at the first error: the first meeting goes, the second is
// refused and the third is never tried.
TEST_F(RaMeetingScreens, ABulkDeleteAsksWithARedFilledButtonAndStopsAtTheFirstFailure)
{
    const RaMeetingLog a = meeting(QDate(2025, 12, 2));
    const RaMeetingLog b = meeting(QDate(2025, 12, 4));
    const RaMeetingLog c = meeting(QDate(2025, 12, 6));
    auto tab = openTab();
    for (const RaMeetingLog& m : {a, b, c})
        tab->setTicked(m.id, true);
    // Deleting marks a meeting through a PATCH on its row, so refusing that request for one id
    // makes exactly this deletion fail. The id is captured by value, so the filter does not depend
    // on the local variable.
    backend.refuseWhen([id = b.id](const HttpRequest& r) {
        return test::isTableRequest(r, RaMeetingService::logsTable, "PATCH") && r.url.query().contains(id);
    });
    QString question;
    QString actionKind;
    // Reads the question and the button's kind before clicking, as the dialog goes away with the
    // click.
    test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* dialog) {
        question = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        auto* action = dialog->findChild<QPushButton*>(QStringLiteral("actionButton"));
        actionKind = action->property("kind").toString();
        action->click();
    });
    tab->deleteTicked();
    // Checked without a wait, which works because deleteTicked() returns only after the dialog has
    // been answered.
    EXPECT_EQ(question, QStringLiteral("선택한 3개 위험성평가 회의록을 삭제할까요?"));
    EXPECT_EQ(actionKind, QStringLiteral("dangerFilled"));
    // Toast and reloaded list may come in either order, so both are awaited together. Two records
    // remain of three.
    ASSERT_TRUE(waitUntil([&] {
        return toastText(tab.get()).startsWith(QStringLiteral("삭제 실패: ")) && tab->records().size() == 2;
    })) << toastText(tab.get()).toStdString();
    EXPECT_EQ(tab->tickedIds(), (QStringList{b.id, c.id})) << "what was not deleted stays ticked";
}

// ---- editor ----

TEST_F(RaMeetingScreens, ANewMeetingIsADraftRowThatListsButIsNeitherArchivedNorACopySource)
{
    auto tab = openTab();
    tab->openNew();
    RaMeetingWrite* editor = editorOf(*tab);
    ASSERT_TRUE(editor);
    // A new form starts with 6 hazard lines and 8 attendee lines, all blank. Line numbers start at
    // 1, so index 7 shows 8.
    EXPECT_EQ(editor->hazardCount(), 6);
    EXPECT_EQ(editor->attendees()->count(), 8);
    EXPECT_EQ(editor->attendees()->numberText(7), "8");
    EXPECT_FALSE(editor->attendees()->signatureCell(0)->showsImage());
    ASSERT_TRUE(editor->docId());
    // Copied now, because leaving through the back button ends the editor.
    const QString draftId = *editor->docId();

    editor->backButton()->click();
    // Nothing was typed or saved, yet the meeting is listed: the draft row was written on opening.
    ASSERT_TRUE(waitUntil([&] { return !tab->isEditing() && tab->shown().size() == 1; }));
    const RaMeetingLog draft = tab->shown().first();
    EXPECT_EQ(draft.id, draftId);
    EXPECT_EQ(draft.meetDate, QDate(2025, 12, 9));
    EXPECT_EQ(draft.place, RaMeetingWrite::defaultPlace);
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty());
    // No own id is given, so the draft is not skipped for being the editor's own; its missing
    // texts are what keep it out.
    EXPECT_TRUE(RaMeetingWrite::copyCandidates(RaMeetingService::listLogs(site.id), QString()).isEmpty())
        << "a draft without any of the six texts is never offered";
}

TEST_F(RaMeetingScreens, StoredMeetingsOpenPaddedToSixHazardRowsAndKeepMore)
{
    // Pairs of stored and shown lines: 2 are filled up with 4 blank ones to reach 6, while 9 stay
    // 9, since the minimum never cuts lines off.
    for (const auto& [stored, shown] : {std::pair{2, 6}, std::pair{9, 9}}) {
        RaMeetingLog log = meeting(QDate(2025, 12, 1));
        // The place is emptied both in the object handed to the editor and in the stored row, so
        // the result is the same whichever of them the editor reads. The default place is for new
        // meetings only.
        log.place = QString();
        RaMeetingService::updateLog(log.id, {{"place", ""}});
        RaMeetingService::replaceRows(log.id, hazardRows(stored));
        RaMeetingWrite editor(site, log, [] {});
        editor.show();
        ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
        EXPECT_EQ(editor.hazardCount(), shown) << stored;
        EXPECT_EQ(editor.hazardLine(1)->hazard()->toPlainText(), QStringLiteral("위험 2"));
        EXPECT_EQ(editor.placeField()->text(), QString()) << "an empty stored place stays empty";
        EXPECT_FALSE(editor.copyButton()) << "a stored meeting offers no copy";
    }
}

TEST_F(RaMeetingScreens, SaveStoresNonBlankLinesRenumberedAndArchivesTheMeeting)
{
    auto tab = openTab();
    tab->openNew();
    RaMeetingWrite* editor = editorOf(*tab);
    // The id is needed after the save, when the editor is gone.
    const QString id = *editor->docId();
    editor->workTypeField()->setText(QStringLiteral("  철근콘크리트 "));
    editor->hazardLine(1)->hazard()->setPlainText(QStringLiteral("추락"));
    // A division alone is enough for a line to count as filled.
    editor->hazardLine(4)->division()->setText(QStringLiteral("2"));
    // One attendee line gets only a signature and another only a name; either is enough to keep
    // the line.
    editor->attendees()->signatureCell(2)->setSignature(png());
    nameOf(*editor, 5)->setPlainText(QStringLiteral("김철수"));
    editor->saveMeeting();
    ASSERT_TRUE(waitUntil([&] { return !tab->isEditing(); }));

    const QList<RaMeetingRow> rows = RaMeetingService::listRows(id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].hazard, QStringLiteral("추락"));
    EXPECT_EQ(rows[0].sortOrder, 0);
    // Blank fields of a kept line are stored as unset, not as empty texts.
    EXPECT_FALSE(rows[0].division);
    EXPECT_EQ(rows[1].division, "2");
    EXPECT_EQ(rows[1].sortOrder, 1);
    const QList<RaMeetingAttendee> attendees = RaMeetingService::listAttendees(id);
    ASSERT_EQ(attendees.size(), 2);
    EXPECT_FALSE(attendees[0].workType);
    EXPECT_FALSE(attendees[0].name);
    EXPECT_TRUE(attendees[0].signature);
    EXPECT_FALSE(attendees[1].signature);
    EXPECT_EQ(RaMeetingService::listLogs(site.id).first().workType, QStringLiteral("철근콘크리트"));

    // The archive entry is made after the editor has closed, so it needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return DocumentArchiveService::listBySite(site.id).size() == 1; }));
    const DocumentArchiveRow archived = DocumentArchiveService::listBySite(site.id).first();
    EXPECT_EQ(archived.docType, RaMeetingService::docType);
    EXPECT_EQ(archived.title, RaMeetingService::docType);
    EXPECT_EQ(archived.sourceDocId, id);
}

TEST_F(RaMeetingScreens, LibraryEntriesFillTheFirstLinesWithoutHazardAndMeasure)
{
    RaMeetingWrite editor(site, std::nullopt, [] {});
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    editor.hazardLine(0)->hazard()->setPlainText(QStringLiteral("기존 1"));
    editor.hazardLine(1)->measure()->setPlainText(QStringLiteral("기존 2"));
    // A division does not make a line taken, so this one is filled and keeps its division.
    editor.hazardLine(2)->division()->setText(QStringLiteral("구분만"));
    QList<RaLibraryItem> picked;
    for (const char* hazard : {"낙하", "협착", "감전", "화재", "붕괴"})
        picked << RaLibraryItem{.hazard = QString::fromUtf8(hazard), .measure = QStringLiteral("대책")};
    editor.takeLibraryItems(picked);
    ASSERT_EQ(editor.hazardCount(), 7) << "four free lines, then one appended";
    EXPECT_EQ(editor.hazardLine(2)->hazard()->toPlainText(), QStringLiteral("낙하"));
    EXPECT_EQ(editor.hazardLine(2)->division()->text(), QStringLiteral("구분만")) << "the division stays";
    EXPECT_EQ(editor.hazardLine(3)->hazard()->toPlainText(), QStringLiteral("협착"));
    EXPECT_EQ(editor.hazardLine(4)->hazard()->toPlainText(), QStringLiteral("감전"));
    EXPECT_EQ(editor.hazardLine(6)->hazard()->toPlainText(), QStringLiteral("붕괴"));
    EXPECT_EQ(editor.hazardLine(0)->hazard()->toPlainText(), QStringLiteral("기존 1"));
}

// Follows a copy inside the editor: which meetings are offered, how they are labelled, what is
// taken over, and how the dialog lets one be chosen.
TEST_F(RaMeetingScreens, CopyCandidatesAndACopyPouredIntoTheEditor)
{
    const RaMeetingLog older = meeting(QDate(2025, 11, 3), {}, QStringLiteral("철근"));
    const RaMeetingLog newer = meeting(QDate(2025, 12, 1), QStringLiteral("08:00"));
    // A place and rows, but none of the six texts.
    const RaMeetingLog placeOnly = RaMeetingService::createLog(
        {.siteId = site.id, .meetDate = QDate(2025, 12, 2), .place = QStringLiteral("현장 사무실")});
    RaMeetingService::replaceRows(placeOnly.id, hazardRows(3));
    // Has a work type and would qualify, so its absence below is due to the deletion.
    const RaMeetingLog deleted = meeting(QDate(2025, 12, 3), {}, QStringLiteral("도장"));
    RaMeetingService::softDeleteLog(deleted.id);
    RaMeetingLog own = meeting(QDate(2025, 12, 9), {}, QStringLiteral("내 초안"));
    // Five meetings are stored and two remain: one is deleted, one has just a place and rows, and
    // one is the editor's own. The newest comes first.
    const QList<RaMeetingLog> candidates = RaMeetingWrite::copyCandidates(RaMeetingService::listLogs(site.id), own.id);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0].id, newer.id);
    EXPECT_EQ(candidates[1].id, older.id);
    // The title is the date with its weekday followed by the work type; without a work type, the
    // document's name takes its place.
    EXPECT_EQ(RaMeetingWrite::copyEntry(older).title, QStringLiteral("2025-11-03 (월)  철근"));
    EXPECT_EQ(RaMeetingWrite::copyEntry(newer).title, QStringLiteral("2025-12-01 (월)  위험성평가 회의록"));
    EXPECT_EQ(RaMeetingWrite::copyEntry(older).subtitle, QStringLiteral("현장 사무실"));

    RaMeetingWrite editor(site, std::nullopt, [] {});
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    const QString id = *editor.docId();
    // The second pass copies over the first: 9 lines go back to 6, so a copy replaces the lines
    // already there and does not add to them.
    for (const auto& [stored, shown] : {std::pair{9, 9}, std::pair{2, 6}}) {
        editor.applyCopy(older, hazardRows(stored), {{.name = QStringLiteral("갑"), .signature = png()}});
        EXPECT_EQ(editor.hazardCount(), shown);
        EXPECT_EQ(editor.attendees()->count(), 8);
    }
    // Unlike a copy made from the list, this one takes over signatures and the source's date.
    EXPECT_TRUE(editor.attendees()->signatureCell(0)->showsImage()) << "a copy in the editor keeps signatures";
    EXPECT_EQ(editor.meetDate(), QDate(2025, 11, 3));
    EXPECT_EQ(editor.workTypeField()->text(), QStringLiteral("철근"));
    EXPECT_EQ(editor.docId(), id) << "the editor keeps writing its own row and photos";

    QList<DocCopyEntry> entries;
    // Entries keep the order of the candidates, so the index the dialog returns can be used on the
    // candidate list.
    for (const RaMeetingLog& candidate : candidates)
        entries << RaMeetingWrite::copyEntry(candidate);
    DocCopyDialog dialog(RaMeetingService::docType, entries);
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    dialog.tickBoxes()[1]->click();
    EXPECT_TRUE(dialog.copyButton()->isEnabled());
    // Ticking the first box clears the second, so the choice is never more than one meeting.
    dialog.tickBoxes()[0]->click();
    EXPECT_EQ(candidates[*dialog.chosen()].id, newer.id) << "one tick at a time";
    EXPECT_FALSE(dialog.tickBoxes()[1]->isChecked());
    dialog.show();
    test::saveShot(&dialog, "ra_meeting_copy_dialog.png");
    // A second click on the ticked box takes the choice back and leaves nothing to copy.
    dialog.tickBoxes()[0]->click();
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
}

// Saving replaces the stored rows and attendees with what the form holds. After a load that failed
// halfway the form is incomplete, and saving it would overwrite stored data with blanks.
TEST_F(RaMeetingScreens, AfterAFailedLoadSaveIsRefused)
{
    const RaMeetingLog log = meeting(QDate(2025, 12, 1));
    RaMeetingService::replaceRows(log.id, hazardRows(2));
    // Only the attendees fail to load; the rows table stays readable for the check at the end.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_meeting_attendees", "GET"); });
    RaMeetingWrite editor(site, log, [] {});
    editor.show();
    // Preparing ends on failure too, so this wait says nothing about success.
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    EXPECT_TRUE(editor.hasLoadFailed());
    editor.saveMeeting();
    // The refusal happens within the call itself, so no save is under way afterwards.
    EXPECT_FALSE(editor.isSaving());
    EXPECT_EQ(RaMeetingService::listRows(log.id).size(), 2) << "stored rows stay";
}

// A save goes on in the background after its editor was left. When it ends, it must store the
// first meeting without closing the editor opened meanwhile.
TEST_F(RaMeetingScreens, ALateSaveNeverClosesTheNextEditor)
{
    auto tab = openTab();
    tab->openNew();
    RaMeetingWrite* first = editorOf(*tab);
    first->workTypeField()->setText(QStringLiteral("첫 회의"));
    // The save's first child insert waits until the user has moved on.
    QSemaphore gate;
    // exchange() returns true once, so a single insert is held and later ones pass.
    std::atomic<bool> gated{true};
    backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isTableRequest(r, "ra_meeting_rows", "POST") && gated.exchange(false))
            gate.acquire();
        return std::nullopt;
    });
    first->saveMeeting();
    first->backButton()->click();
    tab->openNew();
    RaMeetingWrite* second = editorOf(*tab);
    ASSERT_NE(first, second);
    // The semaphore starts at 0, so the held request goes on only from here, when the second
    // editor is already open.
    gate.release();
    ASSERT_TRUE(waitUntil([&] {
        const QList<RaMeetingLog> logs = RaMeetingService::listLogs(site.id);
        return std::any_of(logs.cbegin(), logs.cend(), [](const RaMeetingLog& l) { return l.workType == "첫 회의"; })
               && !DocumentArchiveService::listBySite(site.id).isEmpty();
    }));
    // Gives a late close time to arrive before checking that none has happened.
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(tab->isEditing());
    EXPECT_EQ(tab->editor(), second);
}

// Without its draft row the photo page tries to make it and says why it cannot; the first
// save makes the meeting.
TEST_F(RaMeetingScreens, WithoutItsDraftRowThePhotoPageSaysWhyAndTheFirstSaveCreatesTheMeeting)
{
    // Refuses the insert of the meeting row, so the editor opens without an id and still shows its
    // blank form.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_meeting_logs", "POST"); });
    // Declared before the editor, whose callback writes to it.
    bool closed = false;
    RaMeetingWrite editor(site, std::nullopt, [&] { closed = true; });
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    EXPECT_FALSE(editor.docId());
    EXPECT_EQ(editor.hazardCount(), 6);
    // Photos hang on the meeting's row, so the page cannot open without one. The editor tries once
    // more to create it, fails, and stays on the first page.
    editor.selectPage(1);
    EXPECT_EQ(editor.page(), 0);
    EXPECT_TRUE(waitUntil([&] { return toastText(&editor).startsWith(QStringLiteral("생성 실패: ")); }))
        << toastText(&editor).toStdString();
    EXPECT_EQ(editor.page(), 0);

    // An empty filter lifts the refusal, and saving can create the row that opening could not.
    backend.refuseWhen({});
    editor.writerField()->setText(QStringLiteral("안전관리자"));
    editor.saveMeeting();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    const QList<RaMeetingLog> stored = RaMeetingService::listLogs(site.id);
    // One row only: none of the refused attempts left a meeting behind.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().writer, QStringLiteral("안전관리자"));
    EXPECT_EQ(stored.first().place, RaMeetingWrite::defaultPlace);
}

// Checks both sides of the limit: a bar of 949 folds its actions into the menu, one of 950 shows
// them as buttons.
TEST_F(RaMeetingScreens, TheHeaderFoldsItsActionsIntoAMenuBelow950)
{
    RaMeetingWrite editor(site, std::nullopt, [] {});
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    // What counts is the bar's own width: the editor's less the header's side margins (20 each).
    editor.resize(949 + 40, 800);
    EXPECT_TRUE(editor.moreButton()->isVisibleTo(&editor));
    EXPECT_FALSE(editor.downloadButton()->isVisibleTo(&editor));
    QStringList values;
    for (QAction* action : editor.moreButton()->menu()->actions())
        values << action->data().toString();
    // The entry for copying is there because this is a new meeting; a stored one offers no copy.
    EXPECT_EQ(values, QStringList({"copy", "download", "print"}));
    editor.resize(950 + 40, 800);
    EXPECT_FALSE(editor.moreButton()->isVisibleTo(&editor));
    EXPECT_TRUE(editor.downloadButton()->isVisibleTo(&editor));
    EXPECT_TRUE(editor.copyButton()->isVisibleTo(&editor));
}

// Signs twice, first cancelling and then completing, to show that the name is spoken when the pad
// opens and the closing word only after a signature was taken.
TEST_F(RaMeetingScreens, SigningSpeaksTheNameBeforeThePadAndDoneAfterIt)
{
    QStringList said;
    // The factory writes into this test's own list, so it is cleared again further down, before
    // that list goes away.
    TbmTts::setEngineFactory([&said] { return std::make_unique<SpeechLog>(&said); });
    RaMeetingWrite editor(site, std::nullopt, [] {});
    editor.resize(1200, 900);
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    nameOf(editor, 0)->setPlainText(QStringLiteral("  홍길동 "));
    static_cast<GrowingTextEdit*>(editor.attendees()->workTypeInput(0))->setPlainText(QStringLiteral("철근"));

    editor.attendees()->captureSignAt(0);
    SignPadDialog* pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = editor.findChild<SignPadDialog*>()) && pad->isVisible(); }));
    // Speech is queued, so the list is read only after the queue has run empty.
    TbmTts::waitUntilIdle();
    // The name is spoken without the spaces typed around it.
    EXPECT_EQ(said, QStringList({QStringLiteral("홍길동 님")}));
    pad->reject();
    ASSERT_TRUE(waitUntil([&] { return !editor.findChild<SignPadDialog*>() || !pad->isVisible(); }));
    TbmTts::waitUntilIdle();
    EXPECT_EQ(said.size(), 1) << "a cancel says nothing";
    EXPECT_FALSE(editor.attendees()->signatureCell(0)->signature());

    editor.attendees()->captureSignAt(0);
    // The cancelled pad may still be a child of the editor, so the search takes the visible one
    // and starts from null on each pass.
    ASSERT_TRUE(waitUntil([&] {
        pad = nullptr;
        for (SignPadDialog* d : editor.findChildren<SignPadDialog*>())
            if (d->isVisible())
                pad = d;
        return pad != nullptr;
    }));
    // Draws a stroke, so that the pad has a signature to hand over when 입력 is clicked.
    test::drag(pad->canvas(), {QPointF(60, 150), QPointF(140, 60), QPointF(220, 150)});
    for (QPushButton* b : pad->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("입력"))
            b->click();
    ASSERT_TRUE(waitUntil([&] { return editor.attendees()->signatureCell(0)->signature().has_value(); }));
    TbmTts::waitUntilIdle();
    EXPECT_EQ(said.last(), QStringLiteral("완료"));
    EXPECT_TRUE(editor.attendees()->signatureCell(0)->showsImage());
    TbmTts::setEngineFactory(nullptr);

    editor.contentField()->setPlainText(QStringLiteral("당일 작업 위험요인 공유"));
    editor.hazardLine(0)->hazard()->setPlainText(QStringLiteral("개구부 추락"));
    editor.hazardLine(0)->measure()->setPlainText(QStringLiteral("안전난간 설치"));
    test::saveShot(&editor, "ra_meeting_editor_1200.png");
    QScrollBar* bar = editor.findChild<QScrollArea*>()->verticalScrollBar();
    // Scrolls to the end so that the picture shows the lower part of the form.
    bar->setValue(bar->maximum());
    test::saveShot(&editor, "ra_meeting_editor_signed.png");
    bar->setValue(0);
    // Narrower than the limit of 950, so this picture shows the header with its actions folded.
    editor.resize(900, 900);
    test::saveShot(&editor, "ra_meeting_editor_900.png");
}

// Removing a line does not refill the list to 8, so the undo has to bring back both the line and
// its position.
TEST_F(RaMeetingScreens, RemovingAnAttendeeOffersUndoAtItsPlace)
{
    RaMeetingWrite editor(site, std::nullopt, [] {});
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return !editor.isPreparing(); }));
    nameOf(editor, 4)->setPlainText(QStringLiteral("다섯째"));
    editor.attendees()->removeAt(4);
    EXPECT_EQ(editor.attendees()->count(), 7);
    EXPECT_EQ(editor.attendees()->numberText(4), "5") << "the lines below move up and renumber";
    EXPECT_EQ(toastText(&editor), QStringLiteral("다섯째 삭제됨"));
    // Presses the button that the toast offers, which is its undo.
    for (QPushButton* b : Toast::current(editor.window())->findChildren<QPushButton*>())
        b->click();
    ASSERT_EQ(editor.attendees()->count(), 8);
    EXPECT_EQ(nameOf(editor, 4)->toPlainText(), QStringLiteral("다섯째"));
}

// ---- library picker ----

TEST_F(RaMeetingScreens, ThePickerFiltersByLevelAndReturnsHiddenTicksInLibraryOrder)
{
    // 3 times 2 gives 6, which falls under the level 상; the second entry, 1 times 2, does not.
    const RaLibraryItem high = RiskAssessmentService::addLibraryItem({.hazard = QStringLiteral("고소 작업 추락"),
                                                                      .frequency = 3,
                                                                      .severity = 2,
                                                                      .measure = QStringLiteral("안전대")});
    const RaLibraryItem low = RiskAssessmentService::addLibraryItem({.hazard = QStringLiteral("자재 걸림"),
                                                                     .accidentType = QStringLiteral("넘어짐"),
                                                                     .frequency = 1,
                                                                     .severity = 2});
    RaLibraryPickDialog dialog(site.id);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isLoading(); }));
    EXPECT_EQ(dialog.levelBox()->itemText(1), QStringLiteral("관리: 상"));
    EXPECT_FALSE(dialog.chooseButton()->isEnabled());
    EXPECT_EQ(dialog.chooseButton()->text(), QStringLiteral("평가표에 담기 (0)"));

    // Ticked while visible and then hidden by the level filter. It is ticked before the other one,
    // so the order of ticking differs from that of the library.
    dialog.setSelected(low.id, true);
    dialog.setLevel(QStringLiteral("상"));
    ASSERT_EQ(dialog.filtered().size(), 1);
    // Ticks what the filter shows, here one entry, and leaves the hidden tick alone, which makes
    // 2.
    dialog.toggleAll(true);
    EXPECT_EQ(dialog.chooseButton()->text(), QStringLiteral("평가표에 담기 (2)"));
    // Matches the second entry's accident type, but the level filter still excludes it. Both
    // conditions have to hold, so nothing is shown.
    dialog.setSearch(QStringLiteral("넘어짐"));
    EXPECT_EQ(dialog.bodyMessage(), QStringLiteral("검색 결과가 없습니다."));
    // The ticks are returned whole although the list on screen is empty at this moment.
    const QList<RaLibraryItem> chosen = dialog.chosen();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].id, high.id) << "library order, not the order of ticking";
    EXPECT_EQ(chosen[1].id, low.id);

    dialog.setAllSites(true);
    // Switching the scope starts a new load, which has to end before the entries are counted.
    ASSERT_TRUE(waitUntil([&] { return !dialog.isLoading(); }));
    EXPECT_EQ(dialog.entries().size(), 2) << "전체현장 reloads the same list";
}

} // namespace
} // namespace veltaro
