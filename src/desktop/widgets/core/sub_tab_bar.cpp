/*
 * Builds a row of push buttons from a list of labels and restyles them so that the one at the
 * current index stands out. A click only reports its index through the callback. The highlight
 * moves when setCurrent is called, so an owner can hold back a switch by not calling it.
 */
#include "desktop/widgets/core/sub_tab_bar.h"

#include "theme/app_colors.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace veltaro {

namespace {
const QColor currentTabFill(0xE8, 0xEF, 0xFE);
}

SubTabBar::SubTabBar(const QStringList& labels, int current, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), current_(current), onSelect_(std::move(onSelect))
{
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels[i]);
        tab->setCursor(Qt::PointingHandCursor);
        // i is captured by value, so each button keeps its own index after the loop ends.
        connect(tab, &QPushButton::clicked, this, [this, i] {
            if (onSelect_)
                onSelect_(i);
        });
        row->addWidget(tab);
        tabs_.append(tab);
    }
    row->addStretch(1);
    restyle();
}

void SubTabBar::setCurrent(int current)
{
    current_ = current;
    restyle();
}

void SubTabBar::restyle()
{
    // An index outside the list, such as -1, matches no tab and leaves them all in the plain
    // style.
    for (int i = 0; i < tabs_.size(); ++i) {
        const bool isCurrent = i == current_;
        tabs_[i]->setStyleSheet(
            QStringLiteral("QPushButton { border-radius: 12px; padding: 8px 14px; font-size: 14px; background: %1;"
                           " color: %2; font-weight: %3; }")
                .arg(isCurrent ? currentTabFill.name() : QStringLiteral("transparent"),
                     isCurrent ? AppColors::primary.name() : AppColors::secondaryText.name(),
                     isCurrent ? QStringLiteral("700") : QStringLiteral("500")));
    }
}

} // namespace veltaro
