/*
 * Shows a site's QR submissions month by month, one tab per board, with a detail page and PDF
 * output for checklists. load() looks up the site and reads the month behind a busy page, while
 * reload() rereads for the site already known. Both draw a number from readTicket_ and drop their
 * result if a newer one was drawn meanwhile. Results land in submissions_ and unreadable_, from
 * which showList() rebuilds the rows. Opening a row reads the whole submission into open_, from
 * which showDetail() builds the page and the PDF actions take their data.
 */
#include "desktop/screens/qr/qr_store_screen.h"

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "desktop/widgets/kit/unreadable_rows_box.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/system/system_services.h"
#include "services/kit/unreadable_rows.h"
#include "services/qr/qr_submission_pdf.h"
#include "services/qr/qr_submission_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/long_text_view.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/print_output.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QAbstractTableModel>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// The boards the inbox shows: "공통형" and "부착형".
const QStringList boardKeys{QStringLiteral("common"), QStringLiteral("attach")};

QLabel* kindBadge(const QrSubmission& s)
{
    auto* badge = styledLabel(s.kindLabel(), s.isChecklist() ? "qrKindChecklist" : "qrKindRegister");
    // Fixed both ways, so the badge keeps its own size and the title beside it takes the remaining
    // width.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

// A title shows at most two lines: more of it is never laid out. Past what two lines may
// hold at the narrowest window, the detail shows it whole below its heading.
constexpr int kTitleChars = 400;
// Compared with ">" against the uncut title: one of 120 characters appears in the heading only,
// one of 121 is repeated whole below it.
constexpr int kWholeTitleAfter = 120;

// Up to this many answers the rows grow to their wrapped text; beyond it every row has one
// line (the full text in its tooltip), so no row is measured before it is shown.
constexpr int kMeasuredAnswers = 200;

// A checklist's answers for a table view: however many there are, only the rows on screen
// are drawn, and nothing is made per row.
class AnswersModel : public QAbstractTableModel {
public:
    AnswersModel(QList<QJsonObject> answers, QObject* parent)
        : QAbstractTableModel(parent), answers_(std::move(answers))
    {
    }

    // A valid parent means a cell, and cells of a table have no children, hence 0 here and in
    // columnCount().
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(answers_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Indexed by column, so the order must match the headings in headerData(). Column 3 must
        // stay "result": the alignment below and failed() rely on that number.
        static const char* const keys[] = {"no", "group", "text", "result", "note"};
        if (!index.isValid() || index.row() >= answers_.size())
            return {};
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // A cell measures what it shows: a long answer shows its start, and whole below
            // the table when clicked.
            const QString text = QrSubmission::answerField(answers_.at(index.row()), keys[column]);
            return cutToChars(text, QrStoreScreen::answerCellChars);
        }
        // The uncut text, read by the click handler in checklistDetail() to show a long answer
        // whole.
        case Qt::UserRole: return QrSubmission::answerField(answers_.at(index.row()), keys[column]);
        case Qt::TextAlignmentRole:
            return int((column == 0 || column == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::ForegroundRole: return failed(index) ? QVariant(AppColors::error) : QVariant();
        case Qt::FontRole: {
            if (!failed(index))
                return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList heads{QStringLiteral("번호"), QStringLiteral("구분"), QStringLiteral("점검 항목"),
                                       QStringLiteral("결과"), QStringLiteral("비고")};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return heads.value(section);
    }

private:
    bool failed(const QModelIndex& index) const
    {
        // Only the result cell is marked, not its row, and only when the answer is exactly "불량";
        // data() then makes it bold and error-coloured.
        return index.column() == 3
               && QrSubmission::answerField(answers_.at(index.row()), "result") == QStringLiteral("불량");
    }

    QList<QJsonObject> answers_;
};
} // namespace

QStringList QrStoreScreen::shownPhotos(const QrSubmission& submission)
{
    // Keeps the submission's order while dropping repeats and addresses that are not public
    // objects of the storage. Skipped ones do not count towards the limit: were maxPhotos 2, the
    // public addresses a, a, b, c would give a, b.
    const StorageClient storage = Backend::client().storage();
    QStringList shown;
    for (const QString& url : submission.photos()) {
        if (shown.size() >= maxPhotos)
            break;
        if (!shown.contains(url) && storage.isPublicObjectUrl(url))
            shown << url;
    }
    return shown;
}

// What a title shows in its line or two: a long title's start, never measured whole.
QString QrStoreScreen::shortTitle(const QrSubmission& s) { return cutToChars(rowTitle(s), kTitleChars); }

QString QrStoreScreen::rowTitle(const QrSubmission& s)
{
    QString day;
    if (s.createdAt) {
        // Converted to local time before the date is taken, since the day can differ: 20:00 UTC on
        // 31 March is 1 April at UTC+9, and form "A" by writer "B" then reads "4월 1일 A(B)".
        // Without a creation time the day part is empty.
        const QDate local = s.createdAt->toLocalTime().date();
        day = QStringLiteral("%1월 %2일").arg(local.month()).arg(local.day());
    }
    return day + QLatin1Char(' ') + s.formTitle.value_or(QString()) + QLatin1Char('(')
           + s.writerName.value_or(QString()) + QLatin1Char(')');
}

QrStoreScreen::QrStoreScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrStoreScreen"));
    const QDate today = Clock::instance().today();
    // Held as the first of the month, so stepping with addMonths() never has to shorten the day,
    // as it would from the 31st.
    month_ = QDate(today.year(), today.month(), 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Pages are chosen by number, which follows the order of addWidget(): 0 is the busy page, 1
    // the screen itself.
    states_ = new QStackedWidget;
    states_->addWidget(busyPage());
    outer->addWidget(states_);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(styledLabel(QStringLiteral("QR저장"), "qrHeading"));
    siteLabel_ = styledLabel(QStringLiteral("(현장 미선택)"), "qrSiteName");
    header->addWidget(siteLabel_);
    header->addStretch(1);
    column->addLayout(header);
    tabs_ = new SubTabBar({QStringLiteral("공통형"), QStringLiteral("부착형")}, 0, [this](int i) { selectTab(i); });
    column->addWidget(tabs_);
    column->addWidget(DocListKit::divider());

    // Here 0 is the list and 1 the detail; showDetail() switches between them by these numbers.
    views_ = new QStackedWidget;
    auto* listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* monthBar = new QHBoxLayout;
    previous_ = new QPushButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 20), QString());
    previous_->setToolTip(QStringLiteral("이전 달"));
    previous_->setFlat(true);
    connect(previous_, &QPushButton::clicked, this, &QrStoreScreen::previousMonth);
    next_ = new QPushButton(kitIcon(KitIcon::chevronRight, AppColors::text, 20), QString());
    next_->setToolTip(QStringLiteral("다음 달"));
    next_->setFlat(true);
    connect(next_, &QPushButton::clicked, this, &QrStoreScreen::nextMonth);
    monthLabel_ = styledLabel(QString(), "kitMonth");
    monthBar->addWidget(previous_);
    monthBar->addWidget(monthLabel_);
    monthBar->addWidget(next_);
    monthBar->addStretch(1);
    listColumn->addLayout(monthBar);
    empty_ = DocListKit::empty(QString());
    empty_->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(empty_, 1);
    auto* rowsHost = new QWidget;
    listLayout_ = new QVBoxLayout(rowsHost);
    listLayout_->setContentsMargins(0, 4, 0, 4);
    listLayout_->setSpacing(8);
    listScroll_ = plainScrollArea(rowsHost);
    listColumn->addWidget(listScroll_, 1);
    views_->addWidget(listPage);
    detailScroll_ = new QScrollArea;
    detailScroll_->setWidgetResizable(true);
    detailScroll_->setFrameShape(QFrame::NoFrame);
    views_->addWidget(detailScroll_);
    column->addWidget(views_, 1);
    states_->addWidget(page);
    // Has to come after the widgets are made, because it switches states_ at once and its
    // callbacks fill the list and the detail.
    load();
}

// tab_ has to be a valid position in boardKeys, whose order must match the captions given to the
// tab bar: 0 is "common", 1 is "attach".
QString QrStoreScreen::boardKey() const { return boardKeys.at(tab_); }

void QrStoreScreen::load()
{
    loading_ = true;
    states_->setCurrentIndex(0);
    // Months stepped through quickly: only the newest read is shown.
    const int ticket = ++readTicket_;
    runAsync(
        this,
        [month = month_, board = boardKey(), site = siteId_, name = siteName_]() mutable {
            const QList<Site> sites = SiteService::getScoped();
            if (!sites.isEmpty()) {
                site = sites.first().id;
                name = sites.first().name;
            }
            Listed listed;
            if (site)
                listed = listOf(month, board, *site);
            return std::tuple{site, name, listed};
        },
        [this, ticket](std::tuple<std::optional<QString>, QString, Listed> loaded) {
            // Say this read drew number 4 and the next month's drew 5: whichever ends first, 4 no
            // longer matches and is dropped, so its rows cannot appear under the other month's
            // label.
            if (ticket != readTicket_)
                return;
            siteId_ = std::get<0>(loaded);
            siteName_ = std::get<1>(loaded);
            submissions_ = std::get<2>(loaded).rows;
            unreadable_ = std::get<2>(loaded).unreadable;
            loading_ = false;
            states_->setCurrentIndex(1);
            showList();
            showDetail();
        },
        [this, ticket](std::exception_ptr error) {
            if (ticket != readTicket_)
                return;
            // Emptied before the list is rebuilt, or the rows of the month shown before would
            // stand under the new month's name. The known site is left as it was.
            submissions_.clear();
            unreadable_.clear();
            loading_ = false;
            states_->setCurrentIndex(1);
            showList();
            showDetail();
            // Never an empty month in place of a failed read.
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
        });
}

QrStoreScreen::Listed QrStoreScreen::listOf(const QDate& month, const QString& board, const QString& siteId)
{
    // Not passed to list(), yet it must exist before that call and be read after it in the same
    // scope, for it supplies the rows that could not be read. Keep this order.
    UnreadableRows aside;
    Listed listed;
    listed.rows = QrSubmissionService::list(month, board, siteId);
    listed.unreadable = aside.rows();
    return listed;
}

void QrStoreScreen::reload()
{
    // Without a known site there is nothing to read; load() is what finds one.
    if (!siteId_)
        return;
    // Uses the same counter as load(), so either kind of read outdates the other. Unlike load(),
    // it does not raise the busy page.
    const int ticket = ++readTicket_;
    runAsync(
        this, [month = month_, board = boardKey(), site = *siteId_] { return listOf(month, board, site); },
        [this, ticket](Listed listed) {
            if (ticket != readTicket_)
                return;
            submissions_ = std::move(listed.rows);
            unreadable_ = std::move(listed.unreadable);
            // It may have taken the place of a month's read still running.
            loading_ = false;
            states_->setCurrentIndex(1);
            showList();
        },
        [](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("[QrStoreScreen] reload error: ") + errorText(error);
        });
}

void QrStoreScreen::selectTab(int index)
{
    // Set before reload(), which takes the board from it through boardKey().
    tab_ = index;
    tabs_->setCurrent(index);
    // Reset before showDetail(), which goes back to the list only when nothing is open.
    open_.reset();
    showDetail();
    reload();
}

void QrStoreScreen::previousMonth()
{
    month_ = month_.addMonths(-1);
    load();
}

void QrStoreScreen::nextMonth()
{
    // Crosses the year by itself: December 2024 becomes January 2025. load() then looks up the
    // site again as well as reading the month.
    month_ = month_.addMonths(1);
    load();
}

void QrStoreScreen::showList()
{
    siteLabel_->setText(siteName_.isEmpty() ? QStringLiteral("(현장 미선택)") : siteName_);
    const QString monthText = MonthSearchBar::formatMonth(month_);
    monthLabel_->setText(monthText);
    empty_->setText(monthText + QStringLiteral(" 제출물이 없습니다."));
    // The rows are made anew each time, so pointers to row widgets must not be kept across this
    // call.
    for (QWidget* old : std::as_const(rows_))
        delete old;
    rows_.clear();
    // Deleting a null pointer does nothing, so this holds also when the last build had no box; the
    // member is assigned again just below.
    delete unreadableBox_;
    // Deleting a widget already takes its item out of the layout. What remains, such as the
    // stretch added at the end, is removed here; otherwise one more stretch would pile up with
    // each rebuild.
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item;
    // A row that could not be read has no QrSubmission, so it is deleted by its id alone, and the
    // list is read again once that has succeeded.
    unreadableBox_ = unreadableRowsBox(unreadable_, QStringLiteral("제출물 삭제"), [this](const QString& id) {
        runAsync(
            this, [id] { QrSubmissionService::softDelete(id); }, [this] { reload(); },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
    });
    if (unreadableBox_)
        listLayout_->addWidget(unreadableBox_);
    for (const QrSubmission& s : std::as_const(submissions_)) {
        QWidget* r = row(s);
        listLayout_->addWidget(r);
        rows_ << r;
    }
    listLayout_->addStretch(1);
    // The two conditions are opposites, so exactly one of notice and list is shown. Unreadable
    // rows alone are enough to show the list, since the month is then not empty.
    empty_->setVisible(submissions_.isEmpty() && unreadable_.isEmpty());
    listScroll_->setVisible(!submissions_.isEmpty() || !unreadable_.isEmpty());
}

QWidget* QrStoreScreen::row(const QrSubmission& s)
{
    // The handlers keep the id rather than a position, as positions shift when the list is
    // replaced. They look it up at the click, and an id no longer listed does nothing.
    const QString id = s.id;
    auto* frame = new ClickableFrame([this, id] {
        for (int i = 0; i < submissions_.size(); ++i)
            if (submissions_[i].id == id)
                openRow(i);
    });
    frame->setObjectName(QStringLiteral("docRow"));
    frame->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(14, 10, 8, 10);
    line->setSpacing(10);
    line->addWidget(kindBadge(s));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(shortTitle(s));
    setRole(title, "kitRowTitle");
    texts->addWidget(title);
    const QString time = QrSubmissionPdf::timeText(s);
    texts->addWidget(styledLabel(QStringLiteral("제출 ") + time, "kitRowSubtitle"));
    line->addLayout(texts, 1);
    auto* remove = iconButton(kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"), [this, id] {
        for (int i = 0; i < submissions_.size(); ++i)
            if (submissions_[i].id == id)
                deleteRow(i);
    });
    remove->setObjectName(QStringLiteral("deleteButton"));
    line->addWidget(remove);
    auto* chevron = new QLabel;
    chevron->setPixmap(kitIcon(KitIcon::chevronRight, AppColors::hint, 20).pixmap(20, 20));
    line->addWidget(chevron);
    return frame;
}

// The list holds no payloads: the submission is read whole when it is opened.
void QrStoreScreen::openRow(int index)
{
    if (index < 0 || index >= submissions_.size())
        return;
    const QString id = submissions_[index].id;
    // Remembers the row tapped last. If A and then B are tapped, A's answer finds B here and is
    // dropped, so a slow read cannot replace the newer choice.
    opening_ = id;
    runAsync(
        this, [id] { return QrSubmissionService::get(id); },
        [this, id](QrSubmission whole) {
            if (opening_ != id)
                return;
            opening_.clear();
            open_ = std::move(whole);
            showDetail();
        },
        [this, id](std::exception_ptr error) {
            // A failed older read must not cancel a newer one, so only its own id is cleared; the
            // failure is told in either case.
            if (opening_ == id)
                opening_.clear();
            Toast::showFailure(this, QStringLiteral("열기"), error);
        });
}

void QrStoreScreen::backToList()
{
    // Also gives up a read still running, which would otherwise open its detail after the user has
    // gone back.
    opening_.clear();
    open_.reset();
    showDetail();
}

void QrStoreScreen::showDetail()
{
    // These point into the page that setWidget() deletes further down. They are dropped first, so
    // setBusy() and detailButton() cannot reach deleted buttons.
    pdfButtons_.clear();
    answers_ = nullptr;
    if (!open_) {
        // Only the view is switched: the former detail page stays in detailScroll_ until the next
        // one replaces it.
        views_->setCurrentIndex(0);
        return;
    }
    const QrSubmission& s = *open_;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(12);
    auto* back = new QPushButton(QStringLiteral("‹ 목록"));
    setRole(back, "pageArrow");
    connect(back, &QPushButton::clicked, this, &QrStoreScreen::backToList);
    column->addWidget(back, 0, Qt::AlignLeft);
    auto* heading = new QHBoxLayout;
    heading->addWidget(kindBadge(s));
    // Two lines at most; a longer title (a long form title or writer's name) follows whole.
    auto* title = new ElidedLabel(shortTitle(s));
    setRole(title, "qrDetailTitle");
    title->setMaxLines(2);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    if (rowTitle(s).size() > kWholeTitleAfter) {
        auto* whole = new LongTextView(rowTitle(s), 120);
        whole->setObjectName(QStringLiteral("qrDetailWholeTitle"));
        setRole(whole, "qrFieldValue");
        column->addWidget(whole);
    }
    if (s.isChecklist()) {
        column->addWidget(checklistDetail(s), 1); // the answers' table takes the height there is
    } else {
        column->addWidget(registerDetail(s));
        column->addStretch(1);
    }
    detail_ = page;
    detailScroll_->setWidget(page); // deletes the previous detail
    views_->setCurrentIndex(1);
    // New buttons start enabled. Applying the stored state again disables them when the page is
    // built while a PDF is still being made.
    setBusy(busy_);
}

QWidget* QrStoreScreen::checklistDetail(const QrSubmission& s)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* actions = new QHBoxLayout;
    // Every button made here is listed in pdfButtons_, which is how setBusy() disables it and
    // detailButton() finds it.
    const auto action = [&](const QString& text, const char* role, void (QrStoreScreen::*run)()) {
        auto* button = new QPushButton(text);
        setRole(button, role);
        connect(button, &QPushButton::clicked, this, run);
        actions->addWidget(button);
        pdfButtons_ << button;
    };
    action(QStringLiteral("PDF 미리보기"), "qrFilled", &QrStoreScreen::preview);
    action(QStringLiteral("PDF 다운로드"), "qrOutlined", &QrStoreScreen::download);
    action(QStringLiteral("인쇄"), "qrOutlined", &QrStoreScreen::print);
    actions->addStretch(1);
    column->addLayout(actions);

    const QList<QJsonObject> answers = s.answers();
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("qrAnswers"));
    // The table is the model's parent and deletes it with itself; setModel() alone would not take
    // ownership.
    auto* model = new AnswersModel(answers, table);
    table->setModel(model);
    answers_ = model;
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* columns = table->horizontalHeader();
    columns->setHighlightSections(false);
    // Applies to all columns and so comes before the two exceptions: 0 and 3 get 48 and 72 pixels,
    // while 1, 2 and 4 share the remaining width.
    columns->setSectionResizeMode(QHeaderView::Stretch);
    for (const auto& [section, width] : {std::pair{0, 48}, std::pair{3, 72}}) {
        columns->setSectionResizeMode(section, QHeaderView::Fixed);
        columns->resizeSection(section, width);
    }
    // Wrapping and row sizing go together: 200 answers still wrap in rows as tall as their text,
    // while 201 get rows of one fixed height without wrapping.
    const bool measured = answers.size() <= kMeasuredAnswers;
    table->setWordWrap(measured);
    table->verticalHeader()->setSectionResizeMode(measured ? QHeaderView::ResizeToContents : QHeaderView::Fixed);
    table->setMinimumHeight(answers.isEmpty() ? 0 : 240);
    table->setSizePolicy(QSizePolicy::Expanding, answers.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // With no answers the table shrinks to its heading. A heading of 24 pixels in a frame of 1
    // gives 24 + 2 * 1 = 26, the frame counting at top and bottom.
    if (answers.isEmpty())
        table->setFixedHeight(columns->sizeHint().height() + 2 * table->frameWidth());
    column->addWidget(table, 1);
    auto* whole = new LongTextView;
    whole->setObjectName(QStringLiteral("qrAnswerWhole"));
    setRole(whole, "qrFieldValue");
    whole->hide();
    column->addWidget(whole);
    // Clicking a short answer hides the view again, so it does not go on showing a long answer
    // clicked before. `whole` is the context object, which ends the connection when it is deleted.
    connect(table, &QTableView::clicked, whole, [whole](const QModelIndex& index) {
        const QString text = index.data(Qt::UserRole).toString();
        whole->setVisible(text.size() > answerCellChars);
        if (whole->isVisible())
            whole->setFullText(text);
    });
    if (answers.isEmpty())
        column->addWidget(styledLabel(QStringLiteral("점검 항목이 없습니다."), "kitEmpty"));
    // The caption is added only together with the picture: a missing signature, or an address that
    // is not a public object of the storage, leaves out both.
    if (s.signatureUrl && Backend::client().storage().isPublicObjectUrl(*s.signatureUrl)) {
        column->addWidget(styledLabel(QStringLiteral("작성자 서명"), "archiveFieldLabel"));
        auto* signature = new UrlImage(*s.signatureUrl, QSize(200, 70), UrlImage::Fit::contain);
        signature->setObjectName(QStringLiteral("qrSignature"));
        column->addWidget(signature);
    }
    return box;
}

QWidget* QrStoreScreen::registerDetail(const QrSubmission& s)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("qrRegisterCard"));
    auto* fields = new QVBoxLayout(card);
    fields->setContentsMargins(16, 14, 16, 14);
    fields->setSpacing(4);
    // A missing or empty value leaves out its caption too, so the card has no headings without
    // content.
    const auto field = [&](const QString& label, const std::optional<QString>& value) {
        if (!value || value->isEmpty())
            return;
        fields->addWidget(styledLabel(label, "archiveFieldLabel"));
        // A wrapped label measures its whole text on every layout pass: long text scrolls
        // in a view that lays out only what is on screen.
        if (value->size() > LongTextView::paragraphChars) {
            auto* text = new LongTextView(*value);
            setRole(text, "qrFieldValue");
            fields->addWidget(text);
        } else {
            auto* text = styledLabel(*value, "qrFieldValue");
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            fields->addWidget(text);
        }
        fields->addSpacing(6);
    };
    field(QStringLiteral("작성자"), s.writerName);
    field(QStringLiteral("내용"), s.payloadText("content"));
    field(QStringLiteral("위치"), s.payloadText("location"));
    // Already filtered and limited, so the caption and the strip depend on what can be shown, not
    // on what the submission lists.
    const QStringList photos = shownPhotos(s);
    if (!photos.isEmpty()) {
        fields->addWidget(styledLabel(QStringLiteral("사진"), "archiveFieldLabel"));
        auto* strip = new QWidget;
        auto* flow = new FlowLayout(8, 8, strip);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& url : photos) {
            auto* photo = new UrlImage(url, QSize(120, 120), UrlImage::Fit::cover);
            photo->setObjectName(QStringLiteral("qrPhoto"));
            flow->addWidget(photo);
        }
        fields->addWidget(strip);
    }
    column->addWidget(card);
    auto* note = styledLabel(QStringLiteral("※ 이 제출물은 개선조치/건의함 화면에서 관리됩니다."), "qrNotice");
    note->setObjectName(QStringLiteral("qrRegisterNote"));
    column->addWidget(note);
    return box;
}

QPushButton* QrStoreScreen::detailButton(const QString& text) const
{
    // Matches the exact caption. The answer is null while the list is shown and for a submission
    // that is not a checklist, as pdfButtons_ is then empty.
    for (QPushButton* button : pdfButtons_)
        if (button->text() == text)
            return button;
    return nullptr;
}

void QrStoreScreen::setBusy(bool busy)
{
    // Kept as well as applied, because showDetail() may make new buttons before the work ends.
    busy_ = busy;
    previous_->setEnabled(!busy);
    next_->setEnabled(!busy);
    for (QPushButton* button : std::as_const(pdfButtons_))
        button->setEnabled(!busy);
}

void QrStoreScreen::deleteRow(int index)
{
    if (index < 0 || index >= submissions_.size())
        return;
    // A copy, not a reference: a read that ends while the question is open may replace
    // submissions_, and the callbacks still need this id.
    const QrSubmission s = submissions_[index];
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), rowTitle(s) + QStringLiteral(" 제출물을 삭제할까요?")))
        return;
    // Deletion and rereading form one task, so the list is read only after the deletion has
    // succeeded; if either throws, the rows on screen stay as they are.
    runAsync(
        this,
        [id = s.id, month = month_, board = boardKey(), site = siteId_.value_or(QString())] {
            QrSubmissionService::softDelete(id);
            return listOf(month, board, site);
        },
        [this, id = s.id, board = boardKey()](Listed listed) {
            // Closes the detail only if it shows the deleted submission; another one opened
            // meanwhile stays.
            if (open_ && open_->id == id)
                backToList();
            // The tab may have changed since the task began, and rows read for one board must not
            // be listed under the other.
            if (board == boardKey()) {
                submissions_ = std::move(listed.rows);
                unreadable_ = std::move(listed.unreadable);
                showList();
            }
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void QrStoreScreen::preview()
{
    if (!open_)
        return;
    setBusy(true);
    // Copied because open_ can be reset or replaced while the PDF is built. Bytes, file name and
    // title then all come from the same submission.
    const QrSubmission s = *open_;
    runAsync(
        this, [s, site = siteName_] { return QrSubmissionPdf::buildBytes(s, site); },
        [this, s](QByteArray bytes) {
            // Both callbacks end the busy state; otherwise the month arrows and PDF buttons would
            // stay disabled.
            setBusy(false);
            showPdfFilePreview(this, bytes, QrSubmissionPdf::fileName(s),
                               s.formTitle.value_or(QStringLiteral("점검표")));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("미리보기"), error);
        });
}

void QrStoreScreen::download()
{
    if (!open_)
        return;
    setBusy(true);
    runAsync(
        this,
        [s = *open_, site = siteName_, folder = SystemServices::instance().downloadsFolder()] {
            return QrSubmissionPdf::saveToFile(s, site, folder);
        },
        [this](QString path) {
            setBusy(false);
            // Shows the path that saveToFile() answered instead of composing one here, so the
            // message names the file as the saving code reports it.
            Toast::show(this, QStringLiteral("저장됨: ") + QDir::toNativeSeparators(path));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("PDF 저장"), error);
        });
}

void QrStoreScreen::print()
{
    if (!open_)
        return;
    const QrSubmission s = *open_;
    // Prints the same bytes that preview() shows, both coming from buildBytes(). busy_ is left
    // alone here; a failure to build the PDF is told by the last callback.
    runAsync(
        this, [s, site = siteName_] { return QrSubmissionPdf::buildBytes(s, site); },
        [this, s](QByteArray bytes) { printShowingFailure(this, bytes, QrSubmissionPdf::fileName(s)); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

} // namespace veltaro

#include "moc_qr_store_screen.cpp"
