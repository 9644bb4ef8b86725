#include "widgets/clickable_frame.h"

#include <QMouseEvent>

namespace veltaro {

ClickableFrame::ClickableFrame(std::function<void()> onClick, QWidget* parent)
    : QFrame(parent), onClick_(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // The click may rebuild the list this frame sits in, so nothing touches it afterwards.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_)
        onClick_();
}

} // namespace veltaro
