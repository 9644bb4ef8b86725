/*
 * Lists the sites as cards and starts what can be done with each one: open its form, edit its
 * approval settings, or delete it. load() reads the sites in the background and stores either the
 * list or an error text, and rebuild() turns that state into the error page or the content page.
 * The constructor connects the site revision signal to load(), so the list follows changes that
 * are signalled there. deleteSite() relies on this too, since it does not touch the list itself.
 */
#include "desktop/screens/sites/site_list_screen.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "widgets/clickable_frame.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "platform/async/async.h"
#include "services/accounts/auth_service.h"
#include "services/kit/revision_counter.h"
#include "services/monitor/monitor_service.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QString dotted(const QDate& date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }
} // namespace

SiteListScreen::SiteListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    // The default question is the real dialog; setConfirm() replaces it, and deleteSite() goes on
    // only when the function returns true.
    confirm_ = [](QWidget* p, const QString& title, const QString& message) {
        return ConfirmDialog::ask(p, title, message);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    states_ = new QStackedWidget;
    auto* spinnerPage = busyPage();
    errorLabel_ = SettingsKit::label({}, "siteListError");
    errorLabel_->setObjectName(QStringLiteral("siteListError"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->addWidget(SettingsKit::label(QStringLiteral("현장 관리"), "sitePageTitle"));
    header->addSpacing(10);
    count_ = SettingsKit::label({}, "listCount");
    count_->setObjectName(QStringLiteral("siteCount"));
    header->addWidget(count_, 0, Qt::AlignBottom);
    header->addStretch();
    QPushButton* add = SettingsKit::filledButton(QStringLiteral("현장 추가"),
                                                 [this] { openForm(QStringLiteral("/desktop/sites/new")); });
    add->setObjectName(QStringLiteral("addSite"));
    add->setIcon(kitIcon(KitIcon::add, Qt::white, 18));
    header->addWidget(add);
    contentColumn->addLayout(header);

    emptyLabel_ = SettingsKit::label(QStringLiteral("등록된 현장이 없습니다."), "siteNotice");
    emptyLabel_->setAlignment(Qt::AlignCenter);
    contentColumn->addWidget(emptyLabel_, 1);
    listBox_ = new QFrame;
    listBox_->setObjectName(QStringLiteral("siteListBox"));
    auto* boxLayout = new QVBoxLayout(listBox_);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHost = new QWidget;
    cardsHost->setObjectName(QStringLiteral("siteCards"));
    cards_ = new QVBoxLayout(cardsHost);
    cards_->setContentsMargins(12, 12, 12, 12);
    cards_->setSpacing(8);
    scroll->setWidget(cardsHost);
    boxLayout->addWidget(scroll);
    contentColumn->addWidget(listBox_, 1);

    // The order fixes the indexes used by load() and rebuild(): 0 spinner, 1 error, 2 content.
    states_->addWidget(spinnerPage);
    states_->addWidget(errorLabel_);
    states_->addWidget(content);
    column->addWidget(states_);

    // Connected before the first load(). Passing this as context ends the connection with the
    // screen.
    connect(&SiteService::revision(), &RevisionCounter::changed, this, [this] { load(); });
    load();
}

SiteListScreen::~SiteListScreen() = default;

// An end date without a start is not shown. Start 2 March 2024 with end 30 November 2024 gives
// "2024.03.02 ~ 2024.11.30"; without the end it is just "2024.03.02".
QString SiteListScreen::periodText(const Site& site)
{
    if (!site.constructionStart)
        return QStringLiteral("공사기간 미입력");
    QString text = dotted(*site.constructionStart);
    if (site.constructionEnd)
        text += QStringLiteral(" ~ ") + dotted(*site.constructionEnd);
    return text;
}

// The period is always present, because periodText() has a text for a missing start; a site
// without an address therefore gets no separator.
QString SiteListScreen::secondLine(const Site& site)
{
    QStringList parts;
    if (site.address && !site.address->isEmpty())
        parts << *site.address;
    parts << periodText(site);
    return parts.join(QStringLiteral("   ·   "));
}

// Also used for every refresh, so the spinner replaces the cards until the answer arrives. On
// success the old error is cleared; on failure sites_ keeps its previous content, but rebuild()
// checks error_ first and shows the error page instead.
void SiteListScreen::load()
{
    loading_ = true;
    states_->setCurrentIndex(0);
    runAsync(
        this, [] { return SiteService::getAllUnfiltered(); },
        [this](QList<Site> sites) {
            sites_ = std::move(sites);
            error_.reset();
            // loading_ must drop and the page must be rebuilt before loadFinished(), so that
            // receivers see the final state.
            loading_ = false;
            rebuild();
            emit loadFinished();
        },
        [this](std::exception_ptr error) {
            error_ = errorText(error);
            loading_ = false;
            rebuild();
            emit loadFinished();
        });
}

void SiteListScreen::rebuild()
{
    // The cards of the last good load stay in place under the hidden page; the next successful
    // rebuild removes them.
    if (error_) {
        errorLabel_->setText(QStringLiteral("불러오기 실패: ") + *error_);
        states_->setCurrentIndex(1);
        return;
    }
    states_->setCurrentIndex(2);
    count_->setText(QStringLiteral("현장 ") + QString::number(sites_.size()));
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    emptyLabel_->setVisible(sites_.isEmpty());
    listBox_->setVisible(!sites_.isEmpty());
    // Read once here, so a card's delete button reflects the role at the last rebuild.
    const bool isAdmin = AuthService::hasRole(UserRole::admin);
    for (const Site& site : sites_)
        cards_->addWidget(card(site, isAdmin));
    // The stretch takes the spare height, so a few cards stay at the top at their natural height.
    cards_->addStretch();
}

QWidget* SiteListScreen::card(const Site& site, bool isAdmin)
{
    // The id is copied because site refers into sites_, which the next load() replaces while
    // handlers may still exist.
    auto* frame = new ClickableFrame([this, id = site.id] { openForm(QStringLiteral("/desktop/sites/") + id); });
    frame->setObjectName(QStringLiteral("siteCard"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    auto* pin = new QLabel;
    pin->setPixmap(svgPixmap(QStringLiteral("location_on"), AppColors::primary, 24));
    row->addWidget(pin);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* name = new ElidedLabel(site.name);
    name->setObjectName(QStringLiteral("siteName"));
    setRole(name, "siteCardName");
    titleRow->addWidget(name, 1);
    if (!site.isActive) {
        QLabel* tag = SettingsKit::label(QStringLiteral("비활성"), "siteInactiveTag");
        tag->setObjectName(QStringLiteral("inactiveTag"));
        titleRow->addWidget(tag);
    }
    titleRow->addStretch();
    text->addLayout(titleRow);
    QLabel* second = SettingsKit::label(secondLine(site), "listRowSubtitle");
    second->setObjectName(QStringLiteral("siteSecondLine"));
    text->addWidget(second);
    row->addLayout(text, 1);

    // Another site's approval settings belong to the administrator.
    if (SiteApprovalSettingsService::mayEdit(AuthService::currentProfile(), site.id)) {
        QPushButton* approval = SettingsKit::outlinedButton(
            QStringLiteral("결재 설정"), [this, site] { showSiteApprovalSettings(this, site.id, site.name); });
        approval->setObjectName(QStringLiteral("approvalButton"));
        approval->setIcon(svgIcon(QStringLiteral("approval"), AppColors::primary, 16));
        row->addWidget(approval);
    }
    if (isAdmin) {
        auto* bin = new QToolButton;
        bin->setObjectName(QStringLiteral("deleteSite"));
        bin->setIcon(kitIcon(KitIcon::bin, AppColors::secondaryText, 20));
        bin->setToolTip(QStringLiteral("삭제"));
        bin->setAutoRaise(true);
        bin->setCursor(Qt::PointingHandCursor);
        connect(bin, &QToolButton::clicked, this, [this, site] { deleteSite(site); });
        row->addWidget(bin);
    }
    return frame;
}

// Does nothing when no router is found for this widget.
void SiteListScreen::openForm(const QString& address)
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(address);
}

void SiteListScreen::deleteSite(const Site& site)
{
    // The role is asked again here, because this method is public and the card may be older than
    // the current login.
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (!profile || profile->role != UserRole::admin)
        return;
    // Leaving here or above emits no deleteFinished(); the signal comes only after a delete was
    // started, whether it succeeds or fails.
    if (!confirm_(this, QStringLiteral("삭제할까요?"), site.name + QStringLiteral(" 현장을 삭제합니다.")))
        return;
    runAsync(
        this, [id = site.id] { SiteService::softDelete(id); },
        [this] {
            Toast::show(this, QStringLiteral("삭제되었습니다"));
            emit deleteFinished();
        },
        [this](std::exception_ptr error) {
            MonitorService::logError(QStringLiteral("현장 삭제"), errorText(error));
            Toast::showFailure(this, QStringLiteral("삭제"), error);
            emit deleteFinished();
        });
}

} // namespace veltaro

#include "moc_site_list_screen.cpp"
