/*
 * Shows a row of page chips between two arrows and reports which page the user asks for. A click
 * goes through select() to the callback and does not change current_; the owner switches the page
 * and then calls setCurrent(), which only restyles. The page count is the number of chips.
 */
#include "desktop/widgets/kit/shc_page_nav.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace veltaro {

namespace {
// The colour is part of the icon, so restyle() has to make a new one whenever an arrow turns on or
// off.
QIcon arrowIcon(KitIcon icon, bool enabled)
{
    return kitIcon(icon, enabled ? AppColors::documentAccent : AppColors::offArrow, 18);
}
} // namespace

ShcPageNav::ShcPageNav(int current, std::function<void(int)> onSelect, const QStringList& labels, QWidget* parent)
    : QWidget(parent), current_(current), onSelect_(std::move(onSelect))
{
    Toast::keepClearOf(this);
    // It moves between the pages of a document: a read-only editor keeps it.
    setProperty("browses", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addStretch(1);

    previous_ = new QPushButton(QStringLiteral("이전"));
    next_ = new QPushButton(QStringLiteral("다음"));
    next_->setLayoutDirection(Qt::RightToLeft); // the word, then the chevron
    for (QPushButton* arrow : {previous_, next_})
        arrow->setIconSize(QSize(18, 18));
    // The target is worked out at the click, so it follows later setCurrent() calls.
    connect(previous_, &QPushButton::clicked, this, [this] { select(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { select(current_ + 1); });

    row->addWidget(previous_);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(QStringLiteral("%1. %2").arg(i + 1).arg(labels[i]));
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (i != current_)
                select(i);
        });
        row->addWidget(chip);
        chips_.append(chip);
    }
    row->addWidget(next_);
    row->addStretch(1);
    // Runs last because it counts the chips to decide whether there is a next page.
    restyle();
}

void ShcPageNav::setCurrent(int current)
{
    current_ = current;
    restyle();
}

void ShcPageNav::select(int index)
{
    // Keeps a step past either end from reaching the callback: with three pages, 3 and -1 are both
    // dropped.
    if (index < 0 || index >= chips_.size())
        return;
    if (onSelect_)
        onSelect_(index);
}

void ShcPageNav::restyle()
{
    // With three pages, page 0 has only "다음", page 1 has both arrows and page 2 only "이전". Without
    // pages both stay off at 0.
    const bool hasPrevious = current_ > 0;
    const bool hasNext = current_ < chips_.size() - 1;
    previous_->setEnabled(hasPrevious);
    previous_->setIcon(arrowIcon(KitIcon::chevronLeft, hasPrevious));
    setRole(previous_, hasPrevious ? "pageArrow" : "pageArrowOff");
    next_->setEnabled(hasNext);
    next_->setIcon(arrowIcon(KitIcon::chevronRight, hasNext));
    setRole(next_, hasNext ? "pageArrow" : "pageArrowOff");

    for (int i = 0; i < chips_.size(); ++i) {
        const bool isCurrent = i == current_;
        chips_[i]->setCursor(isCurrent ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setRole(chips_[i], isCurrent ? "pageChipCurrent" : "pageChip");
    }
}

} // namespace veltaro

#include "moc_shc_page_nav.cpp"
