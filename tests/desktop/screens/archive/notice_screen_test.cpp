/*
 * Checks the notice board from the list and preview through downloads to the editor that writes
 * notices, against an embedded backend with scripted failures where needed. Notices and
 * attachments are usually created through the service first, and the board is opened after that so
 * its load finds them. Selecting a notice starts a second load for its attachments, which must end
 * before ticks, buttons or downloads are used. The editor belongs to the board: it exists after
 * create or edit is started and is gone after a complete save or a change of selection. For that
 * reason the tests treat a null editor as the sign that saving is over, and do not touch the old
 * pointer afterwards.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/notice_editor.h"
#include "desktop/screens/archive/notice_screen.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "platform/http/http_types.h"
#include "services/archive/notice_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/picked_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/upload_requests.h"
#include "support/wait.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// Returns an empty string for a file that cannot be opened as well as for an empty one. Compare it
// with text that is not empty, or a missing file would pass.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts as an administrator, who may write notices. A test about other roles signs in someone
// else after it has set up its data.
struct NoticeBoard : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;

    NoticeBoard()
    {
        // The byline check expects this very minute, 09:05. A change of the start time has to be
        // made there as well.
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
    }
    // Gives the real time back to the tests that follow.
    ~NoticeBoard() override { test::unpinClock(); }

    // Opens the board once its list has loaded. No notice is selected yet, so the preview shows
    // its placeholder.
    std::unique_ptr<NoticeScreen> openBoard()
    {
        auto board = std::make_unique<NoticeScreen>();
        board->setStyleSheet(AppTheme::desktopTheme().styleSheet); // as the program shows it
        board->resize(1200, 800);
        board->show();
        EXPECT_TRUE(test::waitUntil([&] { return !board->isLoading(); }));
        return board;
    }

    // Selects by position in the board's order, in which a pinned notice comes first, not by order
    // of creation. A failed wait ends just this helper.
    static void selectAndWait(NoticeScreen& board, int index)
    {
        board.select(board.notices().at(index));
        ASSERT_TRUE(test::waitUntil([&] { return !board.isLoadingAttachments(); }));
    }

    // Returns null when no button with exactly this text is visible within the root. Tests use
    // that null to show that an action is not offered, so a changed button text would let such a
    // check pass without meaning.
    static QPushButton* visibleButton(QWidget* root, const QString& text)
    {
        // isVisibleTo asks whether the button would show if the root does, so a hidden button
        // still in the widget tree is not counted.
        for (QPushButton* button : root->findChildren<QPushButton*>())
            if (button->text() == text && button->isVisibleTo(root))
                return button;
        return nullptr;
    }

    // A missing label yields an empty string, so a comparison fails with a readable message
    // instead of crashing on null.
    static QString labelText(QWidget* root, const char* name)
    {
        auto* label = root->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

TEST(NoticeFormats, SizesDatesAndIcons)
{
    // Covers both sides of the first step: 1023 stays in bytes and 1024 turns into 1.0 KB. From
    // there one decimal is shown, as in 1536 / 1024 = 1.5. An unknown size gives empty text, which
    // keeps it apart from a real size of 0.
    const QList<std::pair<std::optional<qint64>, QString>> sizes = {
        {std::nullopt, ""}, {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(NoticeScreen::fmtSize(bytes), text);
    EXPECT_EQ(NoticeScreen::fmtDate(QDateTime(QDate(2025, 3, 7), QTime(9, 5))), "2025.03.07 09:05");

    // The extension decides, in any case, so "a.PDF" counts as pdf. A name without one, such as
    // README, falls to other.
    const QList<std::pair<QString, FileKind>> kinds = {
        {"a.PDF", FileKind::pdf},           {"b.xlsm", FileKind::table},      {"c.hwpx", FileKind::article},
        {"Drawing.DWG", FileKind::drawing}, {"notes.txt", FileKind::snippet}, {"README", FileKind::other},
        {"archive.egg", FileKind::archive}, {"x.docx", FileKind::document},   {"photo.bmp", FileKind::image},
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(fileKindOf(name), kind) << name.toStdString();
    EXPECT_EQ(NoticeScreen::importanceColor(NoticeImportance::important), QColor(0xC7, 0x77, 0x00));
}

TEST_F(NoticeBoard, AdministratorReadsTheSelectedNoticeWithItsAttachments)
{
    // The normal notice is created first and the pinned one second. The service returns the new
    // id, which the attachments need.
    NoticeService::createNotice(QStringLiteral("일반 공지"), "", NoticeImportance::normal, false);
    const QString pinned = NoticeService::createNotice(QStringLiteral("동절기 안전수칙"),
                                                       QStringLiteral("1. 결빙 구간 확인\n2. 난방기구 점검"),
                                                       NoticeImportance::urgent, true);
    NoticeService::uploadAttachment(pinned, test::picked(QStringLiteral("동절기_점검표.xlsx"), QByteArray(1536, 'x')));
    NoticeService::uploadAttachment(pinned, test::picked(QStringLiteral("안내문.pdf"), "%PDF"));

    auto board = openBoard();
    ASSERT_EQ(board->notices().size(), 2);
    // Compared by id, so the check does not depend on the title.
    EXPECT_EQ(board->notices().first().id, pinned);
    EXPECT_TRUE(visibleButton(board.get(), QStringLiteral("새 공지")));
    EXPECT_EQ(labelText(board.get(), "noticePlaceholder"), QStringLiteral("왼쪽에서 공지를 선택하세요."));

    selectAndWait(*board, 0);
    EXPECT_EQ(labelText(board.get(), "noticeTitle"), QStringLiteral("동절기 안전수칙"));
    EXPECT_EQ(labelText(board.get(), "noticeByline"), QStringLiteral("본사 관리자 · 2025.03.07 09:05"));
    EXPECT_TRUE(visibleButton(board.get(), QStringLiteral("수정")));
    EXPECT_TRUE(visibleButton(board.get(), QStringLiteral("삭제")));
    ASSERT_EQ(board->attachments().size(), 2);
    QPushButton* downloadTicked = visibleButton(board.get(), QStringLiteral("선택 다운로드"));
    ASSERT_TRUE(downloadTicked);
    // With nothing ticked the button is there but disabled.
    EXPECT_FALSE(downloadTicked->isEnabled());
    board->findChildren<QCheckBox*>().first()->click();
    // Looked up again by its text, so the check does not depend on the earlier pointer still being
    // valid after the tick.
    EXPECT_TRUE(visibleButton(board.get(), QStringLiteral("선택 다운로드"))->isEnabled());
    test::saveShot(board.get(), "notice_board.png");
}

// What the user sees under the program's style sheet: the chosen notice and a ticked file
// are tinted, and each importance has its own colour.
TEST_F(NoticeBoard, TheChosenNoticeATickedFileAndEachImportanceShowInTheirColours)
{
    NoticeService::createNotice(QStringLiteral("일반"), "", NoticeImportance::normal, false);
    NoticeService::createNotice(QStringLiteral("중요"), "", NoticeImportance::important, false);
    // Pinned as well as urgent, which puts it at index 0, the row selected below.
    const QString urgent = NoticeService::createNotice(QStringLiteral("긴급"), "", NoticeImportance::urgent, true);
    NoticeService::uploadAttachment(urgent, test::picked(QStringLiteral("a.pdf"), "%PDF"));
    auto board = openBoard();
    selectAndWait(*board, 0);
    board->setTicked(board->attachments().first().id, true);
    // Widgets dropped by a redraw with deleteLater stay children until this event is handled.
    // Without the call, findChildren could still return old rows and badges and upset the counts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Samples the drawn widget near its left edge at half height, a spot meant to hold background
    // and not text. A change of the row's border or padding may call for another spot.
    const auto fill = [](QWidget* widget) { return widget->grab().toImage().pixelColor(4, widget->height() / 2); };
    QList<QColor> rowFills;
    for (QWidget* row : board->findChildren<QWidget*>("noticeRow"))
        rowFills << fill(row);
    // The list also fixes the order and number of rows: the selected one is tinted and the other
    // two stay white.
    EXPECT_EQ(rowFills, (QList<QColor>{AppColors::noticeSelected, Qt::white, Qt::white}));
    auto* ticked = board->findChild<QWidget*>("noticeAttachmentRow");
    ASSERT_TRUE(ticked);
    EXPECT_EQ(fill(ticked), AppColors::noticeTicked);

    const QMap<QString, QColor> inks{
        {"긴급", AppColors::error}, {"중요", AppColors::noticeImportant}, {"일반", AppColors::secondaryText}};
    int badges = 0;
    for (QLabel* badge : board->findChildren<QLabel*>("importanceBadge")) {
        // Makes Qt apply the style sheet now, so that the palette holds the colour of the badge.
        badge->ensurePolished();
        EXPECT_EQ(badge->palette().color(badge->foregroundRole()), inks.value(badge->text()))
            << badge->text().toStdString();
        ++badges;
    }
    // Three rows and the selected notice's preview give 3 + 1 badges. The count also keeps the
    // loop from passing with nothing checked.
    EXPECT_EQ(badges, 4) << "three rows and the preview";
}

TEST_F(NoticeBoard, OthersReadAndDownloadButNeverWrite)
{
    const QString id = NoticeService::createNotice(QStringLiteral("공지"), "", NoticeImportance::normal, false);
    NoticeService::uploadAttachment(id, test::picked("a.pdf", "A"));
    // The session changes after the notice exists and before the board opens, so the board is
    // built for the site manager.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("현장 소장"), "site_manager");

    auto board = openBoard();
    selectAndWait(*board, 0);
    EXPECT_EQ(labelText(board.get(), "noticeBody"), QStringLiteral("(내용 없음)"));
    for (const QString& word : {QStringLiteral("새 공지"), QStringLiteral("수정"), QStringLiteral("삭제")})
        EXPECT_FALSE(visibleButton(board.get(), word)) << word.toStdString();
    // Calls the action directly, without its button. Hiding the button is not enough: the call
    // itself must refuse and create no editor.
    board->startCreate();
    EXPECT_FALSE(board->editor());

    board->setTicked(board->attachments().first().id, true);
    system->folderToChoose = folder.path();
    board->downloadSelected();
    // Waits for the toast, which comes after the file has been written, so the file can be read
    // next.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(board.get()).contains(QStringLiteral("저장 완료")); }));
    EXPECT_EQ(fileText(folder.file("a.pdf")), "A");
}

TEST_F(NoticeBoard, TickedDownloadsLoseNoFileAndStayInTheFolder)
{
    const QString id = NoticeService::createNotice(QStringLiteral("공지"), "", NoticeImportance::normal, false);
    // Six attachments for the naming rules. Two share a name, a third differs from them in case
    // alone, b.pdf is empty, and two carry path separators in their names.
    const QList<NoticeAttachment> attachments = {
        NoticeService::uploadAttachment(id, test::picked("a.pdf", "first")),
        NoticeService::uploadAttachment(id, test::picked("b.pdf", "")),
        NoticeService::uploadAttachment(id, test::picked("a.pdf", "second")),
        NoticeService::uploadAttachment(id, test::picked("A.pdf", "third")),
        NoticeService::uploadAttachment(id, test::picked(QStringLiteral("..\\x.pdf"), "x")),
        NoticeService::uploadAttachment(id, test::picked(QStringLiteral("../../y"), "y")),
    };
    // A file left from before has the same name as the first attachment. Numbers are given only
    // for clashes within one run, so this file is replaced.
    QFile before(folder.file("a.pdf"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("from an earlier run");
    // Closing writes the buffered text out, so the old file really has content when the download
    // starts.
    before.close();

    const FolderDownload result = NoticeService::downloadToFolder(folder.path(), attachments);
    // The empty b.pdf counts as failed, which leaves 6 - 1 = 5 saved. The summary names the failed
    // file.
    EXPECT_EQ(result.summary(folder.path()), QStringLiteral("5개 저장, 실패 1개 (b.pdf)"));
    EXPECT_EQ(fileText(folder.file("a.pdf")), "first") << "a file from before the run is replaced";
    EXPECT_EQ(fileText(folder.file("a (2).pdf")), "second");
    // Case is ignored when names are compared, so A.pdf clashes with a.pdf. Since "a (2).pdf" is
    // taken as well, it gets number 3 and keeps its own spelling.
    EXPECT_EQ(fileText(folder.file("A (3).pdf")), "third");
    // Each slash or backslash becomes an underscore, so the names can no longer point out of the
    // folder: "../../y" turns into ".._.._y".
    EXPECT_EQ(fileText(folder.file(".._x.pdf")), "x");
    EXPECT_EQ(fileText(folder.file(".._.._y")), "y");
    // Hidden files are included because two of the names start with a dot. Five entries also mean
    // that the failed b.pdf left no empty file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // Without failures the summary takes another form and names the folder.
    const FolderDownload clean{2, {}};
    EXPECT_EQ(clean.summary("/tmp/x"), QStringLiteral("2개 저장 완료 → /tmp/x"));
}

TEST_F(NoticeBoard, TheBoardReportsTicksThatFailed)
{
    const QString id = NoticeService::createNotice(QStringLiteral("공지"), "", NoticeImportance::normal, false);
    NoticeService::uploadAttachment(id, test::picked("a.pdf", "a"));
    // An attachment without content is stored, but its download counts as failed.
    NoticeService::uploadAttachment(id, test::picked("b.pdf", ""));
    NoticeService::uploadAttachment(id, test::picked("c.pdf", "c"));
    auto board = openBoard();
    selectAndWait(*board, 0);
    // Nothing is ticked yet, so the message comes at once and no folder has to be chosen.
    board->downloadSelected();
    EXPECT_EQ(toastText(board.get()), QStringLiteral("다운로드할 파일을 선택하세요."));
    for (const NoticeAttachment& attachment : board->attachments())
        board->setTicked(attachment.id, true);
    system->folderToChoose = folder.path();
    // Goes through the button, which the ticks have enabled. The folder for the fake dialog has to
    // be set before the click.
    visibleButton(board.get(), QStringLiteral("선택 다운로드"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(board.get()).contains(QStringLiteral("실패")); }));
    EXPECT_EQ(toastText(board.get()), QStringLiteral("2개 저장, 실패 1개 (b.pdf)"));
    EXPECT_EQ(system->dialogTitles.last(), QStringLiteral("저장 폴더 선택"));
}

TEST_F(NoticeBoard, OneAttachmentIsSavedWhereTheUserSays)
{
    const QString id = NoticeService::createNotice(QStringLiteral("공지"), "", NoticeImportance::normal, false);
    NoticeService::uploadAttachment(id, test::picked(QStringLiteral("도면.dwg"), "dwg"));
    NoticeService::uploadAttachment(id, test::picked("empty.txt", ""));
    auto board = openBoard();
    selectAndWait(*board, 0);
    // The user's choice of file in the save dialog. It differs from the attachment's name on
    // purpose: the content goes to the chosen path, while the message names the attachment.
    system->saveTarget = folder.file("saved.dwg");
    board->download(board->attachments().at(0));
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(board.get()).isEmpty(); }));
    EXPECT_EQ(toastText(board.get()), QStringLiteral("저장 완료: 도면.dwg"));
    EXPECT_EQ(fileText(folder.file("saved.dwg")), "dwg");
    EXPECT_EQ(system->dialogTitles.last(), QStringLiteral("저장 위치 선택"));

    board->download(board->attachments().at(1));
    // Waits for the start of the new message, because the toast of the first download may still be
    // showing and a wait for any text would end too early.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(board.get()).startsWith(QStringLiteral("파일 내용이")); }));
    EXPECT_EQ(toastText(board.get()), QStringLiteral("파일 내용이 비어 있습니다: empty.txt"));
}

TEST_F(NoticeBoard, DeletingTheSelectedNoticeShowsThePlaceholder)
{
    NoticeService::createNotice(QStringLiteral("남는 공지"), "", NoticeImportance::normal, false);
    // Pinned, so that it stands at index 0 and is the one selected for deletion.
    const QString gone = NoticeService::createNotice(QStringLiteral("지울 공지"), "", NoticeImportance::normal, true);
    auto board = openBoard();
    selectAndWait(*board, 0);
    // The confirmation is answered in advance, since the dialog opens during the click.
    test::answerNextDialog("actionButton");
    visibleButton(board.get(), QStringLiteral("삭제"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(board.get()) == QStringLiteral("삭제했습니다."); }))
        << toastText(board.get()).toStdString() << board->notices().size();
    EXPECT_EQ(board->notices().size(), 1);
    // The board drops its selection along with the notice, so the preview has nothing stale to
    // show.
    EXPECT_FALSE(board->selected());
    EXPECT_EQ(labelText(board.get(), "noticePlaceholder"), QStringLiteral("왼쪽에서 공지를 선택하세요."));

    // A delete the rules refuse changes no row: that is shown, not a success.
    backend.intercept([](const HttpRequest& request) -> std::optional<HttpResponse> {
        // The board deletes by a PATCH on the notices. An answer of 200 with an empty list means
        // that the request went through but matched no row.
        if (request.method == "PATCH" && request.url.path().endsWith("/notices"))
            return HttpResponse{200, {{"Content-Type", "application/json"}}, "[]"};
        // Requests without an answer here go on to the backend, so loading the notice and its
        // attachments still works.
        return std::nullopt;
    });
    selectAndWait(*board, 0);
    test::answerNextDialog("actionButton");
    visibleButton(board.get(), QStringLiteral("삭제"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(board.get()) == NoticeService::notDeletedMessage; }))
        << toastText(board.get()).toStdString();
    // The refused delete must leave the notice in the list.
    EXPECT_EQ(board->notices().size(), 1);
    EXPECT_NE(gone, QString());
}

TEST_F(NoticeBoard, ATitleOfBlanksIsRefused)
{
    auto board = openBoard();
    board->startCreate();
    ASSERT_TRUE(board->editor());
    EXPECT_EQ(board->editor()->headingText(), QStringLiteral("새 공지"));
    EXPECT_EQ(board->editor()->importanceBox()->currentText(), QStringLiteral("일반"));
    EXPECT_FALSE(board->editor()->pinnedBox()->isChecked());
    // Blanks alone count as no title. The refusal is read straight after the click, and the empty
    // list shows that nothing was sent to be stored.
    board->editor()->titleField()->setText("   ");
    board->editor()->submitButton()->click();
    EXPECT_EQ(toastText(board.get()), QStringLiteral("제목을 입력하세요."));
    EXPECT_FALSE(board->editor()->isSaving());
    EXPECT_TRUE(NoticeService::listNotices().isEmpty());
}

// The importance list opens with its three choices in full, without scroll arrows.
TEST_F(NoticeBoard, TheImportanceListShowsItsThreeChoicesWithoutScrolling)
{
    auto board = openBoard();
    board->startCreate();
    QComboBox* box = board->editor()->importanceBox();
    // The box must be on screen before its popup is opened.
    ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The view sits inside a separate popup window. That window is what has to be visible, and it
    // is also where the scroll arrows live.
    QWidget* popup = view->window();
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    test::settle();
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) {
        const QRect item = view->visualRect(box->model()->index(i, 0));
        // A choice counts as shown only if its whole rectangle lies in the viewport, so a row that
        // is cut off would be missing from the list.
        if (view->viewport()->rect().contains(item))
            shown << box->itemText(i);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("일반"), QStringLiteral("중요"), QStringLiteral("긴급")}));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    for (QWidget* part : popup->findChildren<QWidget*>())
        if (QByteArray(part->metaObject()->className()) == "QComboBoxPrivateScroller") {
            EXPECT_FALSE(part->isVisible()) << "a scroll arrow is shown";
        }
    test::saveShot(popup, "notice_importance_list.png");
    // Closes the popup before the board that owns it is destroyed.
    box->hidePopup();
}

// A body pasted past what the server takes stops at the bound with the words that say so,
// and the notice publishes whole.
TEST_F(NoticeBoard, ABodyPastTheBoundStopsThereAndPublishes)
{
    auto board = openBoard();
    board->startCreate();
    NoticeEditor* editor = board->editor();
    editor->titleField()->setText(QStringLiteral("긴 공지"));
    editor->bodyField()->setFocus();
    // Inserts 100 characters more than fit in one go. Typing one character at a time would not
    // show how a long paste is cut.
    editor->bodyField()->insertPlainText(QString(TextBounds::documentText + 100, QChar(u'가'))); // as a paste
    ASSERT_TRUE(
        test::waitUntil([&] { return toastText(board.get()) == QStringLiteral("32,767자까지 입력할 수 있습니다"); }));
    // The text is cut to the bound, not rejected: 100 characters are lost and the rest stays.
    EXPECT_EQ(editor->bodyField()->toPlainText().size(), TextBounds::documentText);
    test::saveShot(board->window(), "notice_body_at_bound.png");
    editor->submitButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return board->notices().size() == 1; }));
    // Reads the length back from the board, so the server has taken the whole text up to the
    // bound.
    EXPECT_EQ(board->notices().first().body.size(), TextBounds::documentText);
}

TEST_F(NoticeBoard, PublishingThreeFilesMovesTheGaugeAndClosesTheEditor)
{
    auto board = openBoard();
    board->startCreate();
    NoticeEditor* editor = board->editor();
    // Title and body carry blanks at both ends, which the saved notice must no longer have.
    editor->titleField()->setText(QStringLiteral("  3월 안전교육  "));
    editor->bodyField()->setPlainText(QStringLiteral(" 전원 참석 "));
    // The box lists normal, important and urgent in that order, so index 2 is urgent.
    editor->importanceBox()->setCurrentIndex(2);
    editor->pinnedBox()->setChecked(true);
    editor->addFiles({test::picked("a.pdf", "a"), test::picked("b.xlsx", "b"), test::picked("c.hwp", "c")});
    QStringList gauge;
    // Connected before the click, so the first step is not missed. The editor serves as the
    // context, so the connection ends when the board drops it.
    QObject::connect(editor, &NoticeEditor::progressChanged, editor,
                     [&] { gauge << editor->gaugePercentText() + " " + editor->gaugeCountText(); });
    editor->submitButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !board->editor() && toastText(board.get()) == QStringLiteral("공지를 발행했습니다."); }));
    // One step for each finished file, with the share rounded: 1/3 gives 33 and 2/3 gives 67.
    EXPECT_EQ(gauge, QStringList({"33% (1/3)", "67% (2/3)", "100% (3/3)"}));
    // The list is awaited separately, as the editor may close before the board has reloaded.
    ASSERT_TRUE(test::waitUntil([&] { return board->notices().size() == 1; }));
    const Notice notice = board->notices().first();
    EXPECT_EQ(notice.title, QStringLiteral("3월 안전교육"));
    EXPECT_EQ(notice.body, QStringLiteral("전원 참석"));
    EXPECT_EQ(notice.importance, NoticeImportance::urgent);
    EXPECT_TRUE(notice.isPinned);
    EXPECT_EQ(NoticeService::listAttachments(notice.id).size(), 3);
    EXPECT_FALSE(board->selected()) << "the selection does not move to the new notice";
}

TEST_F(NoticeBoard, AFailedUploadLeavesOnlyTheRestForTheRetry)
{
    std::atomic<int> uploads{0};
    backend.intercept([&](const HttpRequest& request) -> std::optional<HttpResponse> {
        // The order of the two conditions matters: the count goes up only for uploads to this
        // bucket. The second upload fails, once. The retry sends numbers 3 and 4, which pass.
        if (test::isUploadTo(request, NoticeService::bucket) && ++uploads == 2)
            return HttpResponse{
                503, {}, R"({"statusCode":"503","error":"unavailable","message":"잠시 후 다시 시도하세요"})"};
        return std::nullopt;
    });
    auto board = openBoard();
    board->startCreate();
    NoticeEditor* editor = board->editor();
    editor->titleField()->setText(QStringLiteral("점검 안내"));
    editor->addFiles({test::picked("a.pdf", "a"), test::picked("b.pdf", "b"), test::picked("c.pdf", "c")});
    editor->submitButton()->click();
    // The editor stays open after a failure, so its pointer may still be used here, unlike after a
    // complete save.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(toastText(board.get()), QStringLiteral("잠시 후 다시 시도하세요"));
    // The notice itself was created before the uploads began, so the editor now edits it instead
    // of writing a new one.
    EXPECT_EQ(editor->headingText(), QStringLiteral("공지 수정"));
    EXPECT_EQ(editor->submitButton()->text(), QStringLiteral("저장"));
    // Saving stops at the first failure. The file a.pdf is stored and has moved to the existing
    // attachments, while b.pdf failed and c.pdf was not sent. Both remain for the next try.
    EXPECT_EQ(editor->newFileNames(), QStringList({"b.pdf", "c.pdf"}));
    ASSERT_EQ(editor->existingAttachments().size(), 1);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("점검 안내"));

    editor->submitButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !board->editor(); }));
    const QList<Notice> notices = NoticeService::listNotices();
    // A second notice here would mean that the retry had created it again. The names below show
    // likewise that a.pdf was not uploaded twice.
    ASSERT_EQ(notices.size(), 1);
    QStringList names;
    for (const NoticeAttachment& attachment : NoticeService::listAttachments(notices.first().id))
        names << attachment.fileName;
    EXPECT_EQ(names, QStringList({"a.pdf", "b.pdf", "c.pdf"}));
}

TEST_F(NoticeBoard, EditingRemovesMarkedAttachmentsAndAddsNewOnes)
{
    const QString id =
        NoticeService::createNotice(QStringLiteral("공지"), QStringLiteral("본문"), NoticeImportance::important, false);
    NoticeService::uploadAttachment(id, test::picked("keep.pdf", "k"));
    NoticeService::uploadAttachment(id, test::picked("drop.pdf", "d"));
    NoticeService::uploadAttachment(id, test::picked("undo.pdf", "u"));
    auto board = openBoard();
    selectAndWait(*board, 0);
    // Ticks drop.pdf, the attachment about to be removed, to see that its tick goes away with it.
    board->setTicked(board->attachments().at(1).id, true);
    visibleButton(board.get(), QStringLiteral("수정"))->click();
    NoticeEditor* editor = board->editor();
    ASSERT_TRUE(editor);
    // The editor loads the existing attachments itself, so they have to arrive before any can be
    // marked.
    ASSERT_TRUE(test::waitUntil([&] { return editor->existingAttachments().size() == 3; }));
    EXPECT_EQ(editor->importanceBox()->currentText(), QStringLiteral("중요"));
    // Works on a copy of the list, so the indexes keep their meaning while marks are changed.
    const QList<NoticeAttachment> existing = editor->existingAttachments();
    editor->toggleRemoval(existing[1].id);
    // Marking is a toggle, so two calls on undo.pdf cancel out and only drop.pdf stays marked.
    editor->toggleRemoval(existing[2].id);
    editor->toggleRemoval(existing[2].id);
    EXPECT_FALSE(editor->isMarkedForRemoval(existing[2].id)) << "되돌리기 keeps it";
    editor->addFiles({test::picked("new.pdf", "n"), test::picked("dropped.pdf", "x")});
    // Index 1 is the second new file, dropped.pdf. It leaves the form before saving and is never
    // uploaded.
    editor->dropNewFile(1);
    QStringList gauge;
    QObject::connect(editor, &NoticeEditor::progressChanged, editor, [&] { gauge << editor->gaugeCountText(); });
    editor->titleField()->setText(QStringLiteral("수정된 공지"));
    editor->submitButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return !board->editor() && toastText(board.get()) == QStringLiteral("수정했습니다."); }));
    // The gauge counts removals as well as uploads: one removal and one new file make two steps.
    EXPECT_EQ(gauge, QStringList({"(1/2)", "(2/2)"}));
    // The board reloads the attachments after the editor has closed. Waiting for new.pdf in last
    // place makes sure that the new list is read, not the old one.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !board->attachments().isEmpty() && board->attachments().last().fileName == "new.pdf"; }));
    QStringList names;
    for (const NoticeAttachment& attachment : board->attachments())
        names << attachment.fileName;
    EXPECT_EQ(names, QStringList({"keep.pdf", "undo.pdf", "new.pdf"}));
    EXPECT_TRUE(board->tickedAttachments().isEmpty()) << "a removed attachment no longer counts as ticked";
    EXPECT_EQ(board->selected()->title, QStringLiteral("수정된 공지"));
}

TEST_F(NoticeBoard, SelectingAnotherNoticeDropsTheEditor)
{
    NoticeService::createNotice(QStringLiteral("하나"), "", NoticeImportance::normal, false);
    auto board = openBoard();
    board->startCreate();
    board->editor()->titleField()->setText(QStringLiteral("쓰다 만 공지"));
    // The unfinished form goes away without a question: no dialog answer is prepared here.
    selectAndWait(*board, 0);
    EXPECT_FALSE(board->editor());
    board->startCreate();
    EXPECT_EQ(board->editor()->titleField()->text(), QString()) << "a new form starts empty";
}

TEST_F(NoticeBoard, ScreenshotOfTheEditorMidSave)
{
    const QString id = NoticeService::createNotice(
        QStringLiteral("현장 출입 안내"), QStringLiteral("출입 시 안전모 착용"), NoticeImportance::important, true);
    NoticeService::uploadAttachment(id, test::picked(QStringLiteral("출입절차.pdf"), QByteArray(2048, 'p')));
    // Starts with no permits, so acquire() blocks until the test releases it. This works because
    // the request is handled off the test's thread, which goes on waiting and taking the picture.
    // It is also why the counter is atomic.
    QSemaphore held;
    std::atomic<int> uploads{0};
    backend.intercept([&](const HttpRequest& request) -> std::optional<HttpResponse> {
        // The interceptor is installed after the first attachment was stored, so that one is not
        // counted. The second upload is the drawing, and holding it freezes the save halfway.
        if (test::isUploadTo(request, NoticeService::bucket) && ++uploads == 2)
            held.acquire();
        return std::nullopt;
    });
    auto board = openBoard();
    board->startEdit(board->notices().first());
    NoticeEditor* editor = board->editor();
    ASSERT_TRUE(test::waitUntil([&] { return editor->existingAttachments().size() == 1; }));
    editor->addFiles({test::picked(QStringLiteral("안전교육_명단.xlsx"), QByteArray(40000, 'x')),
                      test::picked(QStringLiteral("현장배치도.dwg"), QByteArray(1500000, 'd'))});
    editor->submitButton()->click();
    // One of two files is done and the other is held, so the editor stays in this state for the
    // checks and the picture.
    ASSERT_TRUE(test::waitUntil([&] { return editor->gaugeCountText() == "(1/2)"; }));
    EXPECT_EQ(editor->gaugePercentText(), "50%");
    // While a save is running it cannot be cancelled.
    EXPECT_FALSE(editor->cancelButton()->isEnabled());
    test::saveShot(board.get(), "notice_editor_saving.png");
    // Lets the held upload go on. It has to come before the last wait, as the save cannot end and
    // the editor cannot close while the upload is blocked.
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !board->editor(); }));
}

} // namespace
} // namespace veltaro
