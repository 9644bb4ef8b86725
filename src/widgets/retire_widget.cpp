#include "widgets/retire_widget.h"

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

} // namespace veltaro
