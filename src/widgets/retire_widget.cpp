/*
 * Detaches widgets at once and leaves their deletion to the event loop.
 */
#include "widgets/retire_widget.h"

#include <QLayout>
#include <QWidget>

namespace veltaro {

void retireWidget(QWidget* part)
{
    if (!part)
        return;
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

void retireLayoutItems(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        retireWidget(item->widget());
        if (QLayout* inner = item->layout())
            retireLayoutItems(inner);
        // Frees only the item, or the inner layout emptied just above; the widget goes by its own
        // deleteLater().
        delete item;
    }
}

} // namespace veltaro
