/*
 * Shows an icon with the given title and " — 준비 중" under it, centred vertically by equal stretches
 * above and below. A title "X" reads "X — 준비 중", while title_ keeps the plain "X" without the
 * suffix.
 */
#include "desktop/screens/core/desktop_placeholder_screen.h"

#include "widgets/svg_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltaro {

DesktopPlaceholderScreen::DesktopPlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title)
{
    setObjectName(QStringLiteral("desktopPlaceholderScreen"));
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("construction"), QColor(0, 0, 0, 77), 44));
    auto* text = new QLabel(title + QStringLiteral(" — 준비 중"));
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setStyleSheet(QStringLiteral("font-size: 16px; color: rgba(0,0,0,128);"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace veltaro
