/*
 * Builds a site manager's dashboard as one fixed-size canvas inside a graphics view, which scales
 * it to the window instead of laying it out again. load() fetches the data off the UI thread, and
 * apply() stores it in data_ and refills the widgets from there; reloadMemos() does the same for
 * the memo lists alone. Memo additions, stars and deletions go through afterWrite(), which rereads
 * the memos when the write succeeds. The build methods must run before the first load, because
 * they set the label, list and field pointers that the refresh methods write to.
 */
#include "desktop/screens/sites/site_manager_home.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/core/kit_icons.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/core/auth_service.h"
#include "services/core/home_memo_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

using namespace SiteManagerDashboard;

// Track and fill of a usage rate, clamped to 0..1.
class UsageBar : public QWidget {
public:
    UsageBar() { setFixedHeight(9); }
    // A rate of 1.2 is held as 1.0, so the bar is simply full and shownRate() returns 1.0.
    void setRate(double rate)
    {
        rate_ = std::clamp(rate, 0.0, 1.0);
        update();
    }
    double shownRate() const { return rate_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 4.5, 4.5);
        painter.fillPath(track, AppColors::disabledBackground);
        if (rate_ <= 0)
            return;
        QPainterPath fill;
        // A bar 200 pixels wide at rate 0.25 is filled over 50 pixels.
        fill.addRoundedRect(QRectF(0, 0, width() * rate_, height()), 4.5, 4.5);
        painter.fillPath(fill, AppColors::primary);
    }

private:
    double rate_ = 0;
};

namespace {
const QColor gold{0xC9, 0xA2, 0x27};

// A row that reacts to clicks and double clicks anywhere on it.
class ClickRow : public QFrame {
public:
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

    ClickRow()
    {
        setObjectName(QStringLiteral("homeRow"));
    }

protected:
    // Taken, or the scaled canvas (a graphics view) never sends the release here.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release still inside the row counts, so dragging off the row before letting
        // go cancels the click.
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

QLabel* greyText(const QString& text)
{
    auto* label = styledLabel(text, "homeHint");
    label->setAlignment(Qt::AlignCenter);
    return label;
}

struct Card {
    QFrame* frame;
    QVBoxLayout* body;
};

// The frame every dashboard card shares: emoji, bold title, grey tag, optional control.
Card makeCard(const QString& emoji, const QString& title, const QString& tag = {}, QWidget* control = nullptr)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("homeCard"));
    // A border in place of a shadow: graphics effects do not render inside the scaled canvas.

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(styledLabel(emoji, "homeEmoji"));
    titleRow->addWidget(styledLabel(title, "homeCardHeading"));
    // Without a tag no label exists at all and a stretch pushes the control to the right edge, so
    // a caller that wants to fill the tag later must pass some text now.
    if (!tag.isEmpty()) {
        auto* tagLabel = new ElidedLabel(tag);
        tagLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setRole(tagLabel, "homeHint");
        titleRow->addWidget(tagLabel, 1);
    } else {
        titleRow->addStretch(1);
    }
    if (control)
        titleRow->addWidget(control);

    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    // Adding the title row to the frame's layout makes the frame the parent of the tag label,
    // which refreshCosts() uses to find it.
    column->addLayout(titleRow);
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    column->addLayout(body, 1);
    return {frame, body};
}

// A bordered, scrolling list box; returns the layout rows go into.
QVBoxLayout* addListBox(QVBoxLayout* into)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("homeListBox"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("homeListRows"));
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(scroll);
    into->addWidget(box, 1);
    // The layout's parent widget is the rows widget; placeRows() reaches the list through it.
    return rows;
}

// Rows leave the layout at once but are destroyed only when the event loop handles deleteLater();
// until then they are still children of the list. Stretch items have no widget, so only the item
// is deleted.
void clearRows(QVBoxLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// Rows added to a shown list are otherwise shown and placed only on a later pass of the event
// loop, sitting unplaced at a default size until then; placing them now keeps the page whole
// by the time it says it is loaded.
void placeRows(QVBoxLayout* rows)
{
    QWidget* list = rows->parentWidget();
    if (!list || !list->isVisible())
        return;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (row && !row->isVisible() && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            row->show();
    }
    // activate() redoes the layout now instead of waiting for the posted layout request.
    rows->activate();
}

// The two stretches centre the text vertically. A list holds either this text or its rows, so
// callers clear it first and return right after.
void showEmpty(QVBoxLayout* rows, const QString& text)
{
    rows->addStretch();
    rows->addWidget(greyText(text));
    rows->addStretch();
}
} // namespace

SiteManagerHome::SiteManagerHome(QWidget* parent)
    : QWidget(parent), today_(Clock::instance().today()), stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("siteManagerHome"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(palette);

    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusySpinner(AppColors::primary, 32, 3), 0, Qt::AlignCenter);
    // Added first, so it is index 0 and stays on show until apply() switches to index 1.
    stack_->addWidget(spinnerPage);

    // Built without a parent, since QGraphicsScene::addWidget() needs a top-level widget. The
    // scene then holds it through a proxy.
    canvas_ = buildCanvas();
    auto* scene = new QGraphicsScene(this);
    scene->addWidget(canvas_);
    scene->setSceneRect(0, 0, canvasWidth, canvasHeight);
    view_ = new QGraphicsView(scene);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(AppColors::pageBackground);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->addWidget(view_);
    stack_->addWidget(page);

    // Coming back to the application refreshes the board, since the data may have changed
    // meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            reload();
    });
    load();
}

qreal SiteManagerHome::canvasScale() const { return view_->transform().m11(); }

void SiteManagerHome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCanvas();
}

// Uses the smaller ratio so that the whole canvas fits: with 1.2 across and 0.9 down the scale is
// 0.9 and space is left at the sides. setTransform() replaces the former scale, so repeated calls
// do not add up.
void SiteManagerHome::fitCanvas()
{
    const QSize area = view_->viewport()->size();
    // An empty viewport would give a scale of 0.
    if (area.isEmpty())
        return;
    const qreal scale = std::min(area.width() / qreal(canvasWidth), area.height() / qreal(canvasHeight));
    view_->setTransform(QTransform::fromScale(scale, scale));
}

void SiteManagerHome::reload() { load(); }

// loading_ and the stack are left alone, so a refresh keeps the old content on show until the new
// data is in.
void SiteManagerHome::load()
{
    // Taken on the UI thread and copied, so the worker does not touch the widget.
    const QDate today = todayDate();
    const QDate tomorrow = tomorrowDate();
    // The loader is written with its namespace because the member load() would otherwise be found
    // first. On failure the last data is applied again, so even a first load that fails ends the
    // spinner, showing data_ as it was initialised.
    runAsync(
        this, [today, tomorrow] { return SiteManagerDashboard::load(today, tomorrow); },
        [this](const SiteManagerDashboardData& data) { apply(data); },
        [this](const std::exception_ptr&) { apply(data_); });
}

// data_ is set first because the refresh methods read it. After a failed load the argument is
// data_ itself, and the assignment changes nothing.
void SiteManagerHome::apply(const SiteManagerDashboardData& data)
{
    data_ = data;
    loading_ = false;
    refreshHeader();
    refreshCosts();
    refreshWork();
    applyMemos(data.memos);
    stack_->setCurrentIndex(1);
    // On the first load the page was hidden until now, so the viewport may only now have its real
    // size.
    fitCanvas();
    emit refreshed();
}

// Redraws the four memo lists and nothing else, after either a full load or a memo reread. The
// lists are placed only once all four are filled.
void SiteManagerHome::applyMemos(const MemoBoardLists& memos)
{
    data_.memos = memos;
    refreshImportant();
    refreshDaily(todayList_, memos.today);
    refreshDaily(tomorrowList_, memos.tomorrow);
    refreshMonths();
    for (QVBoxLayout* list : {importantList_, todayList_, tomorrowList_, monthList_})
        placeRows(list);
}

// Leaves the cost and work cards alone. The then callback runs last, when data_ and the lists are
// already new; if the read fails it does not run and refreshed() is not emitted.
void SiteManagerHome::reloadMemos(std::function<void()> then)
{
    const QDate today = todayDate();
    const QDate tomorrow = tomorrowDate();
    runAsync(
        this, [today, tomorrow] { return loadMemos(today, tomorrow); },
        [this, then](const MemoBoardLists& memos) {
            applyMemos(memos);
            emit refreshed();
            if (then)
                then();
        },
        [](const std::exception_ptr&) {});
}

// Runs a memo write off the UI thread; on success the memo lists are read again. A failed
// write shows nothing and leaves the board as it was.
void SiteManagerHome::afterWrite(std::function<void()> write, std::function<void()> onDone)
{
    runAsync(
        this, std::move(write),
        [this, onDone] {
            // Runs before the reread, so an input field is cleared without waiting for the lists.
            if (onDone)
                onDone();
            reloadMemos();
        },
        [](const std::exception_ptr&) {});
}

// ---- building

QWidget* SiteManagerHome::buildCanvas()
{
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("siteManagerCanvas"));
    // The size is fixed because only the view's scale adapts to the window. The header takes 34,
    // the bands 150 and 250, and the three gaps 42, so the memo row gets the height left after
    // 476.
    canvas->setFixedSize(canvasWidth, canvasHeight);
    canvas->setAttribute(Qt::WA_TranslucentBackground);

    auto* costs = new QHBoxLayout;
    costs->setSpacing(14);
    costs->addWidget(buildCostCard(QStringLiteral("🛡️"), QStringLiteral("산업안전보건관리비"), &shcUsed_, &shcRemaining_,
                                   &shcBar_, &shcPercent_));
    costs->addWidget(buildCostCard(QStringLiteral("🌿"), QStringLiteral("환경관리비"), &envUsed_, &envRemaining_,
                                   &envBar_, &envPercent_));
    auto* costBand = new QWidget;
    costBand->setFixedHeight(150);
    costBand->setLayout(costs);
    costs->setContentsMargins(0, 0, 0, 0);

    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(14);
    work->addWidget(buildWorkCard(), 3);
    work->addWidget(buildImportantCard(), 2);
    auto* workBand = new QWidget;
    workBand->setFixedHeight(250);
    workBand->setLayout(work);

    auto* memo = new QHBoxLayout;
    memo->setContentsMargins(0, 0, 0, 0);
    memo->setSpacing(14);
    memo->addWidget(buildMonthColumn(), 1);
    memo->addWidget(buildDailyColumn(todayDate(), true), 1);
    memo->addWidget(buildDailyColumn(tomorrowDate(), false), 1);

    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(costBand);
    column->addWidget(workBand);
    column->addLayout(memo, 1);
    return canvas;
}

QWidget* SiteManagerHome::buildHeader()
{
    header_ = new QLabel;
    header_->setObjectName(QStringLiteral("siteManagerHeader"));
    header_->setFixedHeight(34);
    // Rich text lets refreshHeader() colour the site name, and obliges it to escape the names it
    // inserts.
    header_->setTextFormat(Qt::RichText);
    setRole(header_, "homeHeader");
    return header_;
}

// The pointer parameters receive the created widgets; the caller passes the addresses of members,
// which refreshCosts() fills later. The blank tag is there so that makeCard() creates the label.
QWidget* SiteManagerHome::buildCostCard(const QString& emoji, const QString& title, QLabel** used, QLabel** remaining,
                                        UsageBar** bar, QLabel** percent)
{
    // The tag names the year of the month shown; refreshCosts writes it.
    Card card = makeCard(emoji, title, QStringLiteral(" "));
    // Marks the frame so that refreshCosts() can tell the cost cards' tag labels from all other
    // elided labels.
    card.frame->setProperty("costTitle", title);
    auto box = [](const QString& caption, QLabel** value, const char* valueRole) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("costBox"));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        layout->addWidget(styledLabel(caption, "homeCostCaption"));
        *value = styledLabel(QStringLiteral("0 원"), valueRole);
        layout->addWidget(*value);
        return frame;
    };
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(10);
    boxes->addWidget(box(QStringLiteral("전월 사용 총 누계"), used, "homeCostUsed"));
    boxes->addWidget(box(QStringLiteral("남은 누계"), remaining, "homeCostLeft"));
    *bar = new UsageBar;
    *percent = styledLabel(QStringLiteral("0%"), "homeCostPercent");
    auto* barRow = new QHBoxLayout;
    barRow->setSpacing(8);
    barRow->addWidget(*bar, 1);
    barRow->addWidget(*percent);
    card.body->addLayout(boxes);
    card.body->addLayout(barRow);
    return card.frame;
}

QWidget* SiteManagerHome::buildWorkCard()
{
    QToolButton* refresh = iconButton(kitIcon(KitIcon::refresh, AppColors::secondaryText, 16), QStringLiteral("새로고침"), {}, 16);
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    Card card = makeCard(QStringLiteral("📋"), QStringLiteral("작업계획서 / 작업허가서 현황"),
                         QStringLiteral("작업기간에 오늘 포함 시 표시 · ") + mmddKo(todayDate()), refresh);
    auto panel = [](const QString& title, QLabel** count, QVBoxLayout** rows) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->addWidget(styledLabel(title, "homePanelTitle"));
        *count = styledLabel(QStringLiteral("0건"), "homePanelCount");
        top->addWidget(*count);
        top->addStretch();
        column->addLayout(top);
        *rows = addListBox(column);
        return column;
    };
    auto* panels = new QHBoxLayout;
    panels->setSpacing(12);
    panels->addLayout(panel(QStringLiteral("작업계획서"), &planCount_, &planList_), 1);
    panels->addLayout(panel(QStringLiteral("작업허가서"), &permitCount_, &permitList_), 1);
    card.body->addLayout(panels, 1);
    return card.frame;
}

// Enter and the add button run the same handler. The field is returned so that the caller can
// store it; the handlers read the text from there when they run.
QLineEdit* SiteManagerHome::addField(QVBoxLayout* into, std::function<void()> onAdd)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("메모 추가"));
    setRole(field, "homeMemoField");
    QToolButton* add = iconButton(kitIcon(KitIcon::add, AppColors::primary, 16), {}, {}, 16);
    connect(field, &QLineEdit::returnPressed, this, onAdd);
    connect(add, &QToolButton::clicked, this, onAdd);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(field, 1);
    row->addWidget(add);
    into->addLayout(row);
    return field;
}

QWidget* SiteManagerHome::buildImportantCard()
{
    Card card = makeCard(QStringLiteral("📌"), QStringLiteral("중요 업무"));
    importantList_ = addListBox(card.body);
    importantField_ = addField(card.body, [this] { addImportant(); });
    return card.frame;
}

QWidget* SiteManagerHome::buildMonthColumn()
{
    Card card = makeCard(QStringLiteral("🗂️"), QStringLiteral("월별 메모모음"));
    monthList_ = addListBox(card.body);
    return card.frame;
}

QWidget* SiteManagerHome::buildDailyColumn(const QDate& date, bool isToday)
{
    auto* badge = styledLabel(isToday ? QStringLiteral("오늘") : QStringLiteral("내일"),
                              isToday ? "homeTodayBadge" : "homeTomorrowBadge");
    Card card = makeCard(QStringLiteral("🗓️"), HomeMemo::ymdKo(date), {}, badge);
    // References to the members, so the assignments below set the pointers for the chosen day.
    QVBoxLayout*& list = isToday ? todayList_ : tomorrowList_;
    list = addListBox(card.body);
    QLineEdit*& field = isToday ? todayField_ : tomorrowField_;
    // The column's date is captured, so a memo is stored under the date in the card's title. The
    // field is looked up at the time of the call, after it has been set.
    field = addField(card.body, [this, isToday, date] { addDaily(isToday ? todayField_ : tomorrowField_, date); });
    card.body->addWidget(styledLabel(isToday ? QStringLiteral("매일 17:00 자동모드 → 안전업무일지 '안전관계기록' 반영")
                                        : QStringLiteral("해당일 17:00 자동모드 → 안전업무일지 '안전관계기록' 반영"),
                                     "homeDailyNote"));
    return card.frame;
}

// ---- refreshing

void SiteManagerHome::refreshHeader()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    QString text = QStringLiteral("📍 ");
    // Without a site name this part is dropped and the line goes straight to the fixed role text.
    // A name containing "<" is escaped and shown as typed instead of being read as markup.
    if (data_.site && !data_.site->name.isEmpty())
        text += QStringLiteral("<b style='color:%1'>%2</b> – ").arg(AppColors::primary.name().toUpper(), data_.site->name.toHtmlEscaped());
    // Both values go into one arg() call, so a "%2" inside the display name is not replaced by the
    // date.
    text += QStringLiteral("현장관리자 – %1 – %2")
                .arg((profile ? profile->displayName : QString()).toHtmlEscaped(),
                     HomeMemo::ymdKo(Clock::instance().today()));
    header_->setText(text);
}

void SiteManagerHome::refreshCosts()
{
    // The first four characters of the key are the year: "2024-12" gives the tag "2024년 계상 기준".
    const QString tag = QStringLiteral("%1년 계상 기준").arg(previousMonthKey(Clock::instance().today()).left(4));
    const auto show = [&](const CostFigures& figures, QLabel* used, QLabel* remaining, UsageBar* bar, QLabel* percent) {
        used->setText(money(figures.used) + QStringLiteral(" 원"));
        remaining->setText(money(figures.remaining) + QStringLiteral(" 원"));
        // The bar clamps the rate for itself, while the percent text is made from the rate as it
        // came.
        bar->setRate(figures.rate);
        percent->setText(percentText(figures.rate));
    };
    show(data_.safetyHealth, shcUsed_, shcRemaining_, shcBar_, shcPercent_);
    show(data_.environmental, envUsed_, envRemaining_, envBar_, envPercent_);
    // The tag labels have no member of their own. They are found as elided labels whose direct
    // parent carries the property set in buildCostCard(); row texts have a row as parent and are
    // passed over.
    for (ElidedLabel* label : canvas_->findChildren<ElidedLabel*>())
        if (label->parentWidget() && label->parentWidget()->property("costTitle").isValid())
            label->setFullText(tag);
}

void SiteManagerHome::refreshWork()
{
    planCount_->setText(QStringLiteral("%1건").arg(data_.plans.size()));
    permitCount_->setText(QStringLiteral("%1건").arg(data_.permits.size()));
    // Fills either list. The documents travel as QVariant, so plans and permits share this code
    // and openAndReload() in spite of their different types.
    const auto fill = [this](QVBoxLayout* rows, const QList<std::pair<QString, QVariant>>& items, const QString& route,
                             const QString& empty) {
        clearRows(rows);
        if (items.isEmpty())
            return showEmpty(rows, empty);
        for (const auto& [title, document] : items) {
            auto* row = new ClickRow;
            row->setCursor(Qt::PointingHandCursor);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(10, 7, 10, 7);
            auto* label = new ElidedLabel(title);
            setRole(label, "homeRowText");
            layout->addWidget(label, 1);
            layout->addWidget(styledLabel(QStringLiteral("›"), "homeRowArrow"));
            // The row keeps its own copies of route and document, since the lists here are local
            // and data_ is replaced on reload.
            row->onClick = [this, route, document] { openAndReload(route, document); };
            rows->addWidget(row);
        }
        rows->addStretch();
    };
    QList<std::pair<QString, QVariant>> plans;
    for (const WorkPlanLog& plan : data_.plans)
        plans.append({planTitle(plan), QVariant::fromValue(plan)});
    QList<std::pair<QString, QVariant>> permits;
    for (const WorkPermitLog& permit : data_.permits)
        permits.append({permitTitle(permit), QVariant::fromValue(permit)});
    fill(planList_, plans, QStringLiteral("/desktop/workplan/write"), QStringLiteral("오늘 진행 중인 작업계획서가 없습니다."));
    fill(permitList_, permits, QStringLiteral("/desktop/workplan/permit-write"),
         QStringLiteral("오늘 진행 중인 작업허가서가 없습니다."));
    // Done here because applyMemos() places only the memo lists.
    placeRows(planList_);
    placeRows(permitList_);
}

void SiteManagerHome::refreshImportant()
{
    clearRows(importantList_);
    if (data_.memos.important.isEmpty())
        return showEmpty(importantList_, QStringLiteral("등록된 중요 업무가 없습니다."));
    for (const HomeMemo& memo : data_.memos.important) {
        // Gets no handler: an important memo can only be deleted here, through its button.
        auto* row = new ClickRow;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 5, 4, 5);
        // Two lines at most, cut with "…"; a long word never pushes the close button out.
        auto* text = new ElidedLabel(memo.content);
        text->setObjectName(QStringLiteral("importantMemo"));
        setRole(text, "homeRowText");
        text->setMaxLines(2);
        layout->addWidget(text, 1);
        QToolButton* close = iconButton(kitIcon(KitIcon::close, AppColors::hint, 14), {}, {}, 16);
        connect(close, &QToolButton::clicked, this, [this, id = memo.id] { deleteMemo(id); });
        layout->addWidget(close);
        importantList_->addWidget(row);
    }
    importantList_->addStretch();
}

void SiteManagerHome::refreshDaily(QVBoxLayout* list, const QList<HomeMemo>& memos)
{
    clearRows(list);
    if (memos.isEmpty())
        return showEmpty(list, QStringLiteral("메모가 없습니다."));
    for (const HomeMemo& memo : memos) {
        auto* row = new ClickRow;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 3, 4, 3);
        layout->setSpacing(4);
        QToolButton* star = iconButton(memo.isFavorite ? svgIcon(QStringLiteral("star_filled"), gold, 16)
                                                       : svgIcon(QStringLiteral("star"), AppColors::hint, 16),
                                       {}, {}, 16);
        star->setObjectName(memo.isFavorite ? QStringLiteral("starOn") : QStringLiteral("starOff"));
        connect(star, &QToolButton::clicked, this, [this, memo] { toggleFavorite(memo); });
        auto* text = new ElidedLabel(memo.content);
        setRole(text, "homeRowText");
        QToolButton* close = iconButton(kitIcon(KitIcon::close, AppColors::hint, 14), {}, {}, 16);
        connect(close, &QToolButton::clicked, this, [this, id = memo.id] { deleteMemo(id); });
        layout->addWidget(star);
        layout->addWidget(text, 1);
        layout->addWidget(close);
        row->onDoubleClick = [this, memo] {
            if (editMemoDialog(memo))
                reloadMemos();
        };
        list->addWidget(row);
    }
    list->addStretch();
}

void SiteManagerHome::refreshMonths()
{
    clearRows(monthList_);
    const auto groups = groupByMonth(data_.memos.allDaily);
    if (groups.isEmpty())
        return showEmpty(monthList_, QStringLiteral("메모가 없습니다."));
    for (const auto& [key, memos] : groups) {
        // A key "2024-03" gives year 2024 and month 3; the character between them is skipped.
        const int year = key.left(4).toInt();
        const int month = key.mid(5, 2).toInt();
        auto* row = new ClickRow;
        row->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 7, 10, 7);
        layout->addWidget(styledLabel(QStringLiteral("📅 %1월 메모모음").arg(month), "homeRowText"), 1);
        layout->addWidget(styledLabel(QStringLiteral("%1건").arg(memos.size()), "homeRowCount"));
        layout->addWidget(styledLabel(QStringLiteral("›"), "homeRowArrow"));
        // The handler needs its own copy of the memos, because groups is gone when this method
        // returns.
        row->onClick = [this, year, month, memos = memos] { showMonthDialog(year, month, memos); };
        monthList_->addWidget(row);
    }
    monthList_->addStretch();
}

// ---- actions

void SiteManagerHome::addDaily(QLineEdit* field, const QDate& date)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return;
    // Guards the callback, which runs later, against a field that has been destroyed.
    QPointer<QLineEdit> target(field);
    afterWrite([text, date] { HomeMemoService::add(HomeMemoService::dailyCategory, text, date); },
               [target] {
                   if (target)
                       target->clear();
               });
}

void SiteManagerHome::addImportant()
{
    const QString text = importantField_->text().trimmed();
    if (text.isEmpty())
        return;
    afterWrite([text] { HomeMemoService::add(HomeMemoService::importantCategory, text); },
               [this] { importantField_->clear(); });
}

// Writes the opposite of the state that was on show when the row was built.
void SiteManagerHome::toggleFavorite(const HomeMemo& memo)
{
    afterWrite([id = memo.id, favorite = !memo.isFavorite] { HomeMemoService::setFavorite(id, favorite); });
}

void SiteManagerHome::deleteMemo(const QString& id)
{
    afterWrite([id] { HomeMemoService::softDelete(id); });
}

// A click has no effect until a load has supplied a site, because the write page is handed the
// site along with the document.
void SiteManagerHome::openAndReload(const QString& route, const QVariant& document)
{
    if (!data_.site)
        return;
    DesktopRouter* router = DesktopRouter::of(this);
    if (!router)
        return;
    const QVariantMap extra{{QStringLiteral("site"), QVariant::fromValue(*data_.site)},
                            {QStringLiteral("log"), document}};
    // The result passed to the callback is ignored, and the board is reloaded whatever it is.
    router->push(route, extra, this, [this](const QVariant&) { reload(); });
}

// Returns true only when the new text has been written. The dialog accepts itself from the write's
// success callback, and exec() keeps the caller waiting until then or until it is cancelled;
// rereading the memos is left to the caller.
bool SiteManagerHome::editMemoDialog(const HomeMemo& memo)
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("메모 수정"));
    auto* field = new QPlainTextEdit(memo.content);
    field->setFixedWidth(360);
    // Four lines of text plus 16: a line spacing of 15 gives a height of 76.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    auto* save = new QPushButton(QStringLiteral("저장"));
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, &dialog, [&dialog, field, save, id = memo.id] {
        const QString text = field->toPlainText().trimmed();
        if (text.isEmpty())
            return;
        // Prevents a second write while the first is running. A failure enables the button again
        // and keeps the dialog and its text for another try.
        save->setEnabled(false);
        runAsync(
            &dialog, [id, text] { HomeMemoService::updateContent(id, text); }, [&dialog] { dialog.accept(); },
            [save](const std::exception_ptr&) { save->setEnabled(true); });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addLayout(buttons);
    field->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

void SiteManagerHome::showMonthDialog(int year, int month, const QList<HomeMemo>& memos)
{
    // open() returns at once, so the dialog must live on the heap; the attribute deletes it when
    // it is closed.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("%1년 %2월 메모").arg(year).arg(month));
    auto* body = new QWidget;
    body->setFixedSize(360, 360);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = addListBox(bodyLayout);
    QPointer<QDialog> alive(dialog);
    // This function redraws the rows and has to reach itself from their handlers. It holds only a
    // weak pointer to itself, while each row holds a strong one; a strong pointer inside the
    // function would form a cycle and never be freed.
    auto fill = std::make_shared<std::function<void(const QList<HomeMemo>&)>>();
    *fill = [this, rows, alive, year, month, weak = std::weak_ptr(fill)](const QList<HomeMemo>& list) {
        // Succeeds because whoever calls the function holds a strong pointer during the call.
        const auto fill = weak.lock();
        clearRows(rows);
        if (list.isEmpty())
            return showEmpty(rows, QStringLiteral("메모가 없습니다."));
        for (const HomeMemo& memo : list) {
            auto* row = new ClickRow;
            auto* layout = new QVBoxLayout(row);
            layout->setContentsMargins(10, 6, 10, 6);
            auto* text = styledLabel(memo.content, "homeMemoText");
            text->setWordWrap(true);
            layout->addWidget(text);
            if (memo.memoDate)
                layout->addWidget(styledLabel(HomeMemo::ymdKo(*memo.memoDate), "homeMemoDate"));
            row->onDoubleClick = [this, memo, alive, year, month, fill] {
                if (!editMemoDialog(memo))
                    return;
                // Redraws after the reread, so data_ already has the edited text. The dialog may
                // have been closed by then, and its rows with it, hence the check first.
                reloadMemos([this, alive, year, month, fill] {
                    if (!alive)
                        return;
                    // Picks the month again from all daily memos. For March 2024 a memo of
                    // 2024-03-31 stays, while 2023-03-31 and memos without a date are left out.
                    QList<HomeMemo> current;
                    for (const HomeMemo& m : data_.memos.allDaily)
                        if (m.memoDate && m.memoDate->year() == year && m.memoDate->month() == month)
                            current.append(m);
                    (*fill)(current);
                });
            };
            rows->addWidget(row);
        }
        rows->addStretch();
    };
    (*fill)(memos);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
}

} // namespace veltaro
