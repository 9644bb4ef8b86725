/*
 * Builds one button per label and passes a tap's index to onSelect_. A tap does not move the
 * highlight: the owner does that with setCurrent(), so a refused change leaves the old tab marked.
 */
#include "desktop/widgets/kit/sub_tab_bar.h"

#include "desktop/widgets/kit/form_guard.h"
#include "theme/theme_roles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace veltaro {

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
        connect(tab, &QPushButton::clicked, this, [this, i] { tap(i); });
        row->addWidget(tab);
        tabs_.append(tab);
    }
    row->addStretch(1);
    restyle();
}

void SubTabBar::tap(int index)
{
    if (!onSelect_)
        return;
    if (keepsPages_) {
        onSelect_(index);
        return;
    }
    // The forms may answer later, when the bar could already be deleted, hence the guarded pointer
    // and the second look at onSelect_. A bar without a parent passes itself as the page.
    leaveFormsIn(parentWidget() ? parentWidget() : this, [self = QPointer<SubTabBar>(this), index] {
        if (self && self->onSelect_)
            self->onSelect_(index);
    });
}

void SubTabBar::setCurrent(int current)
{
    current_ = current;
    restyle();
}

void SubTabBar::restyle()
{
    for (int i = 0; i < tabs_.size(); ++i)
        setRole(tabs_[i], i == current_ ? "tabCurrent" : "tab");
}

} // namespace veltaro

#include "moc_sub_tab_bar.cpp"
