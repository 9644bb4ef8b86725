/*
 * Helpers that keep the library pages alike: the facts line under a title, the way back, the edit
 * right and a few shared widgets. They hold no state; each call reads the signed-in user or the
 * router afresh.
 */
#include "desktop/screens/archive/site_file_kit.h"

#include "desktop/desktop_router.h"
#include "models/accounts/profile.h"
#include "services/accounts/auth_service.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace veltaro::SiteFileKit {

QString infoLine(const SiteFilePost& post, bool withSite)
{
    QStringList parts;
    if (post.categoryName && !post.categoryName->isEmpty())
        parts << *post.categoryName;
    if (withSite && post.siteName && !post.siteName->isEmpty())
        parts << *post.siteName;
    if (post.createdAt)
        parts << post.createdAt->toLocalTime().toString(QStringLiteral("yyyy.MM.dd"));
    return parts.join(QStringLiteral("   ·   "));
}

void goBack(QWidget* page, const QString& toast)
{
    DesktopRouter* router = DesktopRouter::of(page);
    if (!router) {
        if (!toast.isEmpty())
            Toast::show(page, toast);
        return;
    }
    // Read before navigating, as the page may be gone after `pop` or `go`; it stands in when the
    // router has no current page to carry the toast.
    QWidget* window = page->window();
    if (router->canPop())
        router->pop();
    else
        router->go(listAddress);
    if (!toast.isEmpty())
        Toast::show(router->currentPage() ? router->currentPage() : window, toast);
}

bool canEdit(const SiteFilePost& post)
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (profile && profile->role == UserRole::admin)
        return true;
    const std::optional<QString> me = AuthService::currentUserId();
    // Both ids must be present, so a post without an author never matches a user without an id.
    return me && post.uploadedBy && *post.uploadedBy == *me;
}

void styleDropDown(QComboBox* box) { setRole(box, "archiveDropDown"); }

QWidget* centredScroll(QWidget* content, int maxWidth)
{
    content->setMaximumWidth(maxWidth);
    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The 1000 to 1 stretch gives the content nearly all the width until its maximum; beyond that
    // the sides share the rest. With `maxWidth` 800 in a 1000-pixel row, each side gets 100.
    row->addWidget(content, 1000);
    row->addStretch(1);
    auto* scroll = plainScrollArea(centred);
    return scroll;
}

QLabel* loadErrorLabel()
{
    QLabel* label = styledLabel(QString(), "archiveLoadError");
    label->setObjectName(QStringLiteral("loadError"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace veltaro::SiteFileKit
