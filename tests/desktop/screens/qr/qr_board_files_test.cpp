/*
 * Drives the QR board screen through real Qt events, from files clicked or dropped in to stored
 * rows, saved images and printed sheets. A test seeds a site and cards through the services, opens
 * the screen on one tab, acts on it, waits until it is no longer busy and then compares toasts,
 * card texts and titles. The fixture's fakes stand in for the backend, the file dialog, the
 * download folder and the printer. Refusals and delays are hooked into the backend, and dialogs
 * get their answer registered before the click that opens them.
 */
#include "constants/qr/webform.h"
#include "desktop/screens/qr/qr_board_dialogs.h"
#include "desktop/screens/qr/qr_code_screen.h"
#include "desktop/screens/qr/qr_grid_card.h"
#include "desktop/widgets/kit/qr_view.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/http/http_types.h"
#include "platform/image/scaled_image.h"
#include "platform/qr/qr_code.h"
#include "services/qr/qr_grid_service.h"
#include "services/qr/qr_token_service.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/theme_roles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>

#include <atomic>

namespace veltaro {
namespace {

using test::toastText;

// Drags files over `target` to `at` and, when `drop`, drops them there.
void dragFiles(QWidget* target, const QStringList& paths, QPoint at, bool drop)
{
    // One mime object on the stack serves the three events, because sendEvent returns only after
    // the handler has run.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // QApplication gives the enter event only to a widget that accepts drops and remembers the one
    // that took it. The move and the drop go to that remembered widget, so the enter has to come
    // first.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Stops without a leave event, so the target stays in its hovering state and the caller can
    // inspect it.
    if (!drop)
        return;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

// What zbarimg, a phone's scanner, reads in an image file.
QString scan(const QString& path)
{
    // With --raw and -q the output is the bare payload plus a newline, which trimmed() takes off.
    // If the tool does not start or reads no symbol, the result is an empty string, so comparing
    // it with an address fails.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(20000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Members are destroyed after the test body's locals, so a screen opened in a test is gone before
// the fakes it talks to.
class QrBoardFilesTest : public ::testing::Test {
protected:
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::ScopedFakeSystemServices system;
    test::ScopedFakePrintService printer;
    test::TempDir files;

    // Writes a file into the temporary folder and returns its path. An image name with the default
    // bytes gets a real small image instead: "b.pdf" holds the PDF text, "c.png" holds
    // imageBytes({4, 4}). Bytes passed explicitly are written as they are. The QFile closes on
    // return, so the content is on disk when the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes = "%PDF-1.4 test")
    {
        const QString path = files.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(namesImageFile(name) && bytes == "%PDF-1.4 test" ? test::imageBytes({4, 4}) : bytes);
        return path;
    }
    // Opens the screen on tab `board`: 0 is the common board, 1 is "board" and 2 is "attach". The
    // first load has to finish before the tab is clicked, and cards added beforehand are part of
    // that load.
    std::unique_ptr<QrCodeScreen> open(int board)
    {
        auto screen = std::make_unique<QrCodeScreen>();
        screen->resize(1000, 760);
        screen->show();
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        screen->tabs()->tab(board)->click();
        test::settle();
        return screen;
    }
    // Stores the card through the service, past the screen, so it is called before open().
    QString addCard(const test::SiteRef& site, const QString& board, const QString& title, const QString& kind = "file")
    {
        QrGridItem item;
        item.siteId = site.id;
        item.qrType = board;
        item.kind = kind;
        item.title = title;
        return QrGridService::add(item);
    }
    // The point is given in the drop target's coordinates, because drags are sent to the target
    // and not to the card. mapTo needs the target to be an ancestor of the card.
    static QPoint centreOf(QrCodeScreen& screen, const QString& id)
    {
        QrGridCard* card = screen.card(id);
        return card->mapTo(screen.dropTarget(), card->rect().center());
    }
    // Ten pixels in from the bottom right corner, which counts as empty only while the cards do
    // not reach that far.
    static QPoint emptySpace(QrCodeScreen& screen)
    {
        return QPoint(screen.dropTarget()->width() - 10, screen.dropTarget()->height() - 10);
    }
    static QStringList titles(const QrCodeScreen& screen)
    {
        QStringList t;
        for (const QrGridItem& item : screen.items())
            t << item.title;
        return t;
    }
};

// Clicks a card, answers the file dialog with three files and refuses the second upload; the other
// two must still end up on the card.
TEST_F(QrBoardFilesTest, PickedFilesJoinTheCardAndOneFailureSpoilsNoOther)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString id = addCard(site, "board", "안내");
    auto screen = open(1);
    // Atomic because backend handlers run off the test's thread.
    std::atomic<int> uploads{0};
    sample.backend.refuseWhen([&](const HttpRequest& r) {
        // The increment comes last so that short-circuiting counts storage POSTs alone. Upload 1
        // passes, 2 is refused and 3 passes, which gives the two files expected below.
        return test::isStorageRequest(r) && test::methodOf(r) == "POST" && ++uploads == 2;
    });
    system->filesToOpen = {file("a.pdf"), file("b.pdf"), file("c.png")};
    screen->card(id)->upperPart()->setFocus();
    // A click needs both the press and the release; the pair is sent again for the second pick.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(screen->card(id)->upperPart(), &press);
    QApplication::sendEvent(screen->card(id)->upperPart(), &release);
    // The job starts inside the release handler, so the screen is busy before any event loop runs
    // again.
    ASSERT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->button("그리드 추가")->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(toastText(screen.get()).startsWith("2개 파일 추가 완료\n일부 실패: "))
        << toastText(screen.get()).toStdString();
    EXPECT_EQ(screen->card(id)->statusText(), "열람형 · 파일 2개");
    EXPECT_EQ(screen->card(id)->badgeText(), "2");
    // Three files came from a single dialog.
    EXPECT_EQ(system->dialogTitles.size(), 1);
    sample.backend.refuseWhen({});

    system->filesToOpen = {file("현장 안내도.pdf")};
    screen->cardMenu(screen->items().first()); // menus are built afresh from the listed card
    QApplication::sendEvent(screen->card(id)->upperPart(), &press);
    QApplication::sendEvent(screen->card(id)->upperPart(), &release);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    // A single added file is named in the toast, where several are counted.
    EXPECT_EQ(toastText(screen.get()), "현장 안내도.pdf 추가 완료");
}

// The cases share one screen and run in order, so cards made by one are still there for the next.
TEST_F(QrBoardFilesTest, DroppedFilesAsATableOfCases)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString fileCard = addCard(site, "attach", "파일 카드");
    const QString formCard = addCard(site, "attach", "작성 카드", "form");
    auto screen = open(2);
    // 200 syllables of three UTF-8 bytes each make 600 bytes even before encoding.
    const QString longName = QString(200, QChar(u'가')) + ".pdf"; // its encoded base outgrows a key segment

    // An empty newTitles means the drop must not create a card.
    struct Case {
        const char* what;
        QStringList names;
        enum { onFileCard, onFormCard, onEmpty } where;
        QString toast;
        QStringList newTitles; // cards made, first listed first
    };
    // A form card takes no files, so a drop on it makes a new card just as empty space does. New
    // cards go to the front one by one, which is why 1, 2, 3 are listed as 3, 2, 1.
    const QList<Case> cases{
        {"capital JPG onto a file card", {"PHOTO.JPG"}, Case::onFileCard, "카드에 1개 파일 추가", {}},
        {"a GIF and b.pdf on empty space",
         {"x.gif", "b.pdf"},
         Case::onEmpty,
         "그리드 1개 생성 · 1건 제외(형식 미지원)",
         {"b"}},
        {"a GIF alone on empty space",
         {"x.gif"},
         Case::onEmpty,
         "지원 형식 파일이 없습니다. (pdf·jpg·png) · 1건 제외",
         {}},
        {"a GIF alone on a file card", {"x.gif"}, Case::onFileCard, "지원하지 않는 형식입니다. (pdf·jpg·png)", {}},
        {"onto a form card", {"form.pdf"}, Case::onFormCard, "그리드 1개 생성", {"form"}},
        {"only an extension", {".png"}, Case::onEmpty, "그리드 1개 생성", {".png"}},
        {"three files", {"1.pdf", "2.pdf", "3.pdf"}, Case::onEmpty, "그리드 3개 생성", {"3", "2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList paths;
        for (const QString& name : c.names)
            paths << file(name);
        const QStringList before = titles(*screen);
        // Worked out again for each case, since cards made earlier shift the two target cards.
        const QPoint at = c.where == Case::onFileCard   ? centreOf(*screen, fileCard)
                          : c.where == Case::onFormCard ? centreOf(*screen, formCard)
                                                        : emptySpace(*screen);
        dragFiles(screen->dropTarget(), paths, at, true);
        // If a drop starts no upload, this is met at once.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
        test::settle();
        EXPECT_EQ(toastText(screen.get()), c.toast);
        // Compares only the front of the list; the size check after it catches cards that were
        // made but not expected.
        EXPECT_EQ(titles(*screen).mid(0, c.newTitles.size()), c.newTitles);
        EXPECT_EQ(titles(*screen).size(), before.size() + c.newTitles.size());
    }
    EXPECT_EQ(screen->card(fileCard)->statusText(), "열람형 · PHOTO.JPG");
    // The last case put 3, 2 and 1 in front, so the ".png" card is now at index 3.
    const QrGridItem dotPng = screen->items().at(3);
    ASSERT_EQ(dotPng.title, ".png");
    // The title keeps ".png" as dropped, while the stored name gets "file" as its missing base.
    EXPECT_EQ(screen->card(dotPng.id)->statusText(), "열람형 · file.png");

    // A name too long for a key fails alone.
    dragFiles(screen->dropTarget(), {file(longName), file("ok.pdf")}, emptySpace(*screen), true);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(toastText(screen.get()).startsWith("그리드 1개 생성 · 1건 실패\n실패 원인: "))
        << toastText(screen.get()).toStdString();
    EXPECT_EQ(screen->items().first().title, "ok");
}

// Follows one drag from empty space onto a card and out again, then checks two situations in which
// drops are not taken.
TEST_F(QrBoardFilesTest, TheOverlayShowsOverEmptySpaceOnly)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString id = addCard(site, "board", "안내");
    auto screen = open(1);
    const QString pdf = file("a.pdf");
    dragFiles(screen->dropTarget(), {pdf}, emptySpace(*screen), false);
    EXPECT_TRUE(screen->isDragging());
    EXPECT_TRUE(screen->dropOverlay()->isVisible());
    // No leave was sent in between, so this is the same drag moving on: the overlay must give way
    // to the card's own highlight.
    dragFiles(screen->dropTarget(), {pdf}, centreOf(*screen, id), false);
    EXPECT_EQ(screen->hoverCardId(), id);
    EXPECT_FALSE(screen->dropOverlay()->isVisible());
    EXPECT_EQ(roleOf(screen->card(id)), "qrCardHover");
    test::saveShot(screen.get(), "qr_board_drag_card.png");
    QDragLeaveEvent leave;
    QApplication::sendEvent(screen->dropTarget(), &leave);
    EXPECT_FALSE(screen->isDragging());
    EXPECT_EQ(roleOf(screen->card(id)), "");

    // A drop while an upload runs is ignored.
    QSemaphore gate;
    // Holds storage requests at the semaphore, then lets them through to the backend by returning
    // no answer. This works only because requests run on another thread; on this one the acquire
    // would keep the release from being reached.
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isStorageRequest(r))
            gate.acquire();
        return std::nullopt;
    });
    dragFiles(screen->dropTarget(), {pdf}, emptySpace(*screen), true);
    ASSERT_TRUE(screen->isBusy());
    // With acceptDrops off, QApplication does not deliver the second drag to the target.
    EXPECT_FALSE(screen->dropTarget()->acceptDrops());
    dragFiles(screen->dropTarget(), {file("b.pdf")}, emptySpace(*screen), true);
    // More permits than the one upload needs, so a further storage request would not hang. It has
    // to come before the wait for idle.
    gate.release(5);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    // The handler refers to the local semaphore, so it is removed before that goes out of scope.
    sample.backend.intercept({});
    // "a" went in front of the seeded card and "b" left no trace.
    EXPECT_EQ(titles(*screen), (QStringList{"a", "안내"}));

    // "공통형" takes no drop.
    screen->tabs()->tab(0)->click();
    test::settle();
    EXPECT_FALSE(screen->dropTarget()->acceptDrops());
    dragFiles(screen->dropTarget(), {pdf}, emptySpace(*screen), true);
    test::settle();
    EXPECT_FALSE(screen->isBusy());
    // Asks the service rather than the screen, so a row stored without being shown would be
    // noticed too.
    EXPECT_EQ(QrGridService::list(site.id, "common").size(), 0);
}

TEST_F(QrBoardFilesTest, ManagingTheFilesOfACard)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    auto screen = open(1);
    dragFiles(screen->dropTarget(), {file("안내도.pdf")}, emptySpace(*screen), true);
    // Waits for the listed card as well as for idle, because items().first() is read next.
    ASSERT_TRUE(test::waitUntil([&] { return screen->items().size() == 1 && !screen->isBusy(); }));
    // A copy, so its id still finds the card after the list has been reloaded.
    const QrGridItem dropped = screen->items().first();
    QMenu* menu = screen->cardMenu(dropped);
    ASSERT_EQ(menu->actions().first()->text(), "파일 관리 (1개)");
    // The caller owns the menu that cardMenu returns.
    delete menu;

    // Registered before manageFiles opens the dialog. The checks straight after that call rely on
    // the dialog having been closed by accept() in here.
    test::onNextDialog<QrFilesDialog>([&](QrFilesDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "파일 관리 — 안내도");
        EXPECT_EQ(dialog->shownNames(), QStringList{"안내도.pdf"});
        test::saveShot(dialog, "qr_files_dialog.png");
        dialog->deleteButtons().first()->click();
        // The removal finishes later than the click. Removing the last file leaves the dialog open
        // with its empty notice.
        EXPECT_TRUE(test::waitUntil([&] { return dialog->emptyLabel()->isVisible(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->emptyLabel()->text(), "파일이 없습니다.");
        dialog->accept();
    });
    screen->manageFiles(dropped);
    EXPECT_EQ(screen->card(dropped.id)->statusText(), "열람형 · 파일 없음");
    // Without files the management entry is gone, so the menu begins with the move entry.
    menu = screen->cardMenu(screen->items().first());
    EXPECT_EQ(menu->actions().first()->text(), "위로");
    delete menu;
    EXPECT_EQ(sample.backend.objectKeys("qr-files").size(), 1); // the object stays
}

TEST_F(QrBoardFilesTest, TwoFilesInTheDialogAndAFailedRemoval)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString id = addCard(site, "board", "안내");
    QrGridService::addFileToItem(id, QrGridService::uploadFile("a", "배치도.pdf"));
    QrGridService::addFileToItem(id, QrGridService::uploadFile(test::imageBytes({4, 4}), "비상연락망.png"));
    auto screen = open(1);
    // Taking a file off a card is a PATCH of the card's row, so refusing that makes the removal
    // fail.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "qr_grid_items", "PATCH"); });
    test::onNextDialog<QrFilesDialog>([&](QrFilesDialog* dialog) {
        EXPECT_EQ(dialog->shownNames(), (QStringList{"배치도.pdf", "비상연락망.png"}));
        test::saveShot(dialog, "qr_files_dialog_two.png");
        dialog->deleteButtons().first()->click();
        EXPECT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("삭제 실패: "); }));
        // A failed removal must leave both names listed.
        EXPECT_EQ(dialog->shownNames().size(), 2);
        dialog->accept();
    });
    screen->manageFiles(screen->items().first());
    sample.backend.refuseWhen({});
}

TEST_F(QrBoardFilesTest, QrOutputWithoutASite)
{
    auto screen = open(0);
    system->downloads = files.file("dl");
    // The folder is made first, so that a download would have somewhere to land and the emptiness
    // check below means something.
    QDir().mkpath(system->downloads);
    screen->button("QR 생성/보기")->click();
    EXPECT_EQ(toastText(screen.get()), "현장이 선택되지 않았습니다.");
    screen->button("이미지 다운로드")->click();
    screen->button("인쇄")->click();
    test::settle();
    EXPECT_TRUE(QDir(system->downloads).isEmpty());
    EXPECT_TRUE(printer->jobs.isEmpty());
}

// Follows one address from the dialog to the saved image and the printed sheet, then replaces the
// token and checks that the image changes with it.
TEST_F(QrBoardFilesTest, DialogImageAndSheetCarryOneAddressUntilTheTokenIsReplaced)
{
    // The slash and the colon stay in the dialog title and on the sheet but are dropped from the
    // file name, giving "현장1동".
    const test::SiteRef site = test::SampleSites::addSite("현장/1:동");
    auto screen = open(1);
    system->downloads = files.file("dl");
    QDir().mkpath(system->downloads);
    // Opening the screen creates no token; showing the QR does.
    EXPECT_EQ(QrTokenService::getToken(site.id, "board"), std::nullopt);

    QString shown;
    test::onNextDialog<QrBoardDialog>([&](QrBoardDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "게시형 QR — 현장/1:동");
        EXPECT_EQ(dialog->qrView()->width(), 260);
        shown = dialog->urlLabel()->text();
        test::saveShot(dialog, "qr_board_dialog.png");
        dialog->accept();
    });
    screen->button("QR 생성/보기")->click();
    // The dialog may open only after the click has returned, so the text it recorded is waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isEmpty(); }));
    const std::optional<QString> token = QrTokenService::getToken(site.id, "board");
    ASSERT_TRUE(token);
    EXPECT_EQ(shown, qrPageUrl("board", site.id, *token));

    screen->button("이미지 다운로드")->click();
    const QString png = QDir(system->downloads).filePath("현장1동 게시형QR.png");
    // The toast follows the finished write; the file shows up while it is still written.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(screen.get()).isEmpty(); }));
    EXPECT_EQ(toastText(screen.get()), "이미지 저장 완료: " + QDir::toNativeSeparators(png));
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(720, 720));
    // Encodes the same text at level M again to learn how many modules the saved image has on a
    // side.
    const int n = QrCode::encode(shown, QrCode::Level::M).moduleCount();
    // The symbol has four blank modules on each side, so n + 8 modules share 720 px. With n = 53
    // the margin is 4 * 720 / 61 = 47.2 px, cut to 47 and lowered to 46 to stay clear of a blended
    // edge.
    const int quiet = int(4 * 720.0 / (n + 8)) - 1;
    // Samples every seventh pixel along four lines just outside the symbol, one per side. With a
    // margin of 46 these lie at 45 and 674.
    for (int i = 0; i < 720; i += 7)
        for (const QPoint p :
             {QPoint(i, quiet - 1), QPoint(quiet - 1, i), QPoint(i, 720 - quiet), QPoint(720 - quiet, i)})
            ASSERT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();

    screen->button("인쇄")->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    const QString sheet = test::writeTestPdf("qr_board_sheet.pdf", printer->jobs.first().pdf);
    EXPECT_EQ(test::pdfPageCount(sheet), 1);
    EXPECT_TRUE(test::pdfText(sheet).contains("현장/1:동 · 게시형"));

    // The scanner is optional on a machine; without it the scans and the measurement of the
    // printed symbol are skipped.
    const bool zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
    if (zbar) {
        EXPECT_EQ(scan(png), shown);
        const QImage page = test::pdfPageImage(sheet, 1, 144);
        const QString pagePng = files.file("sheet.png");
        page.save(pagePng);
        EXPECT_EQ(scan(pagePng), shown);
        // The printed symbol is level L: its dark modules span n_L of the 260 pt side's n_L + 8.
        const int nL = QrCode::encode(shown, QrCode::Level::L).moduleCount();
        // The band reaches the finder patterns, which fix both outer columns whatever the data is;
        // it stays clear of the heading and the address around the symbol.
        const double side = 260 * 2.0; // 144 dpi: 2 px per pt
        // Start values beyond both ends, so the first dark pixel sets both. If none is found the
        // width comes out negative and the check fails.
        int left = page.width(), right = -1;
        const int middle = page.height() / 2;
        // About 182 px up and down from the middle of the page.
        const int band = int(side * 0.35);
        for (int y = middle - band; y <= middle + band; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // The tolerance is half a module. With nL = 49 the expected width is 520 * 49 / 57 = 447
        // px, give or take 4.6.
        EXPECT_NEAR(right - left + 1, side * nL / (nL + 8), side / (nL + 8) / 2);
    }

    // After "토큰 교체" the same file name carries the new address.
    test::answerNextDialog("actionButton");
    screen->button("토큰 교체")->click();
    ASSERT_TRUE(test::waitUntil([&] { return QrTokenService::getToken(site.id, "board") != token; }));
    // Without this the wait below would be met at once by the image of the old address.
    QFile::remove(png);
    screen->button("이미지 다운로드")->click();
    // A missing or unreadable file loads as a null image, whose size does not match, so the wait
    // goes on.
    ASSERT_TRUE(test::waitUntil([&] { return QImage(png).size() == QSize(720, 720); }));
    if (zbar) {
        EXPECT_EQ(scan(png), qrPageUrl("board", site.id, *QrTokenService::getToken(site.id, "board")));
    }
    // Without a site name the file name has neither the prefix nor the space after it.
    EXPECT_EQ(QrCodeScreen::pngFileName("", "공통형"), "공통형QR.png");
}

} // namespace
} // namespace veltaro
