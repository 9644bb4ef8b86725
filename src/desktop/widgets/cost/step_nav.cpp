/*
 * Shows a previous and a next button around a counter. A click does not move the step itself: it
 * passes the wanted index to onStep_, and the display changes when showStep is called. Indexes
 * start at 0, while the counter's text starts at 1.
 */
#include "desktop/widgets/cost/step_nav.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

StepNav::StepNav(std::function<void(int index)> onStep, QWidget* parent) : QWidget(parent), onStep_(std::move(onStep))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rule = new QFrame;
    setRole(rule, "costDivider");
    rule->setFixedHeight(1);
    column->addWidget(rule);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    previous_ = new QPushButton(kitIcon(KitIcon::chevronLeft, AppColors::primary, 18), QStringLiteral("이전"));
    next_ = new QPushButton(kitIcon(KitIcon::chevronRight, AppColors::primary, 18), QStringLiteral("다음"));
    // Right to left puts the icon after the text, so the chevron sits at the button's outer edge.
    next_->setLayoutDirection(Qt::RightToLeft);
    for (QPushButton* button : {previous_, next_}) {
        setRole(button, "costStep");
        button->setCursor(Qt::PointingHandCursor);
    }
    counter_ = styledLabel(QString(), "costStepCount");
    row->addStretch(1);
    row->addWidget(previous_);
    row->addWidget(counter_);
    row->addWidget(next_);
    row->addStretch(1);
    column->addLayout(row);
    // index_ is read at the click, so the request follows from the latest showStep.
    connect(previous_, &QPushButton::clicked, this, [this] { onStep_(index_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { onStep_(index_ + 1); });
}

void StepNav::showStep(int index, int count)
{
    index_ = index;
    count_ = count;
    counter_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    // Index 2 of 3 shows "3 / 3" with only previous enabled; a single page disables both.
    previous_->setEnabled(index >= 1);
    next_->setEnabled(index < count - 1);
}

} // namespace veltaro

#include "moc_step_nav.cpp"
