/*
 * Builds a column over a given page: a row with a back button and a heading, a thin divider, then
 * the page itself. A click on the button looks up the router from this widget and sends it to the
 * forms address.
 */
#include "desktop/form_page_shell.h"

#include "desktop/desktop_router.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

const QString FormPageShell::formsAddress = QStringLiteral("/desktop/forms");

FormPageShell::FormPageShell(const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent), title_(title), child_(child)
{
    setObjectName(QStringLiteral("formPageShell"));
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(svgIcon(QStringLiteral("chevron_left"), AppColors::text, 24));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("양식 목록"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // The router settles the typed work of the page it drops.
    connect(back, &QToolButton::clicked, this, [this] {
        // Looked up at each click, not in the constructor, so the shell can be built before it is
        // placed under a router; when none is found, the click does nothing.
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(formsAddress);
    });
    auto* heading = new QLabel(title);
    setRole(heading, "formHeading");

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 0);
    header->setSpacing(8);
    header->addWidget(back);
    header->addWidget(heading, 1);

    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(12);
    layout->addWidget(divider);
    // The layout makes the page a child of this shell, which then deletes it with itself; child_
    // is a plain pointer to it. Stretch 1 gives the page the height left by the header.
    layout->addWidget(child, 1);
}

} // namespace veltaro

#include "moc_form_page_shell.cpp"
