#include "desktop/widgets/kit/sub_tab_bar.h"

#include "theme/theme_roles.h"

#include <QHBoxLayout>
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
    for (int i = 0; i < tabs_.size(); ++i)
        setRole(tabs_[i], i == current_ ? "tabCurrent" : "tab");
}

} // namespace veltaro

#include "moc_sub_tab_bar.cpp"
