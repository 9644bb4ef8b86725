/*
 * Runs the monthly list of council minutes and its editor as real widgets against a test backend,
 * and checks what they show and what they store. Most tests follow one path: rows are stored
 * through SafetyCouncilService, the tab or editor is opened and waited for, an action is
 * triggered, and the outcome is read from widgets, the toast or the stored rows. Loading and
 * saving finish in the event loop, so a result is read only after waitUntil() has seen a sign of
 * completion. The filter and subtitle tests need none of this and work on plain values.
 */
#include <gtest/gtest.h>

#include "desktop/screens/tbm/safety_council_tab.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "services/tbm/safety_council_service.h"
#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// The fixture's clock stands at 10:00 on this day. It decides both the month the list opens on,
// March 2025, and the date given to new and copied minutes, so the literal March dates below
// depend on it.
const QDate kToday(2025, 3, 20);

struct SafetyCouncilScreens : ::testing::Test {
    // Declaration order matters: members are initialised from top to bottom, and both `backend`
    // and `site` are taken from `sample`.
    test::SampleSites sample{QDateTime(kToday, QTime(10, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // Stores minutes for the fixture's site and returns the stored log, id included. Time and
    // attendee count are always filled, so such a log counts as having content when copying is
    // offered. An omitted place stays null, which differs from passing an empty string.
    SafetyCouncilLog addLog(const std::optional<QDate>& date, const QString& round = {},
                            const std::optional<QString>& place = std::nullopt)
    {
        SafetyCouncilLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.meetDate = date;
        log.round = round;
        log.place = place;
        log.meetTime = QStringLiteral("14:00~14:40");
        log.attendeeCount = QStringLiteral("12");
        return SafetyCouncilService::createLog(log);
    }

    // Returns once the first load has ended. The wait uses EXPECT because ASSERT cannot be used in
    // a function that returns a value, so a timeout is recorded and the test goes on.
    std::unique_ptr<SafetyCouncilTab> openTab()
    {
        auto tab = std::make_unique<SafetyCouncilTab>();
        tab->resize(1200, 800);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // A null `log` opens new minutes, a given one opens stored minutes. The close callback keeps
    // the raw `closed` pointer, so the flag must outlive the editor; tests declare it first for
    // that reason.
    std::unique_ptr<SafetyCouncilWrite> openEditor(const std::optional<SafetyCouncilLog>& log, bool* closed = nullptr)
    {
        auto editor = std::make_unique<SafetyCouncilWrite>(site, log, [closed] {
            if (closed)
                *closed = true;
        });
        editor->resize(1200, 900);
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // Keeps the order of the logs, so comparisons check sorting as well as content. A missing
    // round becomes an empty string.
    static QStringList roundsOf(const QList<SafetyCouncilLog>& logs)
    {
        QStringList rounds;
        for (const SafetyCouncilLog& log : logs)
            rounds << log.round.value_or(QString());
        return rounds;
    }

    // Shown, and its whole rectangle inside `root`.
    static bool wholeIn(QWidget* widget, QWidget* root)
    {
        // The position is translated into root coordinates before the containment check. The
        // visible region is tested too, because a child scrolled out of a viewport can lie inside
        // root's rectangle and still show nothing.
        const QRect at(widget->mapTo(root, QPoint(0, 0)), widget->size());
        return widget->isVisibleTo(root) && root->rect().contains(at) && !widget->visibleRegion().isEmpty();
    }

    // Visibility is judged relative to `root`, so labels hidden inside it are left out at whatever
    // depth they sit.
    static QStringList labelTexts(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }

    // Searches QAbstractButton so that push buttons and tool buttons both count. The text must
    // match exactly.
    static bool buttonShown(QWidget* root, const QString& text)
    {
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (button->text() == text && button->isVisibleTo(root))
                return true;
        return false;
    }

    // Reads the log back from the service instead of reusing the object a test holds. An unknown
    // id records a failure and yields a default log, so the caller's later checks run against
    // empty fields.
    SafetyCouncilLog stored(const QString& id)
    {
        for (const SafetyCouncilLog& log : SafetyCouncilService::listLogs(site.id))
            if (log.id == id)
                return log;
        ADD_FAILURE() << "no minutes " << id.toStdString();
        return {};
    }
};

// The filter gets a hand-made list, so no tab is opened. Two logs share the round of the first but
// must stay out of March: one has no date, the other is dated 1 April.
TEST_F(SafetyCouncilScreens, TheMonthAndSearchFilterTheLoadedList)
{
    SafetyCouncilLog seventh{.id = "a", .meetDate = QDate(2025, 3, 4), .round = QStringLiteral("제 7 차")};
    SafetyCouncilLog dated{
        .id = "b", .meetDate = QDate(2025, 3, 17), .round = QStringLiteral("제 2 차"), .writer = QStringLiteral("Kim")};
    SafetyCouncilLog other{.id = "c",
                           .meetDate = QDate(2025, 3, 5),
                           .round = QStringLiteral("제 3 차"),
                           .place = QStringLiteral("현장 회의실")};
    SafetyCouncilLog undated{.id = "d", .round = QStringLiteral("제 7 차")};
    SafetyCouncilLog april{.id = "e", .meetDate = QDate(2025, 4, 1), .round = QStringLiteral("제 7 차")};
    const QList<SafetyCouncilLog> logs{seventh, dated, other, undated, april};
    const QDate march(2025, 3, 1);

    // The search is trimmed: " 7 " occurs as typed in "제 7 차", but 2025.03.17 matches only after
    // the spaces are gone. Dates are searched in their dotted form, which is why "2025.03" finds
    // all three March logs and "2025-03" finds none.
    const struct {
        QString search;
        QStringList rounds;
    } cases[] = {
        {"", {"제 7 차", "제 2 차", "제 3 차"}},
        {" 7 ", {"제 7 차", "제 2 차"}}, // the round, and a date holding a 7
        {"2025.03", {"제 7 차", "제 2 차", "제 3 차"}},
        {"2025-03", {}},
        {"kim", {"제 2 차"}}, // lower case against the writer
        {"회의실", {"제 3 차"}},
        {"참석업체", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundsOf(SafetyCouncilTab::shownIn(logs, march, c.search)), c.rounds) << c.search.toStdString();
    // Whichever day is passed stands for its whole month: 30 April finds the log of 1 April. The
    // undated log has the same round, so a single result also shows that it was dropped again.
    EXPECT_EQ(roundsOf(SafetyCouncilTab::shownIn(logs, QDate(2025, 4, 30), {})), QStringList{"제 7 차"});
}

TEST_F(SafetyCouncilScreens, SubtitleJoinsWhatIsPresent)
{
    // The spaces around the round must be trimmed, the bare count 12 becomes "참석 12명", and the
    // date comes last.
    SafetyCouncilLog full{.meetDate = QDate(2025, 3, 4),
                          .round = QStringLiteral(" 제 7 차 "),
                          .attendeeCount = QStringLiteral("12"),
                          .meetTime = QStringLiteral("14:00~14:40")};
    EXPECT_EQ(SafetyCouncilTab::subtitle(full),
              QStringLiteral("제 7 차   ·   14:00~14:40   ·   참석 12명   ·   2025.03.04"));
    // A round of only spaces counts as absent and takes its separator with it, leaving the date
    // alone.
    SafetyCouncilLog bare{.meetDate = QDate(2025, 3, 4), .round = QStringLiteral(" ")};
    EXPECT_EQ(SafetyCouncilTab::subtitle(bare), QStringLiteral("2025.03.04"));
}

TEST_F(SafetyCouncilScreens, AnEmptyMonthSaysSoAndAMonthChangeClearsTheSelection)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4), QStringLiteral("제 7 차"));
    auto tab = openTab();
    ASSERT_EQ(tab->shown().size(), 1);
    tab->setTicked(log.id, true);
    EXPECT_EQ(tab->tickedIds(), QStringList{log.id});

    // April holds no logs, so this step checks both the empty message and that a tick does not
    // survive the month change.
    tab->nextMonth();
    EXPECT_TRUE(tab->tickedIds().isEmpty());
    EXPECT_EQ(tab->messageText(), QStringLiteral("2025년 4월에 작성한 안전보건협의체 회의록이 없습니다."));
    tab->prevMonth();
    // March does hold a log, but the search hides it. The message is the same as for a month
    // without any minutes.
    tab->setSearch(QStringLiteral("없는 회의"));
    EXPECT_EQ(tab->messageText(), QStringLiteral("2025년 3월에 작성한 안전보건협의체 회의록이 없습니다."));
}

TEST_F(SafetyCouncilScreens, ASelectedDeleteThatFailsHalfwaySaysSoAndReloads)
{
    const SafetyCouncilLog first = addLog(QDate(2025, 3, 4), QStringLiteral("제 1 차"));
    const SafetyCouncilLog second = addLog(QDate(2025, 3, 5), QStringLiteral("제 2 차"));
    const SafetyCouncilLog third = addLog(QDate(2025, 3, 6), QStringLiteral("제 3 차"));
    auto tab = openTab();
    for (const SafetyCouncilLog& log : {first, second, third})
        tab->setTicked(log.id, true);

    // Only the PATCH on the minutes table that names the second log is refused. The deletion of
    // the first therefore succeeds, and the run breaks off in the middle.
    backend.refuseWhen([id = second.id](const HttpRequest& r) {
        return test::isTableRequest(r, SafetyCouncilLog::table, "PATCH") && test::queryOf(r).contains(id);
    });
    // Set up before deleteTicked(), so the answer is already waiting when the confirmation
    // appears.
    test::answerNextDialog("actionButton");
    tab->deleteTicked();
    // The first delete's reload can show two logs before the failing one has answered.
    ASSERT_TRUE(test::waitUntil([&] {
        return toastText(tab.get()).startsWith(QStringLiteral("삭제 실패: ")) && tab->shown().size() == 2;
    })) << toastText(tab.get()).toStdString();
    // The list reads newest first, so 6 March precedes 5 March. The third log was never refused,
    // yet it is still here: deleting stops at the first failure. Both remaining logs keep their
    // ticks.
    EXPECT_EQ(roundsOf(tab->shown()), (QStringList{"제 3 차", "제 2 차"}));
    EXPECT_EQ(tab->tickedIds(), (QStringList{second.id, third.id}));
}

TEST_F(SafetyCouncilScreens, ACopyIsDatedTodayWithAttendeesWithoutSignatures)
{
    // Dated in February, so the original is outside the month on show. The list starts empty, and
    // the one row that appears later can only be the copy.
    const SafetyCouncilLog log = addLog(QDate(2025, 2, 4), QStringLiteral("제 6 차"));
    SafetyCouncilService::replaceAttendees(log.id, {{.workType = QStringLiteral("철근"),
                                                     .name = QStringLiteral("김철수"),
                                                     .signature = QStringLiteral("c2lnbg==")}});
    SafetyCouncilService::replaceExtraRows(log.id, {{.item = QStringLiteral("교육")}});
    auto tab = openTab();
    tab->copy(log);
    // The new row alone already reloads the list (its revision moves): wait for the whole copy.
    ASSERT_TRUE(test::waitUntil([&] {
        return toastText(tab.get()) == QStringLiteral("복사했습니다.") && tab->shown().size() == 1;
    })) << toastText(tab.get()).toStdString();
    const SafetyCouncilLog copy = tab->shown().first();
    EXPECT_EQ(copy.meetDate, kToday);
    EXPECT_EQ(copy.round, QStringLiteral("제 6 차"));
    const QList<SafetyCouncilAttendee> attendees = SafetyCouncilService::listAttendees(copy.id);
    ASSERT_EQ(attendees.size(), 1);
    EXPECT_EQ(attendees[0].name, QStringLiteral("김철수"));
    // The signature is null in the copy, not an empty string. Copying into an open editor behaves
    // differently and keeps it, as a later test checks.
    EXPECT_EQ(attendees[0].signature, std::nullopt);
    EXPECT_EQ(SafetyCouncilService::listExtraRows(copy.id).size(), 1);
}

TEST_F(SafetyCouncilScreens, ANewEditorStoresItsRowAtOnceWithTodayAndTheDefaultPlace)
{
    bool closed = false;
    auto editor = openEditor(std::nullopt, &closed);
    // The id exists before anything is saved: opening a new editor already creates the row, and
    // the default place is stored with it.
    ASSERT_TRUE(editor->docId());
    const SafetyCouncilLog row = stored(*editor->docId());
    EXPECT_EQ(row.meetDate, kToday);
    EXPECT_EQ(row.place, QStringLiteral("현장 회의실"));
    // Nothing has been entered yet, so these are blank rows offered for filling in.
    EXPECT_EQ(editor->attendees()->count(), 8);
    EXPECT_EQ(editor->extraLines().size(), 2);
    ASSERT_TRUE(editor->copyButton());
    editor->backButton()->click();
    EXPECT_TRUE(closed);
}

TEST_F(SafetyCouncilScreens, StoredPlaceNullOpensTheDefaultAndEmptyStaysEmpty)
{
    // Null means the place was never set; an empty string means somebody cleared it. Only the
    // first may be replaced by the default when the editor opens.
    const SafetyCouncilLog unset = addLog(QDate(2025, 3, 4), {}, std::nullopt);
    const SafetyCouncilLog blank = addLog(QDate(2025, 3, 5), {}, QString());
    EXPECT_EQ(openEditor(stored(unset.id))->placeField()->text(), QStringLiteral("현장 회의실"));
    auto editor = openEditor(stored(blank.id));
    EXPECT_EQ(editor->placeField()->text(), QString());
    // Stored minutes get no copy button at all, so callers must expect a null pointer here.
    EXPECT_EQ(editor->copyButton(), nullptr);
}

TEST_F(SafetyCouncilScreens, SavingStoresTheFormsRowsAndFiveStatutoryEntries)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4), QStringLiteral("제 7 차"));
    SafetyCouncilService::replaceAttendees(
        log.id,
        {{.name = QStringLiteral("김철수")}, {.name = QStringLiteral("이영희")}, {.name = QStringLiteral("박민수")}});
    bool closed = false;
    auto editor = openEditor(stored(log.id), &closed);
    // The three stored attendees are topped up with blank rows to eight and keep their positions,
    // so index 3 is the first blank row.
    ASSERT_EQ(editor->attendees()->count(), 8);
    EXPECT_EQ(editor->attendees()->entries()[2].name, QStringLiteral("박민수"));
    ASSERT_GE(editor->extraLines().size(), 2);

    editor->setExtraLine(0, {{}, {}, QStringLiteral("비고만")});
    editor->setExtraLine(1, {QStringLiteral(" "), {}, {}});
    // Signs the first blank row without naming it. A signature alone is enough to keep a row, so
    // four attendees are stored, and the other four blank rows are not.
    editor->attendees()->signatureCell(3)->setSignature(QStringLiteral("c2lnbg=="));
    editor->decisionField(1)->setPlainText(QStringLiteral("  무전기 3번 채널  "));
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));

    const QList<SafetyCouncilExtraRow> extras = SafetyCouncilService::listExtraRows(log.id);
    ASSERT_EQ(extras.size(), 1);
    EXPECT_EQ(extras[0].note, QStringLiteral("비고만"));
    // A field left empty is stored as null, not as an empty string.
    EXPECT_EQ(extras[0].item, std::nullopt);
    const QList<SafetyCouncilAttendee> attendees = SafetyCouncilService::listAttendees(log.id);
    ASSERT_EQ(attendees.size(), 4);
    EXPECT_EQ(attendees[3].name, std::nullopt);
    EXPECT_EQ(attendees[3].signature, QStringLiteral("c2lnbg=="));

    // Read as raw JSON to check the stored form itself. All five entries are written although only
    // one was filled; an untouched entry holds empty strings under both keys.
    const QJsonArray statutory = test::storedRow(SafetyCouncilLog::table, log.id).value("statutory").toArray();
    ASSERT_EQ(statutory.size(), 5);
    EXPECT_EQ(statutory[1].toObject().value("decision").toString(), QStringLiteral("무전기 3번 채널"));
    EXPECT_EQ(statutory[4].toObject(), (QJsonObject{{"decision", ""}, {"note", ""}}));
}

TEST_F(SafetyCouncilScreens, AfterAFailedLoadSavingIsRefusedAndTheStoredRowsStay)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4), QStringLiteral("제 7 차"));
    SafetyCouncilService::replaceAttendees(log.id, {{.name = QStringLiteral("김철수")}});
    // Set before the editor opens, because the attendees are read while it prepares. Only that
    // read fails; the minutes themselves are still found.
    backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, SafetyCouncilAttendee::table, "GET"); });
    bool closed = false;
    auto editor = openEditor(stored(log.id), &closed);
    EXPECT_TRUE(editor->hasLoadFailed());
    EXPECT_TRUE(toastText(editor.get()).startsWith(QStringLiteral("불러오기 실패: ")));
    // The backend accepts requests again, so the refusal checked next must come from the editor
    // itself. Saving now would put the form's unloaded rows in place of the stored attendee.
    backend.refuseWhen({});

    editor->saveButton()->click();
    EXPECT_EQ(toastText(editor.get()), DocEditor::refusedAfterFailedLoad);
    EXPECT_FALSE(closed);
    EXPECT_EQ(SafetyCouncilService::listAttendees(log.id).size(), 1);
}

TEST_F(SafetyCouncilScreens, CopyOffersOnlyOtherMinutesWithContentAndMovesTheDate)
{
    // Date, place and five blank statutory entries do not count as content, since an untouched new
    // document has as much. One statutory note is enough to make `withNote` a candidate.
    const SafetyCouncilLog placeOnly{.id = "w",
                                     .meetDate = QDate(2025, 3, 1),
                                     .place = QStringLiteral("현장 회의실"),
                                     .statutory = SafetyCouncilLog::pad({})};
    SafetyCouncilLog withNote = placeOnly;
    withNote.id = "x";
    withNote.statutory = SafetyCouncilLog::pad({{{}, QStringLiteral("비고")}});
    SafetyCouncilLog bare{.id = "y", .place = QStringLiteral("현장")};
    // A time of only spaces counts as blank, so `bare` is not offered either.
    bare.meetTime = QStringLiteral(" ");
    EXPECT_EQ(SafetyCouncilWrite::copyCandidates({placeOnly, withNote, bare}, std::nullopt).size(), 1);

    const SafetyCouncilLog earlier = addLog(QDate(2025, 2, 11), QStringLiteral("제 6 차"));
    SafetyCouncilService::replaceAttendees(
        earlier.id, {{.name = QStringLiteral("김철수"), .signature = QStringLiteral("c2lnbg==")}});
    auto editor = openEditor(std::nullopt);
    // The editor's own new row has only its place: it is never offered anyway.
    const QList<SafetyCouncilLog> own{stored(*editor->docId())};
    // No id is excluded here, so the empty result rests on the content check alone.
    EXPECT_TRUE(SafetyCouncilWrite::copyCandidates(own, std::nullopt).isEmpty());

    // Started before copyFromCouncil(), because the dialog may hold that call in its own event
    // loop. The timer looks for a visible dialog every millisecond, then stops and deletes itself
    // before pressing the button, so it answers only once.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<DocCopyDialog*>(w); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                // Row 0 is the February log, the only other minutes stored for this site.
                dialog->setTicked(0, true);
                dialog->copyButton()->click();
                return;
            }
    });
    poll->start(1);
    editor->copyFromCouncil();
    ASSERT_TRUE(
        test::waitUntil([&] { return editor->attendees()->entries().value(0).name == QStringLiteral("김철수"); }));
    // The date of the source replaces today's date, unlike a copy made from the list.
    EXPECT_EQ(editor->meetDate(), QDate(2025, 2, 11));
    EXPECT_EQ(editor->roundField()->text(), QStringLiteral("제 6 차"));
    EXPECT_EQ(editor->attendees()->count(), 8);
    EXPECT_EQ(editor->attendees()->entries()[0].signature, QStringLiteral("c2lnbg=="));
    EXPECT_EQ(toastText(editor.get()),
              QStringLiteral("안전보건협의체 회의록 내용을 복사했습니다. 수정 후 저장하세요."));
}

TEST_F(SafetyCouncilScreens, AttendeesWrapSignAsSignedAndComeBackAtTheirPlaceAfterUndo)
{
    auto editor = openEditor(std::nullopt);
    AttendeeTable* table = editor->attendees();
    ASSERT_TRUE(qobject_cast<GrowingTextEdit*>(table->nameInput(0))) << "work type and name wrap and grow";
    EXPECT_EQ(table->nameField(0), nullptr);
    EXPECT_EQ(table->profilesButton()->text(), QStringLiteral("＋ 근로자정보"));

    // Eight rows with only 1 and 5 filled. The blanks between them make it visible whether undo
    // restores the row at index 5 or merely appends it.
    table->setEntries({{},
                       {QStringLiteral("철근"), QStringLiteral("김철수"), {}},
                       {},
                       {},
                       {},
                       {QStringLiteral("전기"), QStringLiteral("이영희"), {}},
                       {},
                       {}});
    table->removeAt(5);
    EXPECT_EQ(table->count(), 7);
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("이영희 삭제됨"));
    Toast* undo = Toast::current(editor->window());
    ASSERT_TRUE(undo);
    undo->findChild<QPushButton*>("toastAction")->click();
    ASSERT_EQ(table->count(), 8);
    EXPECT_EQ(table->entries()[5].name, QStringLiteral("이영희"));
    // The removed row is blank, so the message falls back to a general word instead of a name. The
    // other rows move up: 김철수 is now at 0 and 이영희 at 4.
    table->removeAt(0);
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("참석자 삭제됨"));

    // The roster's workers go into the first blank rows.
    table->applyRosterAnswer(QList<TbmWorker>{{.workType = QStringLiteral("형틀"), .name = QStringLiteral("박민수")}});
    EXPECT_EQ(table->entries()[0].name, QStringLiteral("김철수"));
    EXPECT_EQ(table->entries()[1].name, QStringLiteral("박민수"));
    // Seven rows are on screen, but only the filled ones are collected: 0, 1 and 4.
    EXPECT_EQ(editor->collectAttendees().size(), 3);
}

TEST_F(SafetyCouncilScreens, TheHeaderFoldsCopyDownloadAndPrintIntoMoreBelow950)
{
    auto editor = openEditor(std::nullopt);
    // The header spans the page less its side margins (16 each).
    for (const auto& [width, folded] : {std::pair{950 + 32, false}, {949 + 32, true}}) {
        // Window widths of 982 and 981 leave 950 and 949 for the header, one pixel on either side
        // of the limit.
        SCOPED_TRACE(width);
        editor->resize(width, 900);
        // `folded` is copied by name because a structured binding cannot be captured implicitly
        // before C++20.
        ASSERT_TRUE(test::waitUntil([&, folded = folded] { return editor->moreButton()->isVisible() == folded; }));
        for (QPushButton* button : {editor->copyButton(), editor->downloadButton(), editor->printButton()})
            EXPECT_EQ(button->isVisible(), !folded) << button->text().toStdString();
        // Saving stays in the header at both widths.
        EXPECT_TRUE(editor->saveButton()->isVisible());
    }
    QStringList entries;
    for (QAction* action : editor->moreMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"복사", "PDF 다운로드", "인쇄"}));

    // The local name hides the fixture's stored(), hence `this->`. The row created by the first
    // editor is reopened as existing minutes.
    auto stored = openEditor(this->stored(*editor->docId()));
    stored->resize(949 + 32, 900);
    ASSERT_TRUE(test::waitUntil([&] { return stored->moreButton()->isVisible(); }));
    QStringList storedEntries;
    for (QAction* action : stored->moreMenu()->actions())
        storedEntries << action->text();
    EXPECT_EQ(storedEntries, (QStringList{"PDF 다운로드", "인쇄"})) << "copying is offered to new minutes only";
}

TEST_F(SafetyCouncilScreens, ScreenshotsOfTheEditorAndTheMonthList)
{
    const SafetyCouncilLog a = addLog(QDate(2025, 3, 4), QStringLiteral("제 7 차"));
    addLog(QDate(2025, 3, 18), QStringLiteral("제 8 차"));
    addLog(QDate(2025, 2, 18), QStringLiteral("제 6 차"));
    auto tab = openTab();
    // One row per minutes of the month, each whole in the page with its subtitle and actions.
    const QList<SafetyCouncilLog> shown = tab->shown();
    ASSERT_EQ(shown.size(), 2);
    // The frames are found by object name and compared by index with shown(), so this also checks
    // that rows appear in list order. The February log must not add a third.
    const QList<QFrame*> rows = tab->findChildren<QFrame*>(QStringLiteral("docRow"));
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(wholeIn(rows[i], tab.get())) << i;
        EXPECT_TRUE(labelTexts(rows[i]).contains(SafetyCouncilTab::subtitle(shown[i])))
            << labelTexts(rows[i]).join('|').toStdString();
        for (const QString& action : {QStringLiteral("PDF"), QStringLiteral("복사"), QStringLiteral("수정")})
            EXPECT_TRUE(buttonShown(rows[i], action)) << action.toStdString();
    }
    test::saveShot(tab.get(), QStringLiteral("council_list.png"));

    SafetyCouncilService::replaceAttendees(a.id,
                                           {{.workType = QStringLiteral("철근"), .name = QStringLiteral("김철수")}});
    auto editor = openEditor(stored(a.id));
    editor->writerField()->setText(QStringLiteral("홍길동"));
    editor->decisionField(0)->setPlainText(QStringLiteral("도급인 07:00, 관계수급인 07:30 작업 시작"));
    EXPECT_EQ(editor->roundField()->text(), QStringLiteral("제 7 차"));
    EXPECT_EQ(editor->meetTimeField()->text(), QStringLiteral("14:00~14:40"));
    for (QWidget* field :
         std::initializer_list<QWidget*>{editor->roundField(), editor->writerField(), editor->placeField(),
                                         editor->attendeeCountField(), editor->meetTimeField()})
        EXPECT_TRUE(wholeIn(field, editor.get())) << field->metaObject()->className();
    // Checked less strictly than the fields above: it must not be hidden, but it may lie below the
    // visible part of the page.
    EXPECT_TRUE(editor->decisionField(0)->isVisibleTo(editor.get()));
    ASSERT_GE(editor->attendees()->entries().size(), SafetyCouncilWrite::minAttendeeRows);
    EXPECT_EQ(editor->attendees()->entries()[0].name, QStringLiteral("김철수"));
    GrowingTextEdit* attendee = nullptr;
    // Looks for the name in the input widgets themselves, since entries() alone would not prove
    // that it is displayed.
    for (GrowingTextEdit* field : editor->findChildren<GrowingTextEdit*>())
        if (field->text() == QStringLiteral("김철수"))
            attendee = field;
    ASSERT_NE(attendee, nullptr) << "the stored attendee is shown in a field";
    EXPECT_TRUE(attendee->isVisibleTo(editor.get()));
    test::saveShot(editor.get(), QStringLiteral("council_editor.png"));
    // The long company name has to wrap at the narrow width set next, which forces the first row
    // to grow and push the others down.
    editor->attendees()->setEntries(
        {{QStringLiteral("(주)한빛종합건설 전기공사 협력업체"), QStringLiteral("김철수"), {}}, {}, {}});
    editor->resize(949 + 32, 900);
    // Grown inputs settle their rows over a few passes of the event loop.
    AttendeeTable* table = editor->attendees();
    // Settled means that the third row has been moved off the top and the table is at least as
    // tall as it asks to be. Scrolling earlier would use an outdated maximum.
    EXPECT_TRUE(test::waitUntil(
        [&] { return table->nameInput(2)->parentWidget()->y() > 0 && table->height() >= table->sizeHint().height(); }));
    QScrollArea* scroll = editor->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    test::saveShot(editor.get(), QStringLiteral("council_editor_949.png"));
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// The list puts the editor away the moment it leaves: "저장 완료" belongs to the window, or
// it would go with the editor before anyone read it.
TEST_F(SafetyCouncilScreens, TheSavedMessageOutlivesTheEditorTheListPutsAway)
{
    auto tab = openTab();
    tab->openNew();
    ASSERT_TRUE(test::waitUntil([&] { return tab->editor() != nullptr; }));
    // A QPointer turns null when its object is destroyed, which lets the wait below notice that
    // the tab has deleted the editor.
    QPointer<SafetyCouncilWrite> editor = qobject_cast<SafetyCouncilWrite*>(tab->editor());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    editor->writerField()->setText(QStringLiteral("안전관리자"));
    editor->saveButton()->click();
    // Waits for the list to reload as well, so the message is checked after everything that could
    // have removed it.
    ASSERT_TRUE(test::waitUntil([&] { return editor.isNull() && !tab->isLoading(); }));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("저장 완료"));
}

} // namespace
} // namespace veltaro
