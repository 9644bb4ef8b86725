/*
 * Runs the QR code screen against a sample backend: its three boards, the token button, the card
 * menus and the editing of titles. Tests seed sites and cards through the services, open the
 * screen, click tabs or trigger menu entries, and compare the listed titles with what is stored.
 * Answers to modal dialogs are registered before the click that opens them. Changes reach the list
 * through reloads, so results are mostly waited for, and one test forces two reloads to answer in
 * the wrong order.
 */
#include "constants/qr/webform.h"
#include "desktop/screens/qr/qr_code_screen.h"
#include "desktop/screens/qr/qr_grid_card.h"
#include "desktop/screens/qr/qr_pick_dialog.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/kit/row_writes.h"
#include "services/qr/qr_grid_service.h"
#include "services/qr/qr_token_service.h"
#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace veltaro {
namespace {

using test::toastText;

// Counts the modal dialogs that open while it lives and closes each at once.
class DialogCounter {
public:
    DialogCounter()
    {
        // A modal dialog runs its own event loop, in which timers still fire. Polling therefore
        // closes it even while the click that opened it has not returned.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    // Rejecting hides the dialog, so the next tick does not count it again.
                    ++opened_;
                    dialog->reject();
                }
        });
        poll_.start(1);
    }
    int opened() const { return opened_; }

private:
    QTimer poll_;
    int opened_ = 0;
};

// Unlike open(), which stays on the first tab, showBoard picks the board a test is about.
class QrCodeScreenTest : public ::testing::Test {
protected:
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};

    std::unique_ptr<QrCodeScreen> open()
    {
        auto screen = std::make_unique<QrCodeScreen>();
        screen->resize(1000, 760);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
    // The order is given by the caller because lists show the highest sortOrder first.
    QString addCard(const test::SiteRef& site, const QString& board, const QString& title, int sortOrder,
                    const QString& kind = "file")
    {
        QrGridItem item;
        item.siteId = site.id;
        item.qrType = board;
        item.kind = kind;
        item.title = title;
        item.sortOrder = sortOrder;
        return QrGridService::add(item);
    }
    static void showBoard(QrCodeScreen& screen, int index)
    {
        screen.tabs()->tab(index)->click();
        EXPECT_TRUE(test::settle());
    }
    static QStringList shownTitles(const QrCodeScreen& screen)
    {
        QStringList titles;
        for (const QrGridItem& item : screen.items())
            titles << item.title;
        return titles;
    }
    // Triggers the entry with exactly this text. One the menu lacks triggers nothing, so callers
    // check the outcome. An entry that opens a modal dialog needs its answer registered
    // beforehand.
    static void pick(QrCodeScreen& screen, const QrGridItem& item, const QString& entry)
    {
        QMenu* menu = screen.cardMenu(item);
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                action->trigger();
        // Deleted only after the loop, since the action belongs to the menu.
        delete menu;
        EXPECT_TRUE(test::settle());
    }
};

// Without a site the screen still has to open: the common board shows its fixed cards, and the
// other two boards show only their notices.
TEST_F(QrCodeScreenTest, WithoutASiteOnlyTheFixedCardsShowAndTheButtonsDoNothing)
{
    auto screen = open();
    EXPECT_EQ(screen->siteLabel()->text(), "(현장 미선택)");
    ASSERT_EQ(screen->fixedCards().size(), 22);
    for (QrFixedCard* fixed : screen->fixedCards())
        EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(screen->noticeLabel()->isVisible());
    EXPECT_FALSE(screen->emptyLabel()->isVisible());
    test::saveShot(screen.get(), "qr_board_common.png");

    for (int board : {1, 2}) {
        showBoard(*screen, board);
        EXPECT_TRUE(screen->emptyLabel()->isVisible());
        EXPECT_EQ(screen->emptyLabel()->text(), "항목이 없습니다. [그리드 추가]로 카드를 만드세요.");
        EXPECT_TRUE(screen->noticeLabel()->isVisible());
        // The fixed cards belong to the common board alone.
        EXPECT_FALSE(screen->fixedCards().first()->isVisible());
    }
    ASSERT_TRUE(screen->button("공통형에서 복사")->isVisible());

    // Created only now, so it counts what the two buttons below open.
    DialogCounter dialogs;
    screen->button("토큰 교체")->click();
    screen->button("그리드 추가")->click();
    test::settle();
    EXPECT_EQ(dialogs.opened(), 0);
    test::onNextDialog<QrPickDialog>([](QrPickDialog* d) { d->choose(0); });
    screen->button("공통형에서 복사")->click();
    test::settle();
    EXPECT_TRUE(test::tableRows("qr_grid_items").isEmpty());
}

TEST_F(QrCodeScreenTest, TheExampleAddressIsNamedUntilARealOneIsSet)
{
    struct Case {
        QString qrBase;
        bool warned;
    };
    // The hosts are set before each screen is opened, so a fresh screen sees the address of its
    // own case.
    for (const Case& c : {Case{WebFormHosts::defaultQrBase, true}, Case{"https://qr.site-office.kr", false}}) {
        WebFormHosts hosts;
        hosts.qrBase = c.qrBase;
        WebFormHosts::setCurrent(hosts);
        auto screen = open();
        auto* warning = screen->findChild<QLabel*>("qrPlaceholderWarning");
        // A label that is absent and one that is hidden both count as no warning.
        EXPECT_EQ(warning != nullptr && warning->isVisible(), c.warned) << c.qrBase.toStdString();
        if (warning) {
            EXPECT_TRUE(warning->text().contains("VELTARO_QR_WEBFORM_URL"));
        }
    }
    // The hosts are global to the process, so the default is put back for the tests that follow.
    WebFormHosts::setCurrent(WebFormHosts());
}

TEST_F(QrCodeScreenTest, TokenReplacementAsksFirstAndSaysWhatFailed)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    // Creates the first token up front, so there is an old value to compare with.
    const QString before = QrTokenService::ensure(site.id, "board");
    auto screen = open();
    EXPECT_EQ(screen->siteLabel()->text(), "한빛 현장");
    showBoard(*screen, 1);

    test::answerNextDialog("cancelButton");
    screen->button("토큰 교체")->click();
    test::settle();
    // Cancelling keeps the token and says nothing.
    EXPECT_EQ(QrTokenService::getToken(site.id, "board"), before);
    EXPECT_EQ(toastText(screen.get()), QString());

    test::answerNextDialog("actionButton");
    screen->button("토큰 교체")->click();
    // No toast has been shown up to here, so any text means that the replacement has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(screen.get()).isEmpty(); }));
    EXPECT_EQ(toastText(screen.get()), "토큰을 교체했습니다. 기존 QR은 무효화되었습니다.");
    const std::optional<QString> replaced = QrTokenService::getToken(site.id, "board");
    EXPECT_NE(replaced, before);

    // A replacement that reached no row is a failure, in Korean.
    sample.backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
        // A status of 200 with an empty list means that the request worked but changed no row. The
        // answer replaces the backend's own, so the stored token is not touched.
        if (test::isTableRequest(r, "sites", "PATCH"))
            return HttpResponse{200, {{"Content-Type", "application/json"}}, "[]"};
        return std::nullopt;
    });
    test::answerNextDialog("actionButton");
    screen->button("토큰 교체")->click();
    // Waits for the failure text itself, since the earlier success toast may still be showing and
    // would satisfy a check for any text.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("토큰 교체 실패: "); }));
    EXPECT_EQ(toastText(screen.get()), "토큰 교체 실패: " + noRowChangedMessage);
    sample.backend.intercept({});
    // The token from the successful replacement must still be in force.
    EXPECT_EQ(QrTokenService::getToken(site.id, "board"), replaced);
}

// Follows four cards through swaps, moves, a copy and a deletion, with sort orders chosen so that
// the place of each card can be foretold.
TEST_F(QrCodeScreenTest, CardsMoveWithinAndBetweenBoards)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    addCard(site, "attach", "삼", 3);
    addCard(site, "attach", "사", 4);
    addCard(site, "board", "영", 0); // first on an empty board: 0
    addCard(site, "board", "구", 9);
    auto screen = open();
    showBoard(*screen, 1);
    // Order 9 is listed before order 0.
    ASSERT_EQ(shownTitles(*screen), (QStringList{"구", "영"}));

    // "위로" on the first and "아래로" on the last change nothing.
    pick(*screen, screen->items().first(), "위로");
    pick(*screen, screen->items().last(), "아래로");
    EXPECT_TRUE(test::waitUntil([&] {
        return shownTitles(*screen) == (QStringList{"구", "영"});
    })) << shownTitles(*screen).join(",").toStdString();
    // The swap exchanges the orders, so "영" now has 9 and "구" has 0.
    pick(*screen, screen->items().last(), "위로");
    EXPECT_TRUE(test::waitUntil([&] {
        return shownTitles(*screen) == (QStringList{"영", "구"});
    })) << shownTitles(*screen).join(",").toStdString();

    // Order 9 (now "영", after the swap) moved onto "부착형" (3 and 4) is first there; order 0 last.
    const QList<QrGridItem> onBoard = screen->items();
    // Walks over a copy, because each move changes the screen's own list.
    for (const QrGridItem& item : onBoard) {
        test::onNextDialog<QrPickDialog>([](QrPickDialog* d) { d->choose(1); }); // "부착형"
        pick(*screen, item, "다른 서브탭으로 이동");
        EXPECT_EQ(toastText(screen.get()), "이동했습니다.");
    }
    // Both cards have left, so the board shows its empty notice.
    EXPECT_TRUE(test::waitUntil([&] { return screen->emptyLabel()->isVisible(); }));
    showBoard(*screen, 2);
    EXPECT_TRUE(test::waitUntil([&] {
        // Moved cards keep their orders, which gives 9, 4, 3, 0.
        return shownTitles(*screen) == (QStringList{"영", "사", "삼", "구"});
    })) << shownTitles(*screen).join(",").toStdString();
    test::saveShot(screen.get(), "qr_board_attach.png");

    // A copy goes first; "삭제" acts at once.
    test::onNextDialog<QrPickDialog>([](QrPickDialog* d) { d->choose(0); }); // "공통형"
    pick(*screen, screen->items().last(), "다른 서브탭으로 복사");
    EXPECT_EQ(toastText(screen.get()), "복사했습니다.");
    // Removes "영", the first card. No dialog answer is registered because the deletion does not
    // ask.
    pick(*screen, screen->items().first(), "삭제");
    EXPECT_TRUE(test::waitUntil([&] {
        return shownTitles(*screen) == (QStringList{"사", "삼", "구"});
    })) << shownTitles(*screen).join(",").toStdString();
    showBoard(*screen, 0);
    EXPECT_TRUE(test::waitUntil([&] { return shownTitles(*screen) == QStringList{"구"}; }))
        << shownTitles(*screen).join(",").toStdString();
}

// Reads run beside writes and answer in any order: a reload that answers after a later one
// does not bring back a card the later one no longer lists.
TEST_F(QrCodeScreenTest, AReloadAnsweringAfterALaterOneIsDropped)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    addCard(site, "board", "영", 0);
    addCard(site, "board", "구", 9);
    auto screen = open();
    showBoard(*screen, 1);
    ASSERT_EQ(shownTitles(*screen), (QStringList{"구", "영"}));

    // True until the first matching read takes it, so one reload is held and later ones pass.
    std::atomic<bool> holdNext = true;
    std::atomic<bool> read = false;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // The exchange stands last, so only a GET of the card table can use up the flag; other
        // requests leave it set.
        if (test::methodOf(r) != "GET" || !test::isTableRequest(r, QrGridItem::table) || !holdNext.exchange(false))
            return std::nullopt;
        // Calls the backend directly and keeps the result, which fixes the answer at a moment when
        // "영" was still stored.
        HttpResponse answer = sample.backend.project().send(r); // read now, handed back late
        read = true;
        released.wait();
        return answer;
    });
    // Does the same as pick() but does not settle, because the first reload stays held until the
    // end of the test.
    const auto choose = [&](const QrGridItem& item, const QString& entry) {
        const std::unique_ptr<QMenu> menu(screen->cardMenu(item));
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                action->trigger();
    };
    // Copied before the first deletion, so the second card can still be named whatever the list
    // shows by then.
    const QList<QrGridItem> cards = screen->items();
    choose(cards.first(), "삭제"); // its reload reads ["영"] and is held
    // The second deletion may start only once the held read has its rows; otherwise that read
    // could already be empty and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return read.load(); }));
    choose(cards.last(), "삭제"); // its reload answers none
    // The result is kept and asserted after the release. Failing here at once would leave the held
    // request waiting and its handler installed.
    const bool emptied = test::waitUntil([&] { return screen->emptyLabel()->isVisible(); });
    release.set_value();
    ASSERT_TRUE(emptied);
    // Gives the late answer time to arrive, since only then can it wrongly bring "영" back.
    EXPECT_TRUE(test::settle());
    sample.backend.intercept({});
    EXPECT_EQ(shownTitles(*screen), QStringList{});
}

// Adds an empty file card and a copied form card, then edits the title of the first.
TEST_F(QrCodeScreenTest, AddedCardsAndTitles)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    auto screen = open();
    showBoard(*screen, 2);
    screen->button("그리드 추가")->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->items().size() == 1; }));
    EXPECT_EQ(toastText(screen.get()), "열람형 카드를 추가했습니다. 명칭·파일을 설정하세요.");
    test::onNextDialog<QrPickDialog>([](QrPickDialog* d) {
        // As many entries as the common board has fixed cards.
        EXPECT_EQ(d->entryButtons().size(), 22);
        d->choose(20);
    });
    screen->button("공통형에서 복사")->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->items().size() == 2; }));
    EXPECT_EQ(toastText(screen.get()), "복사했습니다. 명칭을 편집할 수 있습니다.");
    // The newest card is listed first, so the form copy stands before the file card added earlier.
    const QrGridItem form = screen->items().first();
    EXPECT_EQ(form.formKey, "improvement_register");
    EXPECT_EQ(screen->card(form.id)->statusText(), "작성형");
    const QrGridItem file = screen->items().last();
    EXPECT_EQ(screen->card(file.id)->statusText(), "열람형 · 파일 없음");

    // Blank titles are not saved; a typed title survives reloads.
    QLineEdit* field = screen->card(file.id)->titleField();
    // setText does not emit editingFinished, so the end of the edit is signalled by hand.
    field->setText("   ");
    emit field->editingFinished();
    test::settle();
    // The blank text was dropped and the title given on creation is still stored.
    EXPECT_EQ(QrGridService::list(site.id, "attach").last().title, "새 항목");
    // The spaces around the title are trimmed before it is saved.
    field->setText("  현장 안내도 ");
    emit field->editingFinished();
    test::settle();
    EXPECT_EQ(QrGridService::list(site.id, "attach").last().title, "현장 안내도");
    // No editingFinished follows, so this text is still being typed; showing the board again must
    // not overwrite it with the stored title.
    field->setText("입력 중");
    showBoard(*screen, 2);
    EXPECT_EQ(screen->card(file.id)->titleField()->text(), "입력 중");
}

TEST(QrGridCardTest, StatusLineAndBadge)
{
    QrGridItem item;
    item.id = "1";
    item.kind = "file";
    // Changes the shared item as it goes, so after the last call it still holds that call's three
    // addresses.
    const auto line = [&](QStringList urls) {
        item.fileUrls = urls;
        return QrGridCard::statusLine(item);
    };
    // The key carries the original name in encoded form, and the status line reads it back.
    const QString named = QrGridService::objectKey("현장 안내도.pdf", 5);
    EXPECT_EQ(line({}), "열람형 · 파일 없음");
    EXPECT_EQ(line({"https://x.example/o/qr-files/" + named}), "열람형 · 현장 안내도.pdf");
    // An address without a name part gets the general word instead of its last segment.
    EXPECT_EQ(line({"https://x.example/plain.pdf"}), "열람형 · 파일");
    // The repeated address counts once, so three entries make two files.
    EXPECT_EQ(line({"a__x", "b__y", "a__x"}), "열람형 · 파일 2개");
    QrGridCard card(item, {});
    EXPECT_EQ(card.badgeText(), "2");
    // A long name shows its start, also after it was edited.
    item.title = QStringLiteral("동절기 안전수칙 안내 및 한랭질환 예방 수칙");
    QrGridCard longName(item, {.saveTitle = [](const QrGridItem&, const QString&) {}});
    EXPECT_EQ(longName.titleField()->cursorPosition(), 0);
    // Puts the cursor at the far end without selecting, so the return to 0 after the edit can be
    // seen.
    longName.titleField()->end(false);
    emit longName.titleField()->editingFinished();
    EXPECT_EQ(longName.titleField()->cursorPosition(), 0);
    // A single file needs no badge, so the old "2" must disappear when the item is replaced.
    item.fileUrls = {"a"};
    card.setItem(item);
    EXPECT_EQ(card.badgeText(), QString());
}

} // namespace
} // namespace veltaro
