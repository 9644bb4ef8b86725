/*
 * Builds a centred icon and title line for a page without content of its own; the title is also
 * kept in title_, so callers can read it back without the suffix.
 */
#include "desktop/screens/home/desktop_placeholder_screen.h"

#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/svg_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltaro {

DesktopPlaceholderScreen::DesktopPlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title)
{
    setObjectName(QStringLiteral("desktopPlaceholderScreen"));
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("construction"), AppColors::inkFainter, 44));
    auto* text = new QLabel(title + QStringLiteral(" — 준비 중"));
    text->setObjectName(QStringLiteral("placeholderText"));
    setRole(text, "placeholderText");

    // Constructing the layout on this widget lets addWidget make it the parent of both labels;
    // equal stretches above and below centre them.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace veltaro

#include "moc_desktop_placeholder_screen.cpp"
