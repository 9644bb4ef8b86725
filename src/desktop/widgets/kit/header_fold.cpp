/*
 * Switches a header between its full buttons and one menu button. The constructor builds the menu
 * once, watch() attaches to a header, and from then on its resize events lead to fit().
 */
#include "desktop/widgets/kit/header_fold.h"

#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QWidget>

namespace veltaro {

HeaderFold::HeaderFold(QPushButton* more, const QList<QPushButton*>& folded, int wideWidth, QObject* parent)
    : QObject(parent), more_(more), menu_(new QMenu(more)), wideWidth_(wideWidth)
{
    for (QPushButton* button : folded) {
        if (!button)
            continue;
        folded_.append(button);
        QPointer<QPushButton> target(button);
        // The entry takes the button's text as it is now, and clicks the button itself, so both
        // share one action.
        menu_->addAction(button->text(), this, [target] {
            if (target)
                target->click();
        });
    }
    more_->setMenu(menu_);
}

void HeaderFold::watch(QWidget* header)
{
    // The former header is let go, or its resizes would still reach this filter.
    if (header_)
        header_->removeEventFilter(this);
    header_ = header;
    header->installEventFilter(this);
    fit(header->contentsRect().width());
}

void HeaderFold::fit(int headerWidth)
{
    // With the default limit, 950 shows the buttons and 949 folds them.
    const bool wide = headerWidth >= wideWidth_;
    for (const QPointer<QPushButton>& button : std::as_const(folded_))
        if (button)
            button->setVisible(wide);
    if (more_)
        more_->setVisible(!wide);
}

bool HeaderFold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::Resize)
        fit(header_->contentsRect().width());
    return QObject::eventFilter(watched, event);
}

} // namespace veltaro

#include "moc_header_fold.cpp"
