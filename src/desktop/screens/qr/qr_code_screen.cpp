/*
 * Shows the QR cards of one site, board by board, and lets the user add, copy, move, rename and
 * delete them. The constructor builds the widgets and connects them to the state object, then
 * starts the first load. User actions hand service calls to runAsync; most writes end in
 * reloadItems(), whose answer goes into the state. The state's signals redraw the page through
 * layOutGrid(), showBusy() and showDrag(). Cards are cached by id and laid out anew, not rebuilt.
 */
#include "desktop/screens/qr/qr_code_screen.h"

#include "constants/qr/webform.h"

#include "constants/qr/qr_common_fixed.h"
#include "desktop/screens/qr/qr_grid_card.h"
#include "desktop/screens/qr/qr_pick_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "services/qr/qr_grid_service.h"
#include "services/qr/qr_token_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/flow_layout.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int cardGap = 14;

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    setRole(line, "lineFill");
    return line;
}

QPushButton* barButton(const QString& text, const QIcon& icon, const char* role)
{
    auto* button = new QPushButton(icon, text);
    setRole(button, role);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

QrCodeScreen::QrCodeScreen(QWidget* parent) : QWidget(parent), state_(new QrBoardState(this))
{
    setObjectName(QStringLiteral("qrCodeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget;
    // Must be added first: it is page 0, shown until the siteChanged slot switches to index 1, the
    // content added at the end of the building.
    states_->addWidget(busyPage());
    outer->addWidget(states_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(styledLabel(QStringLiteral("QR코드"), "qrHeading"));
    siteLabel_ = styledLabel(QStringLiteral("(현장 미선택)"), "qrSiteName");
    header->addWidget(siteLabel_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);
    if (WebFormHosts::current().qrIsPlaceholder()) {
        auto* placeholder = styledLabel(placeholderAddressWarning(WebFormHosts::qrKey), "qrNotice");
        placeholder->setObjectName(QStringLiteral("qrPlaceholderWarning"));
        placeholder->setWordWrap(true);
        column->addWidget(placeholder);
    }

    // The labels follow the order of qrBoards(), so a tab's index is also the board index that the
    // state expects.
    QStringList labels;
    for (const QrBoard& board : qrBoards())
        labels << board.label;
    tabs_ = new SubTabBar(labels, 0, [this](int index) { selectBoard(index); });
    column->addWidget(tabs_);
    column->addWidget(divider());

    auto* bar = new QWidget;
    auto* flow = new FlowLayout(8, 8, bar);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* show =
        barButton(QStringLiteral("QR 생성/보기"), svgIcon(QStringLiteral("qr_code"), Qt::white, 18), "qrFilled");
    connect(show, &QPushButton::clicked, this, &QrCodeScreen::showQr);
    auto* download =
        barButton(QStringLiteral("이미지 다운로드"), kitIcon(KitIcon::download, AppColors::text, 18), "qrOutlined");
    connect(download, &QPushButton::clicked, this, &QrCodeScreen::downloadPng);
    auto* print =
        barButton(QStringLiteral("인쇄"), svgIcon(QStringLiteral("print"), AppColors::text, 18), "qrOutlined");
    connect(print, &QPushButton::clicked, this, &QrCodeScreen::printQr);
    auto* rotate = barButton(QStringLiteral("토큰 교체"), svgIcon(QStringLiteral("autorenew"), AppColors::error, 18),
                             "qrDangerButton");
    connect(rotate, &QPushButton::clicked, this, &QrCodeScreen::confirmRotate);
    copyCommon_ = barButton(QStringLiteral("공통형에서 복사"), kitIcon(KitIcon::copy, AppColors::primary, 18),
                            "qrPrimaryOutlined");
    connect(copyCommon_, &QPushButton::clicked, this, &QrCodeScreen::copyFromCommon);
    auto* add = barButton(QStringLiteral("그리드 추가"), kitIcon(KitIcon::add, AppColors::text, 18), "qrOutlined");
    connect(add, &QPushButton::clicked, this, &QrCodeScreen::addFileCard);
    // This list sets the order in the bar, which differs from the order of creation above. It is
    // also what button() searches and what showBusy() disables, so a button left out would be
    // missing from all three.
    buttons_ = {show, rotate, download, print, copyCommon_, add};
    for (QPushButton* button : buttons_)
        flow->addWidget(button);
    column->addWidget(bar);
    column->addWidget(divider());

    gridHost_ = new QWidget;
    gridHost_->setObjectName(QStringLiteral("qrGrid"));
    auto* gridColumn = new QVBoxLayout(gridHost_);
    gridColumn->setContentsMargins(20, 20, 20, 20);
    gridColumn->setSpacing(14);
    notice_ =
        styledLabel(QStringLiteral("※ 개인정보 포함 문서 게시 금지 — 열람용 공개 문서만 업로드하세요.  "
                                   "(파일을 카드에 끌어다 놓으면 그 카드에 추가, 빈 곳에 놓으면 파일당 그리드 생성)"),
                    "qrNotice");
    notice_->setWordWrap(true);
    gridColumn->addWidget(notice_);
    empty_ = styledLabel(QStringLiteral("항목이 없습니다. [그리드 추가]로 카드를 만드세요."), "qrEmpty");
    empty_->setAlignment(Qt::AlignCenter);
    gridColumn->addWidget(empty_, 1);
    auto* cards = new QWidget;
    grid_ = new FlowLayout(cardGap, cardGap, cards);
    grid_->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(cards);
    gridColumn->addStretch(1);
    // Made once and kept for the life of the page; layOutGrid() puts them into the grid only while
    // the common board is shown.
    for (const QrCommonFixed& entry : kQrCommonFixed) {
        auto* fixed = new QrFixedCard(entry.title);
        grid_->addWidget(fixed);
        fixedCards_ << fixed;
    }
    auto* scroll = plainScrollArea(gridHost_);
    scroll->setObjectName(QStringLiteral("qrGridScroll"));
    column->addWidget(scroll, 1);
    scroll_ = scroll;
    gridHost_->installEventFilter(this);
    scroll->installEventFilter(this);
    buildOverlays(scroll);
    states_->addWidget(content);

    // Also runs when loading failed or found no site: the name is empty then, and the page leaves
    // the spinner to show the "no site" label.
    connect(state_, &QrBoardState::siteChanged, this, [this] {
        const QString name = state_->siteName();
        siteLabel_->setText(name.isEmpty() ? QStringLiteral("(현장 미선택)") : name);
        states_->setCurrentIndex(1);
    });
    // Without a site there is nothing to read, so the cards are cleared directly; reloadItems()
    // would return without touching them.
    connect(state_, &QrBoardState::boardChanged, this, [this](int index) {
        tabs_->setCurrent(index);
        if (!state_->siteId())
            state_->showItems({});
        else
            reloadItems();
    });
    connect(state_, &QrBoardState::itemsChanged, this, &QrCodeScreen::layOutGrid);
    connect(state_, &QrBoardState::busyChanged, this, &QrCodeScreen::showBusy);
    connect(state_, &QrBoardState::dragChanged, this, &QrCodeScreen::showDrag);
    connect(state_, &QrBoardState::progressChanged, this, [this](const QString& text) {
        chipText_->setText(text);
        placeOverlays();
    });
    // Brings the notice, the copy button and the fixed cards in line with the first board before
    // any data arrives. load() comes last, when the slots its answer needs are connected.
    layOutGrid();
    load();
}

// Matches the visible text exactly and gives null if no button has it.
QPushButton* QrCodeScreen::button(const QString& text) const
{
    for (QPushButton* b : buttons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

// Null for an id that has had no card yet.
QrGridCard* QrCodeScreen::card(const QString& id) const { return cards_.value(id); }

// Reads the site and its first board's cards in one job, so the page leaves the spinner with both
// at hand. Of several scoped sites the first is taken.
void QrCodeScreen::load()
{
    runAsync(
        this,
        [] {
            const QList<Site> sites = SiteService::getScoped();
            std::optional<Site> site = sites.isEmpty() ? std::nullopt : std::optional(sites.first());
            // The first board's key fits the state's initial board index 0, so the cards belong to
            // the tab shown at the start.
            const QList<QrGridItem> items =
                site ? QrGridService::list(site->id, qrBoards().first().key) : QList<QrGridItem>();
            return std::pair{site, items};
        },
        [this](std::pair<std::optional<Site>, QList<QrGridItem>> loaded) {
            state_->finishLoading(loaded.first ? std::optional(loaded.first->id) : std::nullopt,
                                  loaded.first ? loaded.first->name : QString(), loaded.second);
        },
        [this](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("[QrCodeScreen] load error: ") + errorText(error);
            // A failure ends like an answer without a site; otherwise the spinner would stay.
            state_->finishLoading(std::nullopt, {}, {});
        });
}

// Asks again for the cards of the current board. A failed read is only logged, and the cards on
// screen stay.
void QrCodeScreen::reloadItems()
{
    if (!state_->siteId())
        return;
    // Site and board are copied before the job starts, so it does not read the state while the
    // page may be changing it.
    const QString site = *state_->siteId();
    const QString board = boardKey();
    // Reads run beside writes and answer in any order: an answer older than the last asked
    // may not show what a write finished since.
    const int serial = ++reloadSerial_;
    runAsync(
        this, [site, board] { return QrGridService::list(site, board); },
        [this, board, serial](QList<QrGridItem> items) {
            // If reads 4 and 5 are both under way and 5 answers first, its cards are shown and the
            // late answer 4 is dropped. The board test also refuses cards of a board that is no
            // longer picked.
            if (serial == reloadSerial_ && board == boardKey())
                state_->showItems(items);
        },
        [](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("[QrCodeScreen] reload error: ") + errorText(error);
        });
}

void QrCodeScreen::selectBoard(int index) { state_->selectBoard(index); }

// Gives the card for an item, reusing the one made earlier for the same id. A reused card gets the
// fresh item, so a reload shows changed titles and files without a new widget.
QrGridCard* QrCodeScreen::cardFor(const QrGridItem& item)
{
    QrGridCard* card = cards_.value(item.id);
    if (card) {
        card->setItem(item);
        return card;
    }
    // The callbacks receive the item from the card and capture only the page. Capturing `item`
    // here would freeze the values the card was first made with.
    card = new QrGridCard(item, {.tap = [this](const QrGridItem& i) { tapCard(i); },
                                 .menu = [this](const QrGridItem& i, const QPoint& at) { openMenu(i, at); },
                                 .saveTitle = [this](const QrGridItem& i, const QString& t) { saveTitle(i, t); }});
    cards_.insert(item.id, card);
    // Reached only for a new card, so an id is entered once, in order of creation.
    cardOrder_ << item.id;
    return card;
}

// Redraws the grid from the state: the fixed cards on the common board, then the board's own cards
// in list order. Runs once during construction and after each itemsChanged.
void QrCodeScreen::layOutGrid()
{
    const bool common = state_->isCommonBoard();
    notice_->setVisible(!common);
    copyCommon_->setVisible(boardKey() == QLatin1String("attach"));
    // Take every card out without deleting it, then put back the ones this board shows.
    while (QLayoutItem* taken = grid_->takeAt(0)) {
        // A widget taken out of the layout is still a child of the grid's host and would stay
        // painted at its old place, so it is hidden. Deleting the layout item does not delete the
        // widget; cards_ and fixedCards_ go on using it.
        if (taken->widget())
            taken->widget()->hide();
        delete taken;
    }
    if (common)
        for (QrFixedCard* fixed : fixedCards_) {
            grid_->addWidget(fixed);
            fixed->show();
        }
    const QList<QrGridItem>& items = state_->items();
    for (const QrGridItem& item : items) {
        QrGridCard* card = cardFor(item);
        grid_->addWidget(card);
        // Undoes the hide() above for a card that is shown again.
        card->show();
    }
    // The common board does not count as empty even without cards of its own, as the fixed ones
    // stand there.
    const bool none = items.isEmpty() && !common;
    empty_->setVisible(none);
    grid_->parentWidget()->setVisible(!none);
    // Whether drops are accepted depends on board, site and running job. The first two are picked
    // up here, the last in showBusy().
    gridHost_->setAcceptDrops(state_->acceptsDrops());
}

void QrCodeScreen::showBusy(bool busy)
{
    for (QPushButton* button : buttons_)
        button->setEnabled(!busy);
    gridHost_->setAcceptDrops(state_->acceptsDrops());
    placeOverlays();
}

// For work whose failure is only logged: `done` is then not called, so neither a reload nor a
// success message follows. Actions that must tell the user of a failure call runAsync with their
// own handler, as confirmRotate() does.
void QrCodeScreen::runQuietly(std::function<void()> work, std::function<void()> done)
{
    runAsync(this, std::move(work), std::move(done), [](std::exception_ptr error) {
        qDebug().noquote() << QStringLiteral("[QrCodeScreen] ") + errorText(error);
    });
}

// Asks first, because printed codes stop working once the token is replaced. Both outcomes are
// reported, as the user has to know whether the posted codes still hold.
void QrCodeScreen::confirmRotate()
{
    if (!state_->siteId())
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("토큰 교체"),
                            QStringLiteral("기존에 인쇄·부착한 QR은 즉시 무효화됩니다. 새 토큰으로 교체할까요?"),
                            QStringLiteral("교체")))
        return;
    runAsync(
        this, [site = *state_->siteId(), board = boardKey()] { QrTokenService::rotate(site, board); },
        [this] { Toast::show(this, QStringLiteral("토큰을 교체했습니다. 기존 QR은 무효화되었습니다.")); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("토큰 교체"), error); });
}

// Adds an empty file card with a provisional title to the current board; the title and files are
// set on the card afterwards.
void QrCodeScreen::addFileCard()
{
    if (!state_->siteId())
        return;
    QrGridItem item;
    item.siteId = state_->siteId();
    item.qrType = boardKey();
    item.kind = QStringLiteral("file");
    item.title = QStringLiteral("새 항목");
    runAsync(
        this, [item] { return QrGridService::add(item); },
        [this](QString id) {
            // The list is read again even if no id came back; only the success message depends on
            // the id.
            reloadItems();
            if (!id.isEmpty())
                Toast::show(this, QStringLiteral("열람형 카드를 추가했습니다. 명칭·파일을 설정하세요."));
        },
        [](std::exception_ptr error) { qDebug().noquote() << QStringLiteral("[QrCodeScreen] ") + errorText(error); });
}

void QrCodeScreen::copyFromCommon()
{
    // Filled in the order of kQrCommonFixed, so the index picked below leads straight back to the
    // entry.
    QList<QrPickDialog::Entry> entries;
    const QIcon form = svgIcon(QStringLiteral("edit_document"), AppColors::primary, 22);
    for (const QrCommonFixed& entry : kQrCommonFixed)
        entries.append({form, entry.title});
    const std::optional<int> chosen =
        QrPickDialog::pick(this, QStringLiteral("공통형 작성 항목 복사"), entries, QSize(420, 460));
    // A cancelled choice and a page without a site both end here quietly.
    if (!chosen || !state_->siteId())
        return;
    const QrCommonFixed& entry = kQrCommonFixed.at(*chosen);
    QrGridItem item;
    item.siteId = state_->siteId();
    item.qrType = boardKey();
    item.kind = QStringLiteral("form");
    // The title is the card's own copy and may be edited later, while formKey keeps the link to
    // the form.
    item.title = entry.title;
    item.formKey = entry.key;
    runQuietly([item] { QrGridService::add(item); },
               [this] {
                   reloadItems();
                   Toast::show(this, QStringLiteral("복사했습니다. 명칭을 편집할 수 있습니다."));
               });
}

// A file card opens the file choice; any other card only explains, in a message box, that it is
// filled in on a phone.
void QrCodeScreen::tapCard(const QrGridItem& item)
{
    if (item.isFile()) {
        pickFileFor(item);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, item.title,
                    QStringLiteral("폰에서 작성하는 항목입니다. (웹 작성 화면은 2차 구현)"), QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("qrFormInfo"));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("actionButton"));
    box.exec();
}

// Builds the menu without showing it, which openMenu() does. The actions hold copies of the item,
// so they work on the card as it was when the menu was made, even if a reload replaces the list
// meanwhile.
QMenu* QrCodeScreen::cardMenu(const QrGridItem& item)
{
    auto* menu = new QMenu(this);
    // The menu is a child of the page, so without this each opening would leave one more menu
    // behind until the page goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qsizetype files = item.allFileUrls().size();
    // Offered only when there is a file to manage, with the count in the text: three files give
    // "파일 관리 (3개)".
    if (item.isFile() && files >= 1)
        menu->addAction(QStringLiteral("파일 관리 (%1개)").arg(files), this, [this, item] { manageFiles(item); });
    menu->addAction(QStringLiteral("위로"), this, [this, item] { reorder(item, -1); });
    menu->addAction(QStringLiteral("아래로"), this, [this, item] { reorder(item, 1); });
    menu->addAction(QStringLiteral("다른 서브탭으로 복사"), this, [this, item] { copyMove(item, false); });
    menu->addAction(QStringLiteral("다른 서브탭으로 이동"), this, [this, item] { copyMove(item, true); });
    QAction* remove = menu->addAction(svgIcon(QStringLiteral("close"), AppColors::error, 16), QStringLiteral("삭제"));
    // `this->` is needed, as the local action named remove hides the method.
    connect(remove, &QAction::triggered, this, [this, item] { this->remove(item); });
    return menu;
}

void QrCodeScreen::openMenu(const QrGridItem& item, const QPoint& at) { cardMenu(item)->popup(at); }

// A step of -1 moves the card one place up, 1 one place down. At either end the state gives no
// pair and no request is made. Neighbours are taken from the list as last shown.
void QrCodeScreen::reorder(const QrGridItem& item, int step)
{
    const std::optional<std::pair<QrGridItem, QrGridItem>> pair = state_->swapWith(item.id, step);
    if (!pair)
        return;
    runQuietly([pair = *pair] { QrGridService::swapSort(pair.first, pair.second); }, [this] { reloadItems(); });
}

void QrCodeScreen::copyMove(const QrGridItem& item, bool move)
{
    QList<QrBoard> others;
    QList<QrPickDialog::Entry> entries;
    // The current board is left out, so the picked index counts within `others` and not within
    // qrBoards(). On the second of three boards, index 1 means the third board in `others`, but
    // the current one in qrBoards().
    for (const QrBoard& board : qrBoards())
        if (board.key != boardKey()) {
            others << board;
            entries.append({QIcon(), board.label});
        }
    const std::optional<int> chosen =
        QrPickDialog::pick(this, move ? QStringLiteral("이동할 서브탭") : QStringLiteral("복사할 서브탭"), entries);
    if (!chosen)
        return;
    const QString target = others.at(*chosen).key;
    runQuietly(
        [item, target, move] {
            // Moving needs only the card's id; copying hands over the whole item.
            if (move)
                QrGridService::moveTo(item.id, target);
            else
                QrGridService::copyTo(item, target);
        },
        [this, move] {
            reloadItems();
            Toast::show(this, move ? QStringLiteral("이동했습니다.") : QStringLiteral("복사했습니다."));
        });
}

// Acts without asking. The card leaves the grid only when the reload answers, so a failed delete
// leaves it in view.
void QrCodeScreen::remove(const QrGridItem& item)
{
    runQuietly([id = item.id] { QrGridService::softDelete(id); }, [this] { reloadItems(); });
}

// Unlike the other writes here, a stored title is followed by neither a reload nor a message.
void QrCodeScreen::saveTitle(const QrGridItem& item, const QString& title)
{
    runQuietly([id = item.id, title] { QrGridService::updateTitle(id, title); }, [] {});
}

} // namespace veltaro

#include "moc_qr_code_screen.cpp"
