/*
 * Builds the desktop home page in one of two forms chosen by role. The developer role gets a
 * spinner first, then statistics loaded in the background become stat cards above shortcut cards
 * made from the role's menu; other roles get a SiteManagerHome straight away. Both forms sit in
 * the same stacked layout, and both start the scheduler whose attendance reports appear as toasts.
 * A failed load takes the same path as a successful one with default statistics, so it also ends
 * the spinner.
 */
#include "desktop/screens/core/desktop_home_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/role_menu.h"
#include "desktop/screens/sites/site_manager_home.h"
#include "platform/async/async.h"
#include "services/core/auth_service.h"
#include "services/core/site_scope.h"
#include "theme/app_colors.h"
#include "widgets/busy_spinner.h"
#include "widgets/elided_label.h"
#include "widgets/soft_shadow.h"
#include "widgets/flow_layout.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
const QColor valueDark{0x17, 0x1A, 0x20};

void addSoftShadow(QWidget* widget)
{
    SoftShadow::under(widget, {.blur = 18, .offset = {0, 4}, .color = QColor(0, 0, 0, 0x14), .cornerRadius = 16});
}

QLabel* iconLabel(const QString& icon, int size)
{
    auto* label = new QLabel;
    label->setPixmap(svgPixmap(icon, AppColors::primary, size));
    label->setFixedSize(size, size);
    return label;
}

// Lets StatCard tell a count from status text: "12" parses, while "…", "정상" and an empty string do
// not.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// A clickable shortcut to one menu page.
class ShortcutCard : public QFrame {
public:
    ShortcutCard(const DesktopMenuItem& item, std::function<void()> onClick)
        : onClick_(std::move(onClick))
    {
        setObjectName(QStringLiteral("homeShortcutCard"));
        setAccessibleName(item.label);
        setFixedWidth(200);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#homeShortcutCard { background: white; border-radius: 16px; }"));
        addSoftShadow(this);
        auto* label = new QLabel(item.label);
        label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #171A20;"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        column->addWidget(iconLabel(item.icon, 28));
        column->addWidget(label);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release rather than press, so dragging off the card before letting go cancels
        // the click. Qt keeps sending mouse events to the pressed widget, so the position may lie
        // outside rect().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    std::function<void()> onClick_;
};
} // namespace

// A missing count becomes "…", whereas a count of zero still shows as "0"; StatCard styles the two
// differently.
QString statValueText(const std::optional<int>& count)
{
    return count ? QString::number(*count) : QStringLiteral("…");
}

QList<HomeStat> homeStats(const HomeStats& stats)
{
    return {
        {QStringLiteral("전체 현장"), statValueText(stats.sites), QStringLiteral("apartment"), std::nullopt},
        {QStringLiteral("전체 사용자"), statValueText(stats.users), QStringLiteral("group"), std::nullopt},
        {QStringLiteral("안전업무일지"), statValueText(stats.workLogs), QStringLiteral("note_pad"), std::nullopt},
        {QStringLiteral("시스템 상태"), QStringLiteral("정상"), QStringLiteral("check_circle"), AppColors::primary},
    };
}

// ---- StatCard

StatCard::StatCard(const HomeStat& stat, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("homeStatCard"));
    setFixedWidth(200);
    setStyleSheet(QStringLiteral("#homeStatCard { background: white; border-radius: 16px; }"));
    addSoftShadow(this);

    auto* label = new ElidedLabel(stat.label);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #7B8494;"));
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(iconLabel(stat.icon, 20));
    top->addWidget(label, 1);

    const bool whole = isWholeNumber(stat.value);
    // An explicit colour wins; otherwise a number is dark and other text is in the hint colour. So
    // "12" shows at 26px in dark, "…" at 16px in hint, and "정상" at 16px in the primary colour
    // passed with it.
    const QColor color = stat.color.value_or(whole ? valueDark : AppColors::hint);
    value_ = new QLabel(stat.value);
    value_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px; color: %2;")
                              .arg(whole ? 26 : 16)
                              .arg(color.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addLayout(top);
    column->addWidget(value_);
}

// ---- DesktopHomeScreen

DesktopHomeScreen::DesktopHomeScreen(QWidget* parent)
    : DesktopHomeScreen(HomeJobScheduler::programJobs(), makeRepeatingTimer(), parent)
{
}

// Moves the jobs and the timer into the scheduler, which is a child of this screen and is
// destroyed with it.
DesktopHomeScreen::DesktopHomeScreen(HomeJobScheduler::Jobs jobs, std::unique_ptr<RepeatingTimer> timer,
                                     QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), jobs_(new HomeJobScheduler(std::move(jobs), std::move(timer), this))
{
    setObjectName(QStringLiteral("desktopHomeScreen"));
    if (resolveDesktopRole(AuthService::currentProfile()) == DesktopRole::developer) {
        buildForAdministrator();
    } else {
        // There are no statistics to wait for in this form, so loading_ ends here and statsLoaded
        // is not emitted.
        siteManagerHome_ = new SiteManagerHome;
        stack_->addWidget(siteManagerHome_);
        loading_ = false;
    }
    // Connected before start() so that a report sent while the jobs start still reaches the toast.
    connect(jobs_, &HomeJobScheduler::attendanceReported, this, [this](const QString& text) { Toast::show(this, text); });
    jobs_->start();
}

void DesktopHomeScreen::buildForAdministrator()
{
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusySpinner(AppColors::primary, 32, 3), 0, Qt::AlignCenter);
    stack_->addWidget(spinnerPage);
    // The result arrives in showStats. On failure the error itself is dropped, and default
    // statistics still bring up the greeting and the shortcuts.
    runAsync(
        this, [] { return HomeStatsService::load(); }, [this](const HomeStats& stats) { showStats(stats); },
        [this](const std::exception_ptr&) { showStats({}); });
}

void DesktopHomeScreen::showStats(const HomeStats& stats)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildOverview(stats));
    stack_->addWidget(scroll);
    // A stacked layout stays on its first page when more are added, so without this call the
    // spinner would remain in view.
    stack_->setCurrentWidget(scroll);
    // Cleared before the signal, so a listener that checks the loading state on statsLoaded finds
    // it finished.
    loading_ = false;
    emit statsLoaded();
}

QWidget* DesktopHomeScreen::buildOverview(const HomeStats& stats)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homeOverview"));
    const std::optional<Profile> profile = AuthService::currentProfile();
    // Without a profile the name is empty and the greeting reads "안녕하세요, 님".
    auto* greeting = new QLabel(QStringLiteral("안녕하세요, %1님").arg(profile ? profile->displayName : QString()));
    greeting->setObjectName(QStringLiteral("homeGreeting"));
    greeting->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #171A20;"));
    auto* wish = new QLabel(QStringLiteral("오늘도 안전한 현장 되세요."));
    wish->setStyleSheet(QStringLiteral("font-size: 14px; color: #7B8494;"));

    auto* statsRow = new QWidget;
    auto* statsFlow = new FlowLayout(statsRow, 16);
    for (const HomeStat& stat : homeStats(stats)) {
        auto* card = new StatCard(stat);
        statCards_.append(card);
        statsFlow->addWidget(card);
    }

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addWidget(greeting);
    column->addSpacing(4);
    column->addWidget(wish);
    column->addSpacing(28);
    column->addWidget(statsRow);
    column->addSpacing(32);
    column->addWidget(buildShortcuts());
    column->addStretch();
    return page;
}

QWidget* DesktopHomeScreen::buildShortcuts()
{
    auto* box = new QWidget;
    auto* heading = new QLabel(QStringLiteral("빠른 이동"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #171A20;"));
    auto* cards = new QWidget;
    auto* flow = new FlowLayout(cards, 16);
    for (const DesktopMenuItem& item : desktopRoleMenu(DesktopRole::developer)) {
        // The menu's entry for this page gets no card. The match is exact: a longer route that
        // begins with "/desktop" is kept.
        if (item.route == QStringLiteral("/desktop"))
            continue;
        // The route is copied because item refers to a loop element. The router is looked up at
        // click time, when the page is in its window, and a null result makes the click do
        // nothing.
        auto* card = new ShortcutCard(item, [this, route = item.route] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(route);
        });
        shortcuts_.append(card);
        flow->addWidget(card);
    }
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(cards);
    return box;
}

} // namespace veltaro
