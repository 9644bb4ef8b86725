/*
 * Shows a centred row of numbered page chips between a previous and a next arrow. A click passes
 * through select(), which only reports the wanted index to the callback; current_ and the
 * highlight move when setCurrent() is called. restyle() derives every arrow's and chip's look from
 * current_ and the number of chips.
 */
#include "desktop/widgets/core/shc_page_nav.h"

#include "desktop/widgets/core/kit_icons.h"
#include "theme/app_colors.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace veltaro {

namespace {
const QColor disabledArrow(0, 0, 0, 66);  // black at 26 %

// The disabled colour needs its alpha in the text, #42000000; a plain name() would drop it and
// give solid black.
QString arrowCss(bool enabled)
{
    return QStringLiteral("QPushButton { font-size: 13px; font-weight: 600; color: %1; padding: 6px 10px;"
                          " border-radius: 8px; background: transparent; }")
        .arg(enabled ? AppColors::documentAccent.name() : disabledArrow.name(QColor::HexArgb));
}

// The colour is drawn into the icon, so a new icon is needed whenever the arrow's state changes.
QIcon arrowIcon(KitIcon icon, bool enabled)
{
    return kitIcon(icon, enabled ? AppColors::documentAccent : disabledArrow, 18);
}
} // namespace

// `current` is zero-based, while the chips are numbered from 1.
ShcPageNav::ShcPageNav(int current, std::function<void(int)> onSelect, const QStringList& labels, QWidget* parent)
    : QWidget(parent), current_(current), onSelect_(std::move(onSelect))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addStretch(1);

    previous_ = new QPushButton(QStringLiteral("이전"));
    next_ = new QPushButton(QStringLiteral("다음"));
    next_->setLayoutDirection(Qt::RightToLeft);  // the word, then the chevron
    for (QPushButton* arrow : {previous_, next_})
        arrow->setIconSize(QSize(18, 18));
    connect(previous_, &QPushButton::clicked, this, [this] { select(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { select(current_ + 1); });

    row->addWidget(previous_);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(QStringLiteral("%1. %2").arg(i + 1).arg(labels[i]));
        connect(chip, &QPushButton::clicked, this, [this, i] {
            // A click on the chip already shown is not reported again.
            if (i != current_)
                select(i);
        });
        row->addWidget(chip);
        chips_.append(chip);
    }
    row->addWidget(next_);
    row->addStretch(1);
    // Has to follow the loop, since the next arrow's state depends on how many chips exist.
    restyle();
}

// Does not call the callback, so the callback may call this without looping. The index is not
// checked: one out of range leaves no chip highlighted.
void ShcPageNav::setCurrent(int current)
{
    current_ = current;
    restyle();
}

// Indexes outside the chips are dropped, so a step past either end reports nothing.
void ShcPageNav::select(int index)
{
    if (index < 0 || index >= chips_.size())
        return;
    if (onSelect_)
        onSelect_(index);
}

// With three chips, index 0 disables only the previous arrow, index 1 leaves both enabled and
// index 2 disables only the next one. A single chip disables both.
void ShcPageNav::restyle()
{
    const bool hasPrevious = current_ > 0;
    const bool hasNext = current_ < chips_.size() - 1;
    previous_->setEnabled(hasPrevious);
    previous_->setIcon(arrowIcon(KitIcon::chevronLeft, hasPrevious));
    previous_->setStyleSheet(arrowCss(hasPrevious));
    next_->setEnabled(hasNext);
    next_->setIcon(arrowIcon(KitIcon::chevronRight, hasNext));
    next_->setStyleSheet(arrowCss(hasNext));

    for (int i = 0; i < chips_.size(); ++i) {
        const bool isCurrent = i == current_;
        chips_[i]->setCursor(isCurrent ? Qt::ArrowCursor : Qt::PointingHandCursor);
        chips_[i]->setStyleSheet(
            isCurrent ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; font-size: 12.5px;"
                                       " border-radius: 14px; padding: 6px 14px; border: none; }")
                            .arg(AppColors::documentAccent.name())
                      : QStringLiteral("QPushButton { background: white; color: rgba(0,0,0,138); font-weight: 500;"
                                       " font-size: 12.5px; border-radius: 14px; padding: 6px 14px;"
                                       " border: 0.8px solid rgba(0,0,0,51); }"));
    }
}

} // namespace veltaro
