#include "desktop/desktop_shell.h"

#include "desktop/widgets/archive/archive_notice.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/form_guard.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "services/kit/revision_counter.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/elided_label.h"
#include "widgets/soft_shadow.h"
#include "widgets/svg_icon.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
SoftShadow::Style badgeShadow()
{
    return {.blur = 12, .offset = {0, 3}, .color = AppColors::badgeShadow, .cornerRadius = 10};
}

// The 44 x 44 product badge with "安".
class HeaderBadge : public QWidget {
public:
    HeaderBadge()
    {
        setFixedSize(44, 44);
        SoftShadow::under(this, badgeShadow());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppColors::badgeGoldLight);
        gradient.setColorAt(1, AppColors::badgeGold);
        QPainterPath shape;
        shape.addRoundedRect(rect(), 10, 10);
        p.fillPath(shape, gradient);
        QFont font = this->font();
        font.setPixelSize(20);
        font.setWeight(QFont::ExtraBold);
        p.setFont(font);
        p.setPen(AppColors::text);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("安"));
    }
};

// The user's round avatar: a white person on the primary colour, ringed in gold.
class Avatar : public QWidget {
public:
    Avatar() { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::badgeGold, 1.5));
        p.setBrush(AppColors::primary);
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        p.drawPixmap(7, 7, svgPixmap(QStringLiteral("person"), Qt::white, 16, devicePixelRatioF()));
    }
};

} // namespace

// ---- SidebarEntry

namespace {
constexpr int entryPadX = 14;
constexpr int entryPadY = 11;
constexpr int entryIcon = 18;
constexpr int entryGap = 12;
} // namespace

SidebarEntry::SidebarEntry(const DesktopMenuItem& item, QWidget* parent) : QWidget(parent), item_(item)
{
    setObjectName(QStringLiteral("sidebarEntry"));
    setAccessibleName(item.label);
    setAttribute(Qt::WA_Hover); // painted again as the pointer comes and goes
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SidebarEntry::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(active_ ? QFont::Bold : QFont::Normal);
    return font;
}

QSize SidebarEntry::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {entryPadX + entryIcon + entryGap + metrics.horizontalAdvance(item_.label) + entryPadX,
            entryPadY + qMax(entryIcon, metrics.height()) + entryPadY};
}

QSize SidebarEntry::minimumSizeHint() const { return {entryPadX + entryIcon + entryPadX, sizeHint().height()}; }

void SidebarEntry::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    updateGeometry();
    update();
}

void SidebarEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (active_ || underMouse()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(active_ ? AppColors::sidebarActive : AppColors::sidebarHover);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QColor ink = active_ ? QColor(Qt::white) : AppColors::sidebarText;
    p.drawPixmap(entryPadX, (height() - entryIcon) / 2, svgPixmap(item_.icon, ink, entryIcon));
    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(ink);
    const int left = entryPadX + entryIcon + entryGap;
    const QRect room(left, 0, qMax(0, width() - left - entryPadX), height());
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(item_.label, Qt::ElideRight, room.width()));
}

void SidebarEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- FixedShellSession

FixedShellSession::FixedShellSession() = default;

FixedShellSession::FixedShellSession(std::optional<Profile> profile) : FixedShellSession(std::move(profile), {}) {}

FixedShellSession::FixedShellSession(std::optional<Profile> profile, QList<Site> sites)
    : profile_(profile ? std::make_unique<const Profile>(std::move(*profile)) : nullptr), sites_(std::move(sites))
{
}

FixedShellSession::~FixedShellSession() = default;

std::optional<Profile> FixedShellSession::currentProfile() const
{
    return profile_ ? std::optional<Profile>(*profile_) : std::nullopt;
}

QList<Site> FixedShellSession::listSites() const { return sites_; }

void FixedShellSession::signOut() { profile_.reset(); }

// ---- SiteScopeSelector

SiteScopeSelector::SiteScopeSelector(std::shared_ptr<ShellSession> session, QWidget* parent)
    : QComboBox(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("siteScopeSelector"));
    setCursor(Qt::PointingHandCursor);
    // Asks for the width of eight characters whatever the names; the sidebar gives it the
    // rest. The popup list is made only when first opened (showPopup): a size policy or a
    // call to view() here would make it with the sidebar, a few milliseconds of every start.
    setMinimumContentsLength(8);
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, AppColors::sidebarPlaceholder);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    setPlaceholderText(QStringLiteral("현장 없음"));
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const QString picked = itemData(index).toString();
        if (SiteScope::selected() == picked)
            return;
        if (!beforeChange_) {
            SiteScope::set(picked);
            return;
        }
        // Until the guard lets it through the selector shows the site the pages work on.
        followSelection();
        beforeChange_([picked] { SiteScope::set(picked); });
    });
    connect(&SiteScope::notifier(), &SiteScopeNotifier::selectedChanged, this, [this] { followSelection(); });
    // A site added or removed on the site list shows here at once.
    connect(&SiteService::revision(), &RevisionCounter::changed, this, [this] {
        if (loadStarted_)
            load();
    });
}

SiteScopeSelector::~SiteScopeSelector() = default;

// The list opens as wide as the selector, never wider than the sidebar; long names end in "…".
void SiteScopeSelector::showPopup()
{
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->setTextElideMode(Qt::ElideRight);
    // The popup reads its top and bottom margins (the selector's padding) only when it is made
    // or restyled, and the rules may have changed since: the list, sized with the sidebar
    // padding, would then fall short of its rows and scroll. Restyle it against the rules
    // that hold now.
    QEvent restyle(QEvent::StyleChange);
    QCoreApplication::sendEvent(view()->parentWidget(), &restyle);
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    popup->setFixedWidth(width());
    popup->move(mapToGlobal(QPoint(0, 0)).x(), popup->y());
}

QString SiteScopeSelector::elided(const QString& text, const QStyleOptionComboBox& option) const
{
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(text, Qt::ElideRight, field.width());
}

QString SiteScopeSelector::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(currentIndex() < 0 ? placeholderText() : option.currentText, option);
}

// The chosen name is cut with "…" where the field ends. The arrow is one of our icons,
// drawn here: as a style sheet image it would be read and drawn again on every start.
void SiteScopeSelector::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect dropDown = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    option.subControls &= ~QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    constexpr int arrow = 16;
    painter.drawPixmap(dropDown.x() + (dropDown.width() - arrow) / 2, dropDown.y() + (dropDown.height() - arrow) / 2,
                       svgPixmap(QStringLiteral("expand_more_light"), Qt::white, arrow));
    option.currentText = elided(option.currentText, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// QComboBox makes its popup list on a font change, to hand the font on. The style sheet
// gives the list its font, and a list made later is made under it, so until the list is
// first opened the change (the sheet's font arriving at the first polish) needs only a new
// size: the size asked at the first show is worked out again all the same.
void SiteScopeSelector::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !findChild<QAbstractItemView*>()) {
        QWidget::changeEvent(event);
        updateGeometry();
        return;
    }
    QComboBox::changeEvent(event);
}

void SiteScopeSelector::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        load();
    }
}

void SiteScopeSelector::load()
{
    std::shared_ptr<ShellSession> session = session_;
    runAsync(
        this,
        [session] {
            SiteScope::ensureLoaded();
            return session->listSites();
        },
        [this](const QList<Site>& sites) {
            fill(sites);
            repairing_ = true;
            SiteScope::repair(sites);
            repairing_ = false;
            loaded_ = true;
        },
        [this](const std::exception_ptr& error) {
            qDebug() << "SiteScopeSelector.load 실패" << errorText(error);
            loaded_ = true;
        });
}

void SiteScopeSelector::fill(const QList<Site>& sites)
{
    sites_ = sites;
    QSignalBlocker quiet(this);
    clear();
    for (const Site& site : sites)
        addItem(site.name, site.id);
    setPlaceholderText(sites.isEmpty() ? QStringLiteral("현장 없음") : QStringLiteral("현장 선택"));
    followSelection();
}

void SiteScopeSelector::followSelection()
{
    const std::optional<QString> selected = SiteScope::selected();
    QSignalBlocker quiet(this);
    setCurrentIndex(selected ? findData(*selected) : -1);
}

// ---- Sidebar

Sidebar::Sidebar(std::shared_ptr<ShellSession> session, DesktopRouter& router, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), router_(&router)
{
    const std::optional<Profile> profile = session_->currentProfile();
    userName_ = profile ? profile->displayName : QStringLiteral("사용자");
    role_ = resolveDesktopRole(profile);
    setObjectName(QStringLiteral("sidebar"));
    // Before its children are made, so that each is polished once.
    setStyleSheet(appStyleSheetRules(StyleScope::sidebar));
    setFixedWidth(fixedWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 22, 0, 14);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    if (role_ == DesktopRole::developer) {
        selector_ =
            new SiteScopeSelector(session_, this); // made in place: moving it in restyles it, which makes its list
        // Every page is built again for another site: the whole window's work is settled first.
        selector_->setBeforeChange(
            [this](std::function<void()> proceed) { leaveFormsIn(window(), std::move(proceed)); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 18, 16, 0);
        row->addWidget(selector_);
        layout->addLayout(row);
    }
    layout->addSpacing(14);
    layout->addWidget(buildMenu(), 1);
    layout->addWidget(buildUserBox());

    connect(&router, &DesktopRouter::locationChanged, this, &Sidebar::setLocation);
    setLocation(router.location());
}

bool Sidebar::routeIsActive(const QString& route, const QString& location)
{
    if (route == QLatin1String("/desktop"))
        return location == route;
    return location == route || location.startsWith(route + QLatin1Char('/'));
}

void Sidebar::setLocation(const QString& location)
{
    location_ = location;
    for (SidebarEntry* entry : entries_)
        if (entry->isActive() != isActive(entry->item().route))
            entry->setActive(!entry->isActive());
}

QWidget* Sidebar::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(new HeaderBadge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("VELTARO"), "sidebarProduct"));
    titles->addWidget(styledLabel(QStringLiteral("안전관리 · 데스크톱"), "sidebarTagline"));
    row->addLayout(titles, 1);
    return header;
}

QWidget* Sidebar::buildMenu()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(4);
    for (const DesktopMenuItem& item : desktopRoleMenu(role_)) {
        auto* entry = new SidebarEntry(item);
        // The router settles the typed work of the pages it drops; the page shown again keeps
        // its editor.
        connect(entry, &SidebarEntry::clicked, this, [this, route = item.route] {
            if (router_)
                router_->go(route);
        });
        entries_.append(entry);
        column->addWidget(entry);
    }
    column->addStretch();
    auto* scroll = new QScrollArea(this); // in place before setWidget polishes the list
    scroll->setObjectName(QStringLiteral("sidebarMenu"));
    scroll->setFocusPolicy(Qt::NoFocus); // no stop of Tab: it would show no mark
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    return scroll;
}

QWidget* Sidebar::buildUserBox()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("userBox"));
    auto* name = new ElidedLabel(userName_);
    name->setObjectName(QStringLiteral("userName"));
    setRole(name, "sidebarUserName");
    auto* roleLabel = styledLabel(desktopRoleLabel(role_), "sidebarUserRole");
    roleLabel->setObjectName(QStringLiteral("userRole"));
    auto* logout = new QToolButton;
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setIcon(svgIcon(QStringLiteral("logout"), AppColors::sidebarMuted, 18));
    logout->setIconSize(QSize(18, 18));
    logout->setToolTip(QStringLiteral("로그아웃"));
    logout->setCursor(Qt::PointingHandCursor);
    connect(logout, &QToolButton::clicked, this, &Sidebar::logout);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(name);
    texts->addWidget(roleLabel);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 9, 6, 9);
    row->setSpacing(10);
    row->addWidget(new Avatar);
    row->addLayout(texts, 1);
    row->addWidget(logout);

    auto* outer = new QWidget;
    auto* margin = new QVBoxLayout(outer);
    margin->setContentsMargins(12, 8, 12, 0);
    margin->addWidget(box);
    return outer;
}

void Sidebar::logout()
{
    leaveFormsIn(window(), [self = QPointer<Sidebar>(this)] {
        if (self)
            self->signOut();
    });
}

void Sidebar::signOut()
{
    std::shared_ptr<ShellSession> session = session_;
    runAsync(
        this, [session] { session->signOut(); },
        [this] {
            if (router_)
                router_->go(QStringLiteral("/login"));
        },
        [](const std::exception_ptr& error) { qDebug() << "Sidebar.logout 실패" << errorText(error); });
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, AppColors::sidebarTop);
    gradient.setColorAt(1, AppColors::sidebarBottom);
    p.fillRect(rect(), gradient);
}

// ---- DesktopShell

DesktopShell::DesktopShell(std::shared_ptr<ShellSession> session, DesktopRouter& router, QWidget* pageArea,
                           QWidget* parent)
    : QWidget(parent), router_(&router), pageArea_(pageArea), scopeKey_(currentScopeKey())
{
    setObjectName(QStringLiteral("desktopShell"));
    // Made inside its final parents: under the style sheet, a widget already polished is
    // polished again each time one of its ancestors moves to a new parent.
    sidebar_ = new Sidebar(std::move(session), router, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(pageArea, 1);
    if (sidebar_->role() == DesktopRole::developer)
        connect(&SiteScope::notifier(), &SiteScopeNotifier::selectedChanged, this, &DesktopShell::onScopeChanged);
    new ArchiveNotice(this);
}

QString DesktopShell::currentScopeKey()
{
    return QStringLiteral("scope_") + SiteScope::selected().value_or(QStringLiteral("null"));
}

void DesktopShell::onScopeChanged()
{
    const QString key = currentScopeKey();
    if (key == scopeKey_)
        return;
    scopeKey_ = key;
    // A selection mended to the newest site names the site the open pages already work on
    // (without a valid selection they take the newest): building them again would only read
    // everything twice.
    if (sidebar_->selector() && sidebar_->selector()->isRepairing())
        return;
    if (router_)
        router_->rebuildPages(
            [](const QWidget* page) { return page->property(DesktopRouter::siteIndependentPage).toBool(); });
}

void DesktopShell::prepare(std::optional<DesktopRole> role)
{
    for (const DesktopRole each : {DesktopRole::developer, DesktopRole::siteManager}) {
        if (role && *role != each)
            continue;
        for (const DesktopMenuItem& item : desktopRoleMenu(each))
            svgImage(item.icon, AppColors::sidebarText, 18);
        svgImage(desktopRoleMenu(each).first().icon, Qt::white, 18); // home, where a start goes
    }
    svgImage(QStringLiteral("logout"), AppColors::sidebarMuted, 18);
    if (role != DesktopRole::siteManager)
        svgImage(QStringLiteral("expand_more_light"), Qt::white, 16); // the administrator's site selector
    SoftShadow::prepare(badgeShadow());
}

std::function<QWidget*(DesktopRouter&, QWidget*)> DesktopShell::factory(std::shared_ptr<ShellSession> session)
{
    return [session](DesktopRouter& router, QWidget* pageArea) -> QWidget* {
        return new DesktopShell(session, router, pageArea, router.view());
    };
}

} // namespace veltaro

#include "moc_desktop_shell.cpp"
