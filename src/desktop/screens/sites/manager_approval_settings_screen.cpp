/*
 * Shows a site manager the approval settings of the one site in their own profile. The constructor
 * builds three stacked pages, spinner, no-site notice and site page, and then calls load(), which
 * looks up the site's name and ends in showPage() on each path. showPage() picks the page and, the
 * first time a site is there, queues open(), which hands the site to the replaceable opener.
 */
#include "desktop/screens/sites/manager_approval_settings_screen.h"

#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_service.h"
#include "widgets/busy_spinner.h"
#include "widgets/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace veltaro {

// An empty opener falls back to the real dialog function, so opener_ can be called without a
// check.
ManagerApprovalSettingsScreen::ManagerApprovalSettingsScreen(QWidget* parent, Opener opener)
    : QWidget(parent), opener_(opener ? std::move(opener) : Opener(showSiteApprovalSettings))
{
    setObjectName(QStringLiteral("managerApprovalPage"));
    setAttribute(Qt::WA_StyledBackground);
    if (const std::optional<Profile> profile = AuthService::currentProfile())
        siteId_ = profile->siteId.value_or(QString());

    auto* column = new QVBoxLayout(this);
    states_ = new QStackedWidget;
    auto* spinnerPage = busyPage();
    QLabel* noSite =
        SettingsKit::label(QStringLiteral("소속 현장이 지정되어 있지 않습니다. 개발자에게 문의하세요."), "siteNotice");
    noSite->setAlignment(Qt::AlignCenter);
    auto* shown = new QWidget;
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->addStretch();
    siteLabel_ = SettingsKit::label({}, "managerSiteName");
    siteLabel_->setObjectName(QStringLiteral("managerSiteName"));
    siteLabel_->setAlignment(Qt::AlignCenter);
    QLabel* lead = SettingsKit::label(QStringLiteral("우리 현장의 직인·서명을 등록/변경합니다."), "siteNotice");
    lead->setAlignment(Qt::AlignCenter);
    QPushButton* openButton = SettingsKit::filledButton(QStringLiteral("결재·서명 설정 열기"), [this] { open(); });
    openButton->setIcon(svgIcon(QStringLiteral("approval"), Qt::white, 18));
    shownColumn->addWidget(siteLabel_);
    shownColumn->addSpacing(8);
    shownColumn->addWidget(lead);
    shownColumn->addSpacing(20);
    shownColumn->addWidget(openButton, 0, Qt::AlignHCenter);
    shownColumn->addStretch();
    states_->addWidget(spinnerPage);
    states_->addWidget(noSite);
    states_->addWidget(shown);
    column->addWidget(states_);
    load();
}

void ManagerApprovalSettingsScreen::load()
{
    if (!siteId_ || siteId_->isEmpty()) {
        showPage();
        return;
    }
    runAsync(
        this, [id = *siteId_] { return SiteService::getById(id); },
        [this](std::optional<Site> site) {
            // A site that is not found counts like a failed lookup: the name stays empty, and the
            // page still offers the dialog because only the id is required.
            siteName_ = site ? site->name : QString();
            showPage();
        },
        [this](std::exception_ptr) { showPage(); });
}

void ManagerApprovalSettingsScreen::showPage()
{
    loading_ = false;
    const bool hasSite = siteId_ && !siteId_->isEmpty();
    siteLabel_->setText(siteName_.isEmpty() ? QStringLiteral("우리 현장") : siteName_);
    // The index follows the order in which the constructor added the pages: 0 spinner, 1 notice, 2
    // site.
    states_->setCurrentIndex(hasSite ? 2 : 1);
    emit loadFinished();
    if (hasSite && !openedAutomatically_) {
        openedAutomatically_ = true;
        // The zero timer lets the receivers of loadFinished() and the caller return before the
        // dialog opens, and it is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] { open(); });
    }
}

void ManagerApprovalSettingsScreen::open()
{
    if (siteId_ && !siteId_->isEmpty())
        opener_(this, *siteId_, siteName_);
}

} // namespace veltaro

#include "moc_manager_approval_settings_screen.cpp"
