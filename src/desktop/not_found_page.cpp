/*
 * Shows a fixed message, the address that was asked for and a button, centred in the page. The
 * button asks the router found from this widget to go to "/", and does nothing if there is no
 * router.
 */
#include "desktop/not_found_page.h"

#include "desktop/desktop_router.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

NotFoundPage::NotFoundPage(const QString& path, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notFoundPage"));
    auto* title = new QLabel(QStringLiteral("페이지를 찾을 수 없습니다"));
    setTextStyle(title, TextStyle::titleLarge);
    auto* address = new QLabel(path);
    setTextStyle(address, TextStyle::bodySmall);
    auto* home = new QPushButton(QStringLiteral("처음으로"));
    home->setProperty("kind", QStringLiteral("outlined"));
    connect(home, &QPushButton::clicked, this, [this] {
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(QStringLiteral("/"));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    // The casts give the braced list a single element type, which the range-for needs to deduce it
    // from labels and a button.
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(address), static_cast<QWidget*>(home)})
        layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace veltaro

#include "moc_not_found_page.cpp"
