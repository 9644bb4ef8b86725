/*
 * Places items in rows from left to right and works out the height a given width needs. One pass,
 * arrange, serves both: heightForWidth runs it without applying, setGeometry runs it again and
 * moves the items, so measured and placed rows break by the same rule. Items belong to the layout
 * until takeAt hands them to its caller.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace veltaro {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), hSpace_(horizontalSpacing), vSpace_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() { clear(); }

// Every change of the items invalidates the layout: otherwise its geometry is not worked
// out again and new items pile up where the layout last placed nothing.
void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::clear()
{
    // Each item leaves the list before its widget is deleted, and takeAt(0) returning null on an
    // empty list ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // QRect's right() is the last pixel inside, hence the + 1: in a width of 100, an item at
        // 60 that is 40 wide still fits. An item wider than the area does not wrap while its row
        // has no height yet.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + vSpace_;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hSpace_;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace veltaro
