/*
 * Shows a fixed-size dashboard canvas inside a graphics view and scales the view until the whole
 * canvas fits. The constructor puts a spinner on page 0 of a stacked layout and the view on page
 * 1, then starts a load. The data comes either ready from the sign-in or from a read run through
 * runAsync, and both ways end in apply(), which stores it in data_, fills the labels and lists,
 * and switches to page 1. The refresh methods write through pointers that the build methods set,
 * so the canvas must be built before the first load.
 */
#include "desktop/screens/home/site_manager_home.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/home/site_manager_home_cards.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_start.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

using namespace SiteManagerDashboard;

// The header is one line of fixed height: a stored name shows this much of itself at most.
constexpr int kHeaderNameChars = 60;
// Pixels the site name is given even when the rest of the header line leaves less room than this.
constexpr int kHeaderSiteMinWidth = 160;

// Track and fill of a usage rate, clamped to 0..1.
class UsageBar : public QWidget {
public:
    UsageBar() { setFixedHeight(9); }
    void setRate(double rate)
    {
        // A rate of 1.3 draws a full bar and a negative one an empty track; refreshCosts hands the
        // unclamped rate to the percent label, so the two can differ.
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
        // The radius is half the fixed height of 9, which makes the ends half circles; change both
        // together.
        track.addRoundedRect(QRectF(rect()), 4.5, 4.5);
        painter.fillPath(track, AppColors::disabledBackground);
        if (rate_ <= 0)
            return;
        QPainterPath fill;
        // The fill grows from the left: at a rate of 0.25 a bar 200 pixels wide is filled for 50.
        fill.addRoundedRect(QRectF(0, 0, width() * rate_, height()), 4.5, 4.5);
        painter.fillPath(fill, AppColors::primary);
    }

private:
    double rate_ = 0;
};

using namespace HomeCards;

// Builds both stack pages first and loads last. The order matters because load() calls apply() at
// once when HomeStart already holds a dashboard, and apply() uses view_, canvas_ and the label
// pointers set up here.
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
    // Added first, so it is page 0 and stays current until apply() selects page 1.
    stack_->addWidget(spinnerPage);

    canvas_ = buildCanvas();
    auto* scene = new QGraphicsScene(this);
    // The scene wraps the canvas in a proxy, which requires a widget without a parent and takes
    // ownership of it. The scene is a child of this widget, so the canvas is destroyed along with
    // it.
    scene->addWidget(canvas_);
    scene->setSceneRect(0, 0, canvasWidth, canvasHeight);
    view_ = new QGraphicsView(scene);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(AppColors::pageBackground);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view_->viewport()->installEventFilter(this);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->addWidget(view_);
    stack_->addWidget(page);

    // Fires on every return to the active state, so figures changed elsewhere appear without a
    // click. Using this as the context ends the connection when the widget is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            reload();
    });
    load();
}

qreal SiteManagerHome::canvasScale() const { return view_->transform().m11(); }

// The view's own size, not the page's: a page resized while hidden (the dashboard read at
// sign-in arrives before the first show) hands its size down to the view only later.
bool SiteManagerHome::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the resize and does not consume it, so the viewport still handles the event
    // itself.
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
        fitCanvas();
    return QWidget::eventFilter(watched, event);
}

// Sets the largest uniform scale at which the canvas fits both ways. A viewport of 780 x 720 gives
// min(780/1040, 720/720) = 0.75, so the width decides and space is left below the canvas, which is
// aligned to the top.
void SiteManagerHome::fitCanvas()
{
    const QSize area = view_->viewport()->size();
    // Without an area the scale would be 0 and the transform could not be inverted, so the
    // previous one stays.
    if (area.isEmpty())
        return;
    const qreal scale = std::min(area.width() / qreal(canvasWidth), area.height() / qreal(canvasHeight));
    view_->setTransform(QTransform::fromScale(scale, scale));
}

void SiteManagerHome::reload() { load(); }

// Takes the dashboard read at sign-in if HomeStart has it for these two dates, and otherwise reads
// it anew. Either way the result goes through apply().
void SiteManagerHome::load()
{
    const QDate today = todayDate();
    const QDate tomorrow = tomorrowDate();
    // Right after the sign-in, what it read with the profile.
    if (std::optional<SiteManagerDashboardData> read = HomeStart::takeDashboard(today, tomorrow)) {
        apply(*read);
        return;
    }
    // The dates are captured by value, so the read does not touch this widget from another thread.
    // On failure apply(data_) shows the last good data again, or the empty default on a first
    // load, so the spinner does not stay up forever.
    runAsync(
        this, [today, tomorrow] { return SiteManagerDashboard::load(today, tomorrow); },
        [this](const SiteManagerDashboardData& data) { apply(data); },
        [this](const std::exception_ptr&) { apply(data_); });
}

// Stores the data before refreshing, because the refresh methods read data_ rather than a
// parameter. The page is switched and fitted once the content is complete, and refreshed() comes
// last so that listeners find everything in place.
void SiteManagerHome::apply(const SiteManagerDashboardData& data)
{
    data_ = data;
    loading_ = false;
    refreshHeader();
    refreshCosts();
    refreshWork();
    applyMemos(data.memos);
    stack_->setCurrentIndex(1);
    fitCanvas();
    emit refreshed();
}

// ---- building

QWidget* SiteManagerHome::buildCanvas()
{
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("siteManagerCanvas"));
    // Shown through a graphics scene, the canvas is no descendant of the page: it holds the
    // home page's rules itself.
    canvas->setStyleSheet(appStyleSheetRules(StyleScope::homePage));
    canvas->setFixedSize(canvasWidth, canvasHeight);
    canvas->setAttribute(Qt::WA_TranslucentBackground);

    auto* costs = new QHBoxLayout;
    costs->setSpacing(14);
    costs->addWidget(buildCostCard(QStringLiteral("🛡️"), QStringLiteral("산업안전보건관리비"), &shcUsed_,
                                   &shcRemaining_, &shcBar_, &shcPercent_));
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

    // The fixed parts take 34 + 150 + 250 pixels and the three gaps 3 x 14, together 476 of the
    // 720. The memo row is the only one with a stretch factor and gets the remaining 244, so
    // raising a band's height shrinks the memo lists.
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
    header_->setTextFormat(Qt::RichText);
    setRole(header_, "homeHeader");
    return header_;
}

// Creates one cost card and hands its changing widgets back through the pointer arguments, so the
// same code serves both ledgers with different members. The zero texts stand until refreshCosts
// writes real figures. All four pointers are written without a check and must not be null.
QWidget* SiteManagerHome::buildCostCard(const QString& emoji, const QString& title, QLabel** used, QLabel** remaining,
                                        UsageBar** bar, QLabel** percent)
{
    // The tag names the year of the month shown; refreshCosts writes it.
    Card card = makeCard(emoji, title, QStringLiteral(" "));
    // Marks the frame so refreshCosts can find this card's tag label. The tag passed above is a
    // space and not empty, because makeCard creates no label for an empty tag.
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
    QToolButton* refresh =
        iconButton(kitIcon(KitIcon::refresh, AppColors::secondaryText, 16), QStringLiteral("새로고침"), {}, 16);
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    Card card = makeCard(QStringLiteral("📋"), QStringLiteral("작업계획서 / 작업허가서 현황"),
                         QStringLiteral("작업기간에 오늘 포함 시 표시 · ") + mmddKo(todayDate()), refresh);
    // One half of the card: a title with its count above a scrolling list. The count label and the
    // row layout go back through the pointers for refreshWork to fill.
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

// ---- refreshing

void SiteManagerHome::refreshHeader()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    const QString rest = QStringLiteral("현장관리자 – %1 – %2")
                             .arg(cutToChars(profile ? profile->displayName : QString(), kHeaderNameChars),
                                  HomeMemo::ymdKo(Clock::instance().today()));
    QString text = QStringLiteral("📍 ");
    if (data_.site && !data_.site->name.isEmpty()) {
        // The site name gives way with "…", so the line keeps the user and the day in the canvas.
        header_->ensurePolished();
        // Measured after ensurePolished, so the font is the one the style sheet gives the label.
        const QFontMetrics plain(header_->font());
        QFont boldFont = header_->font();
        boldFont.setBold(true);
        // What is left of the line for the site name: with no margins and 700 pixels of other
        // text, 1040 - 700 - 4 = 336.
        const int room = canvasWidth - header_->contentsMargins().left() - header_->contentsMargins().right()
                         - plain.horizontalAdvance(text + QStringLiteral(" – ") + rest) - 4;
        // Measured in bold, since that is how the name is drawn. Elision comes before escaping;
        // the other way round it could cut an entity such as &amp; in half.
        const QString site = QFontMetrics(boldFont).elidedText(cutToChars(data_.site->name, kHeaderNameChars),
                                                               Qt::ElideRight, std::max(room, kHeaderSiteMinWidth));
        text += QStringLiteral("<b style='color:%1'>%2</b> – ")
                    .arg(AppColors::primary.name().toUpper(), site.toHtmlEscaped());
    }
    // The label renders rich text, so a stored name containing < or & must be escaped to appear as
    // typed.
    text += rest.toHtmlEscaped();
    header_->setText(text);
}

void SiteManagerHome::refreshCosts()
{
    // The year belongs to the previous month, not to today: on 10 January 2025 the figures are
    // those of December, so the tag names 2024.
    const QString tag = QStringLiteral("%1년 계상 기준").arg(previousMonthKey(Clock::instance().today()).left(4));
    const auto show = [&](const CostFigures& figures, QLabel* used, QLabel* remaining, UsageBar* bar, QLabel* percent) {
        used->setText(money(figures.used) + QStringLiteral(" 원"));
        remaining->setText(money(figures.remaining) + QStringLiteral(" 원"));
        bar->setRate(figures.rate);
        percent->setText(percentText(figures.rate));
    };
    show(data_.safetyHealth, shcUsed_, shcRemaining_, shcBar_, shcPercent_);
    show(data_.environmental, envUsed_, envRemaining_, envBar_, envPercent_);
    // Finds the cost tags by their parent frame's costTitle property. Other elided labels in the
    // canvas, such as the work card's tag and the list rows, have parents without it and keep
    // their text.
    for (ElidedLabel* label : canvas_->findChildren<ElidedLabel*>())
        if (label->parentWidget() && label->parentWidget()->property("costTitle").isValid())
            label->setFullText(tag);
}

void SiteManagerHome::refreshWork()
{
    planCount_->setText(QStringLiteral("%1건").arg(data_.plans.size()));
    permitCount_->setText(QStringLiteral("%1건").arg(data_.permits.size()));
    // Rebuilds one list from scratch. Plans and permits are first reduced to pairs of title and
    // document, so both lists share this code and differ only in route and empty text.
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
            // The handler keeps its own copy of the document, so it does not depend on data_,
            // which the next load replaces.
            row->onClick = [this, route, document = document] { openAndReload(route, document); };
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
    fill(planList_, plans, QStringLiteral("/desktop/workplan/write"),
         QStringLiteral("오늘 진행 중인 작업계획서가 없습니다."));
    fill(permitList_, permits, QStringLiteral("/desktop/workplan/permit-write"),
         QStringLiteral("오늘 진행 중인 작업허가서가 없습니다."));
    // Runs once the rows are in, so they are laid out before apply() emits refreshed().
    placeRows(planList_);
    placeRows(permitList_);
}

// Does nothing without a loaded site or a router above this widget. The editor receives the site
// and the document under the keys "site" and "log", and its closing triggers a reload whatever
// result it returns.
void SiteManagerHome::openAndReload(const QString& route, const QVariant& document)
{
    if (!data_.site)
        return;
    DesktopRouter* router = DesktopRouter::of(this);
    if (!router)
        return;
    const QVariantMap extra{{QStringLiteral("site"), QVariant::fromValue(*data_.site)},
                            {QStringLiteral("log"), document}};
    router->push(route, extra, this, [this](const QVariant&) { reload(); });
}

} // namespace veltaro

#include "moc_site_manager_home.cpp"
