/*
 * Stands in for a screen that is not built yet, showing a note and, when one is found, the page's
 * name. The name comes from matching the address against the routes of both role menus and the
 * form items.
 */
#include "desktop/pending_page.h"

#include "desktop/role_menu.h"
#include "desktop/screens/home/desktop_forms_screen.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace veltaro {

QString PendingPage::titleFor(const QString& address)
{
    // Keeps the path alone, so a query or fragment in the address can't spoil the comparison with
    // a route.
    const QString path = QUrl(address).path();
    QList<std::pair<QString, QString>> entries; // route, label
    for (DesktopRole role : {DesktopRole::developer, DesktopRole::siteManager})
        for (const DesktopMenuItem& item : desktopRoleMenu(role))
            entries.append({item.route, item.label});
    for (const FormItem& item : desktopFormItems())
        entries.append({item.route, item.label});
    QString title;
    qsizetype longest = 0;
    for (const auto& [route, label] : entries) {
        // The added slash makes a route match whole segments: "/desktop/forms" leads
        // "/desktop/forms/7" but not "/desktop/forms2".
        const bool leads = path == route || path.startsWith(route + QLatin1Char('/'));
        // The longest leading route wins, so a nested page gets its own label over its parent's.
        // On equal length the earlier entry stays, menus before form items. "/desktop" is left out
        // because it would lead any address below it.
        if (route != QStringLiteral("/desktop") && leads && route.size() > longest) {
            longest = route.size();
            title = label;
        }
    }
    return title;
}

// A person sees the page's name and that it is not there yet; what the route would hand
// the screen stays with the object for tests and the debugger.
PendingPage::PendingPage(const QString& screen, const QVariantMap& arguments, const QString& address, QWidget* parent)
    : QWidget(parent), screen_(screen), arguments_(arguments)
{
    setObjectName(QStringLiteral("pendingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    if (const QString title = titleFor(address); !title.isEmpty()) {
        auto* name = new QLabel(title);
        name->setObjectName(QStringLiteral("pendingTitle"));
        setTextStyle(name, TextStyle::titleLarge);
        layout->addWidget(name, 0, Qt::AlignHCenter);
    }
    auto* note = new QLabel(QStringLiteral("아직 만들어지지 않은 화면입니다"));
    note->setObjectName(QStringLiteral("pendingNote"));
    setTextStyle(note, TextStyle::bodyLarge);
    layout->addWidget(note, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace veltaro

#include "moc_pending_page.cpp"
