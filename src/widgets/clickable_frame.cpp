#include "widgets/clickable_frame.h"

#include <QMouseEvent>

namespace veltaro {

ClickableFrame::ClickableFrame(std::function<void()> onClick, QWidget* parent)
    : QFrame(parent), onClick_(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
}

// Accepted, so that the release comes back here also inside a graphics view, which
// hands the release only to the item that took the press.
void ClickableFrame::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // The click may rebuild the list this frame sits in, so nothing touches it afterwards.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_)
        onClick_();
}

} // namespace veltaro

#include "moc_clickable_frame.cpp"
