#include "desktop/screens/home/desktop_home_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/role_menu.h"
#include "desktop/screens/home/site_manager_home.h"
#include "models/accounts/profile.h"
#include "platform/async/async.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_start.h"
#include "services/sites/site_scope.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/soft_shadow.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
SoftShadow::Style cardShadow()
{
    return {.blur = 18, .offset = {0, 4}, .color = AppColors::cardShadow, .cornerRadius = 16};
}

void addSoftShadow(QWidget* widget) { SoftShadow::under(widget, cardShadow()); }

// Room around a row of cards for their shadows.
QMargins shadowRoom() { return SoftShadow::reach(cardShadow()); }

// Text above card rows, indented by the room the rows keep for their shadows.
QVBoxLayout* textRow()
{
    const QMargins room = shadowRoom();
    auto* row = new QVBoxLayout;
    row->setContentsMargins(room.left(), 0, room.right(), 0);
    row->setSpacing(0);
    return row;
}

// A card's white face with its rounded corners.
void paintCardFace(QWidget* card)
{
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(card->rect()), 16, 16);
}

constexpr int cardPadding = 20;

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// A clickable shortcut to one menu page: icon over name, drawn by the card itself.
class ShortcutCard : public QWidget {
public:
    static constexpr int iconSize = 28;
    static constexpr int gap = 16;

    ShortcutCard(const DesktopMenuItem& item, std::function<void()> onClick) : item_(item), onClick_(std::move(onClick))
    {
        setObjectName(QStringLiteral("homeShortcutCard"));
        setAccessibleName(item.label);
        setFixedWidth(200);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        addSoftShadow(this);
    }

    QSize sizeHint() const override
    {
        return {200, cardPadding + iconSize + gap + QFontMetrics(titleFont()).height() + cardPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        paintCardFace(this);
        QPainter p(this);
        p.drawPixmap(cardPadding, cardPadding, svgPixmap(item_.icon, AppColors::primary, iconSize));
        const QFont font = titleFont();
        p.setFont(font);
        p.setPen(AppColors::text);
        const QRect room(cardPadding, cardPadding + iconSize + gap, width() - 2 * cardPadding,
                         QFontMetrics(font).height());
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(item_.label, Qt::ElideRight, room.width()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    QFont titleFont() const
    {
        QFont font = this->font();
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        return font;
    }

    DesktopMenuItem item_;
    std::function<void()> onClick_;
};
} // namespace

QString statValueText(const std::optional<int>& count) { return count ? QString::number(*count) : QStringLiteral("…"); }

QList<HomeStat> homeStats(const HomeStats& stats)
{
    return {
        {QStringLiteral("전체 현장"), statValueText(stats.sites), QStringLiteral("apartment")},
        {QStringLiteral("전체 사용자"), statValueText(stats.users), QStringLiteral("group")},
        {QStringLiteral("안전업무일지"), statValueText(stats.workLogs), QStringLiteral("note_pad")},
        {QStringLiteral("시스템 상태"), QStringLiteral("정상"), QStringLiteral("check_circle"), true},
    };
}

// ---- StatCard

namespace {
constexpr int statIcon = 20;
constexpr int statIconGap = 8;
constexpr int statRowGap = 14;
} // namespace

StatCard::StatCard(const HomeStat& stat, QWidget* parent) : QWidget(parent), stat_(stat)
{
    setObjectName(QStringLiteral("homeStatCard"));
    setAccessibleName(stat.label);
    setFixedWidth(200);
    addSoftShadow(this);

    value_ = new QLabel;
    value_->setProperty("accent", stat.accent);
    setValue(stat.value);

    // The icon and name are drawn above the value, in the room the top margin keeps.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding + topRowHeight() + statRowGap, cardPadding, cardPadding);
    column->setSpacing(0);
    column->addWidget(value_);
}

QFont StatCard::nameFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

int StatCard::topRowHeight() const { return qMax(statIcon, QFontMetrics(nameFont()).height()); }

// A count reads large; a word ("정상") or a count not (yet) read ("…") small.
void StatCard::setValue(const QString& value)
{
    value_->setText(value);
    setRole(value_, isWholeNumber(value) ? "homeStatCount" : "homeStatWord");
}

void StatCard::paintEvent(QPaintEvent*)
{
    paintCardFace(this);
    QPainter p(this);
    const int row = topRowHeight();
    p.drawPixmap(cardPadding, cardPadding + (row - statIcon) / 2, svgPixmap(stat_.icon, AppColors::primary, statIcon));
    const QFont font = nameFont();
    p.setFont(font);
    p.setPen(AppColors::secondaryText);
    const int left = cardPadding + statIcon + statIconGap;
    const QRect room(left, cardPadding, qMax(0, width() - left - cardPadding), row);
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(stat_.label, Qt::ElideRight, room.width()));
}

// ---- DesktopHomeScreen

void DesktopHomeScreen::prepare()
{
    SoftShadow::prepare(cardShadow());
    for (const HomeStat& stat : homeStats({}))
        svgImage(stat.icon, AppColors::primary, 20);
    for (const DesktopMenuItem& item : desktopRoleMenu(DesktopRole::developer))
        svgImage(item.icon, AppColors::primary, 28);
}

DesktopHomeScreen::DesktopHomeScreen(QWidget* parent)
    : DesktopHomeScreen(HomeJobScheduler::programJobs(), makeRepeatingTimer(), parent)
{
}

DesktopHomeScreen::DesktopHomeScreen(HomeJobScheduler::Jobs jobs, std::unique_ptr<RepeatingTimer> timer,
                                     QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)),
      jobs_(new HomeJobScheduler(std::move(jobs), std::move(timer), this))
{
    setObjectName(QStringLiteral("desktopHomeScreen"));
    if (resolveDesktopRole(AuthService::currentProfile()) == DesktopRole::developer) {
        buildForAdministrator();
    } else {
        siteManagerHome_ = new SiteManagerHome;
        stack_->addWidget(siteManagerHome_);
        loading_ = false;
    }
    connect(jobs_, &HomeJobScheduler::attendanceReported, this,
            [this](const QString& text) { Toast::show(this, text); });
    jobs_->start();
}

// The overview is on screen from the first frame, its counts showing "…" until they
// are read; a spinner in their place would leave the first frame an empty page.
void DesktopHomeScreen::buildForAdministrator()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // In place before the overview joins it: setWidget polishes the overview, and moving
    // a polished tree to a new parent polishes it all again.
    stack_->addWidget(scroll);
    // Counts read with the profile are built in; otherwise "…" until they are read.
    const std::optional<HomeStats> known = HomeStart::takeStats();
    scroll->setWidget(buildOverview(known.value_or(HomeStats{})));
    // Nothing on it is of the selected site: a change of the site keeps it.
    setProperty(DesktopRouter::siteIndependentPage, true);
    if (known) {
        loading_ = false;
        return;
    }
    runAsync(
        this, [] { return HomeStatsService::load(); }, [this](const HomeStats& stats) { showStats(stats); },
        [this](const std::exception_ptr&) { showStats({}); });
}

void DesktopHomeScreen::showStats(const HomeStats& stats)
{
    const QList<HomeStat> values = homeStats(stats);
    for (qsizetype i = 0; i < statCards_.size() && i < values.size(); ++i)
        statCards_[i]->setValue(values[i].value);
    // A count is taller than "…": the cards, and the rows below them, are laid out again
    // now, from the cards up, so a paint already waiting does not show them half moved.
    for (StatCard* card : std::as_const(statCards_))
        card->layout()->activate();
    if (!statCards_.isEmpty())
        for (QWidget* holder = statCards_.first()->parentWidget(); holder && holder != this;
             holder = holder->parentWidget())
            if (QLayout* layout = holder->layout())
                layout->activate();
    loading_ = false;
    emit statsLoaded();
}

QWidget* DesktopHomeScreen::buildOverview(const HomeStats& stats)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homeOverview"));
    const std::optional<Profile> profile = AuthService::currentProfile();
    // One line however long the name: a label as wide as a 10,000-character name would widen the window.
    auto* greeting =
        new ElidedLabel(QStringLiteral("안녕하세요, %1님").arg(profile ? profile->displayName : QString()));
    greeting->setObjectName(QStringLiteral("homeGreeting"));
    setRole(greeting, "homeGreeting");
    auto* wish = new QLabel(QStringLiteral("오늘도 안전한 현장 되세요."));
    setRole(wish, "pageSubtitle");

    // The card rows reach into the page's margins and the gaps around them by their
    // shadows' room, so the shadows are not cut and the cards line up with the text.
    const QMargins room = shadowRoom();
    auto* statsRow = new QWidget;
    auto* statsFlow = new FlowLayout(statsRow, 16);
    statsFlow->setContentsMargins(room);
    for (const HomeStat& stat : homeStats(stats)) {
        auto* card = new StatCard(stat);
        statCards_.append(card);
        statsFlow->addWidget(card);
    }

    auto* titles = textRow();
    titles->addWidget(greeting);
    titles->addSpacing(4);
    titles->addWidget(wish);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32 - room.left(), 32, 32 - room.right(), 32);
    column->setSpacing(0);
    column->addLayout(titles);
    column->addSpacing(28 - room.top());
    column->addWidget(statsRow);
    column->addSpacing(32 - room.bottom());
    column->addWidget(buildShortcuts());
    column->addStretch();
    return page;
}

QWidget* DesktopHomeScreen::buildShortcuts()
{
    auto* box = new QWidget;
    auto* heading = new QLabel(QStringLiteral("빠른 이동"));
    setRole(heading, "homeCardTitle");
    auto* cards = new QWidget;
    auto* flow = new FlowLayout(cards, 16);
    for (const DesktopMenuItem& item : desktopRoleMenu(DesktopRole::developer)) {
        if (item.route == QStringLiteral("/desktop"))
            continue;
        auto* card = new ShortcutCard(item, [this, route = item.route] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(route);
        });
        shortcuts_.append(card);
        flow->addWidget(card);
    }
    const QMargins room = shadowRoom();
    flow->setContentsMargins(room);
    auto* title = textRow();
    title->addWidget(heading);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(title);
    column->addSpacing(16 - room.top());
    column->addWidget(cards);
    return box;
}

} // namespace veltaro

#include "moc_desktop_home_screen.cpp"
